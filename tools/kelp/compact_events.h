// The compact layout written from a reader's events, byte for byte what the output
// operators write for the tree those events describe, without the tree.
//
// Every piece goes through the library's own writer: each event is stood in for by a
// node of a small document of the writer's (an element with the event's attributes and
// no children, a text, a comment...), and what the writer makes of that node is the
// piece. The small document is set up as the input's would be (its declaration's
// encoding, a document type declaration), since the writer escapes text by what the
// document is. An element whose start tag does not close itself waits for the next
// event: with no child in between, the tree holds it empty and the writer closes its
// start tag.
#ifndef KELP_TOOLS_KELP_COMPACT_EVENTS_H_
#define KELP_TOOLS_KELP_COMPACT_EVENTS_H_

#include <functional>
#include <memory>
#include <string>

#include "kelpdll.h"
#include "model/text_encode.h"
#include "model/text_form.h"

namespace kelp_tool {

// A small document set up as the input's document is, for what the library's writer
// makes of nodes that stand in the input: it escapes text by what the document is (the
// encoding its declaration settles, a document type declaration that may declare
// entities). Nodes to be written go inside holder().
class WriterContext {
 public:
  // For an input found in `form` (its first bytes `start`, for a UTF-8 mark), read with
  // `encoding`.
  WriterContext(const kelp::TextForm& form, const std::string& start, KelpEncoding encoding);
  ~WriterContext();
  WriterContext(const WriterContext&) = delete;
  WriterContext& operator=(const WriterContext&) = delete;

  // Follows the input's top-level declarations and document type declarations.
  void Follow(const KelpReader& reader);
  KelpElement* holder() { return holder_; }
  const KelpDocument& doc() const { return *doc_; }

 private:
  void SetUp();

  kelp::TextForm form_;
  std::string start_;
  KelpEncoding encoding_;
  std::unique_ptr<KelpDocument> doc_;
  KelpElement* holder_ = nullptr;
  bool doctype_ = false;     // a document type declaration was seen
  std::string declaration_;  // the input's XML declaration, as written
};

class CompactEvents {
 public:
  // Each piece of output goes to `put`, which gives false when it cannot be written.
  using Put = std::function<bool(const char*, size_t)>;

  // For an input found in `form` (its first bytes `start`, for a UTF-8 mark), read with
  // `encoding`; the output is in the input's encoding, as the tree's would be.
  CompactEvents(const kelp::TextForm& form, const std::string& start, KelpEncoding encoding,
                Put put);
  ~CompactEvents();
  CompactEvents(const CompactEvents&) = delete;
  CompactEvents& operator=(const CompactEvents&) = delete;

  // What comes before the first node: a byte-order mark when the tree's output has one.
  bool Begin();
  // Writes the reader's current event.
  bool Write(const KelpReader& reader);
  // Text nodes a load keeps after the last document (StreamedInput::Tail), from
  // `first` on.
  bool WriteTail(const KelpNode* first);
  // What comes after the last node: the final line feed.
  bool End();
  // False once the text held a character the input's encoding cannot hold.
  bool encodable() const { return encodable_; }

 private:
  bool PutPiece(const std::string& piece);
  bool PutNode(const KelpNode& node);
  bool FlushPending(bool empty);
  bool WriteText(const std::string& value, bool cdata);

  kelp::TextForm form_;
  Put put_;
  WriterContext context_;
  std::unique_ptr<kelp::TextEncoder> encoder_;  // for output in another encoding than UTF-8
  bool encodable_ = true;
  std::string piece_, encoded_;
  // An element whose start tag waits for the next event, written as empty ("<a ... />").
  bool pending_ = false;
  std::string pending_tag_;
  bool skip_end_ = false;  // the next END_ELEMENT closes an element written empty
};

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_COMPACT_EVENTS_H_
