// The state of a pull reader. It reads as KelpDocument::Parse reads, token by token,
// with the tree's own scanners and node parses: each token is parsed in the window once
// the whole of it is there (src/reader/token_end.h), into node objects kept for reuse,
// and the loop around the tokens follows the document parse and the element content
// read step by step. The open elements are a stack of names and text modes, so memory
// follows the depth; the window follows the longest token.
#ifndef KELP_READER_READER_CORE_H_
#define KELP_READER_READER_CORE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kelpdll.h"
#include "model/location.h"
#include "parser/attribute_pool.h"
#include "parser/parse_context.h"
#include "reader/input_window.h"

namespace kelp {

class ReaderCore {
 public:
  ReaderCore();
  ~ReaderCore();

  // Settings.
  bool keepWhiteSpace = false;
  int tabSize = 4;
  size_t chunkSize = 64 * 1024;

  // Starts reading `source` (null: memory ran out making it, or `error` says why).
  bool Open(std::unique_ptr<ByteSource> source, KelpEncoding encoding, int error);
  void Close();

  bool Read();
  bool Skip();
  KelpElement* ReadElement();

  // The event.
  KelpReader::EventType event = KelpReader::NONE;
  int depth = 0;
  KelpCursor where;
  uint64_t offset = 0;
  int documentIndex = 0;
  bool emptyElement = false;
  bool cdata = false;
  const KELP_STRING* name;
  const KELP_STRING* value;
  const KelpDeclaration* declaration = nullptr;
  // The START_ELEMENT's attributes, in order; they belong to `element_`.
  std::vector<KelpAttribute*> attributes;
  const KelpElement& Element() const { return element_; }
  // An element without attributes, whose queries answer on every other event.
  const KelpElement& NoAttributes() const { return noAttributes_; }

  // The error state, and the settings every parse step reads.
  KelpDocument document;

  size_t BufferedCapacity() const { return window_.Capacity(); }

 private:
  enum Phase { kClosed, kDocumentStart, kTopLevel, kContent, kFinished, kFailed };
  enum Step { kGotEvent, kNextStep, kStopped };

  struct Level {
    KELP_STRING name;
    unsigned mode;  // how the element's text is read (kTextKept, kTextCondensed)
  };

  bool ReadStep();
  void ClearEvent();
  Step StartDocument();
  Step TopLevelStep();
  Step ContentStep();
  // The start tag or the other markup at index `at`, at nesting depth `depth`.
  Step StartTag(size_t at, int elementDepth);
  Step Leaf(size_t at, MarkupKind kind, int nodeDepth, bool topLevel);
  Step Fail();
  Step EndOfInput();

  // The window refilled until `finder` finds the token at index *at whole (or the
  // input ends); *at follows the bytes as they move. The token's address, or null after
  // a fault of the input (recorded).
  template <typename Finder>
  const char* Hold(size_t* at, Finder finder);
  // `parse` of the token at index *at: first on the window as it stands, which
  // decides it unless the parse came near the window's end; else again, the tracker
  // put back, once Hold has the whole token in.
  template <typename Finder, typename Parse>
  const char* ParseToken(size_t* at, Finder finder, Parse parse);
  // The node's parse once Hold has the whole token in.
  template <typename Finder>
  const char* HoldAndParse(size_t* at, Finder finder, KelpNode* node);
  // The same for `count` bytes from *at.
  const char* HoldBytes(size_t* at, size_t count);
  // SkipWhiteSpace from `pos_`, with the window refilled until it is decided: what it
  // gives for the whole input. With `dropSkipped` the white space is not kept.
  const char* SkipSpace(bool dropSkipped);
  // Reads more input, dropping the bytes before `before_` (*dropped: how many; the
  // indices fall by that); false at the end, and when the window already ended with a
  // fault of the input, which it then records.
  bool More(size_t* dropped);
  // True when a '<' stands at index `at` or after it in the rest of the input.
  bool MarkupFollows(size_t at);

  // True when the window's terminator is the end of the input: it ended, and not with a
  // fault, which is reported only when the reading needs more (More).
  bool InputEnds() const { return window_.Ended() && !window_.Fault(); }
  size_t Index(const char* p) const { return static_cast<size_t>(p - window_.Begin()); }
  char* At(size_t index) const { return window_.Begin() + index; }
  void Stamp(const char* p);
  void Emit(KelpReader::EventType type, int eventDepth, const KelpCursor& location, const char* p);
  void RecycleAttributes();
  // A new element as the START_ELEMENT read it: name, location, attributes.
  KelpElement* MakeElement();

  Phase phase_ = kClosed;
  InputWindow window_;
  std::optional<KelpParsingData> data_;
  KelpEncoding given_ = KELP_ENCODING_UNKNOWN;
  KelpEncoding encoding_ = KELP_ENCODING_UNKNOWN;
  size_t pos_ = 0;        // where reading goes on, in the window
  size_t before_ = 0;     // where the step being read began: kept in the window
  bool started_ = false;  // a document of this input has begun
  int pendingDepth_ = 0;
  bool markupRead_ = false;  // the document has markup before the current place
  bool textRead_ = false;    // it has a text token, though perhaps a blank one, before it
  bool hasChild_ = false;    // the innermost open element has a child so far
  bool pendingEnd_ = false;  // an empty element's END_ELEMENT comes next
  bool rootEnded_ = false;   // the document's END_DOCUMENT comes next
  KelpCursor emptyEnd_;      // where that END_ELEMENT stands
  uint64_t emptyEndOffset_ = 0;
  std::vector<Level> levels_;  // the open elements, the root first
  size_t open_ = 0;            // how many of them are open

  KelpElement element_;
  KelpElement noAttributes_;
  KelpText text_;
  KelpComment comment_;
  KelpUnknown unknown_;
  KelpDeclaration declaration_;
  AttributePool pool_;
};

}  // namespace kelp

#endif  // KELP_READER_READER_CORE_H_
