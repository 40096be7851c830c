// A command's input read event by event through the library's pull reader, in memory
// that does not grow with the input, with its errors reported as a load reports them:
// the same messages, positions and explanations, the line quoted from the window of
// text still at hand.
#ifndef KELP_TOOLS_KELP_STREAMED_INPUT_H_
#define KELP_TOOLS_KELP_STREAMED_INPUT_H_

#include <stdint.h>

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "input_text.h"
#include "kelpdll.h"
#include "tag_trail.h"

namespace kelp_tool {

class StreamedInput {
 public:
  StreamedInput() : stream_(&text_) {}
  StreamedInput(const StreamedInput&) = delete;
  StreamedInput& operator=(const StreamedInput&) = delete;

  // Opens `name` ("-": standard input) through `reader`, whose settings are made; shows
  // the progress of a long read on a terminal when `progress`. kExitOk, or the failure
  // reported on standard error and its exit status.
  int Open(const std::string& name, KelpReader* reader, bool progress = true);

  // Gives every piece of the input as stored to `tap` as it is read (InputText::SetTap).
  void SetTap(std::function<void(const char*, size_t)> tap) { text_.SetTap(std::move(tap)); }

  // The next event; false at the end of the input or on an error (then Finish tells).
  bool Next();
  // At a START_ELEMENT: the element with all it holds, from the reader's ReadElement
  // (the caller owns it), the reader then at its end; null on an error (Finish tells).
  KelpElement* ReadElement();
  // Once Next() gave false: kExitOk at the end of an input that read well; otherwise
  // reports why it failed, as a load would, and gives the exit status.
  int Finish();

  // Where the reader's row and column, which count from the start of each document of
  // the input, lie in the whole input: the place a load of the whole input gives.
  TextPosition Absolute(int row, int col) const;

  // After Finish() gave kExitOk: the text that followed the last document, which a load
  // keeps as top-level text nodes (the reader takes it for a document without a root):
  // the nodes after the first of this document's; null when there was none.
  const KelpNode* Tail() const;

  const std::string& display() const { return display_; }
  const InputText& text() const { return text_; }
  KelpReader& reader() { return *reader_; }

 private:
  // The elements open before the current event, for a clean point there.
  std::vector<TrailTag> OpenBefore() const;
  void Close();  // the element on top of the open ones ends

  InputText text_;
  std::istream stream_;
  KelpReader* reader_ = nullptr;
  std::string display_;
  // The open elements (the first `depth_` of `open_`), with where each opened.
  std::vector<TrailTag> open_;
  size_t depth_ = 0;
  bool empty_open_ = false;  // the last event began an empty element
  TrailTag popped_{std::string(), std::string::npos, 0, 0};  // what END_ELEMENT closed
  // The documents read to their end, and where the next one began.
  int documents_ = 0;
  uint64_t doc_start_ = 0;
  TextPosition doc_base_{1, 1};
  std::unique_ptr<KelpDocument> tail_;
};

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_STREAMED_INPUT_H_
