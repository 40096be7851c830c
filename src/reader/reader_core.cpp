// The reader's loop: the document parse (src/parser/document_parse.cpp) and the
// element content read (src/parser/element_parse.cpp) taken one token at a time, with
// the same scanners, node parses and rules, so that its events are the tree's nodes.
//
// Each step starts where the last token ended (`before_`, kept in the window until the
// step is done: white space there may become part of a text) and skips white space as
// the tree's loops do. The window is refilled whenever a token, or the few bytes the
// next decision looks at, is not wholly in it; the position tracker moves with the
// bytes. Errors are recorded on `document`, with the tree's codes and positions, and
// end the reading.
#include "reader/reader_core.h"

#include <cstring>
#include <new>

#include "model/char_tables.h"
#include "model/error.h"
#include "parser/end_tag.h"
#include "parser/scan.h"
#include "reader/token_end.h"

namespace kelp {

namespace {

const KELP_STRING& Empty() {
  static const KELP_STRING empty;
  return empty;
}

// The most bytes a decision at a '<' looks at: "<![CDATA[".
const size_t kMarkupLookahead = 9;

// The most bytes past its end that the parse of a token looks at (the text's '<' and
// the byte after it, a sequence of three bytes UTF-8 mode skips).
const ptrdiff_t kParseMargin = 4;

}  // namespace

ReaderCore::ReaderCore()
    : name(&Empty()), value(&Empty()), element_(""), noAttributes_(""), text_("") {
  // The document keeps room for its longest message when it can; a reader that could
  // not store "Memory allocation failed." is not made at all.
  static const size_t kOutOfMemoryMessage = sizeof("Memory allocation failed.") - 1;
  if (document.errorDesc.capacity() < kOutOfMemoryMessage)
    document.errorDesc.reserve(kOutOfMemoryMessage);
}

ReaderCore::~ReaderCore() { RecycleAttributes(); }

bool ReaderCore::Open(std::unique_ptr<ByteSource> source, KelpEncoding encoding, int error) {
  Close();
  document.ClearError();
  document.SetTabSize(tabSize);
  document.SetKeepWhiteSpace(keepWhiteSpace);
  const bool opened = source != nullptr;
  if (!opened || !window_.Reset(std::move(source), chunkSize)) {
    RecordError(&document, !opened && error ? error : KELP_ERROR_OUT_OF_MEMORY);
    window_.Release();
    phase_ = kFailed;
    return false;
  }
  given_ = encoding;
  encoding_ = encoding;
  pos_ = before_ = 0;
  documentIndex = 0;
  started_ = false;
  pendingEnd_ = rootEnded_ = false;
  open_ = 0;
  phase_ = kDocumentStart;
  return true;
}

void ReaderCore::Close() {
  window_.Release();
  data_.reset();
  phase_ = kClosed;
  ClearEvent();
  event = KelpReader::NONE;
}

void ReaderCore::ClearEvent() {
  attributes.clear();
  emptyElement = false;
  cdata = false;
  declaration = nullptr;
  name = value = &Empty();
}

bool ReaderCore::Read() {
  if (phase_ == kClosed || phase_ == kFailed || phase_ == kFinished) {
    ClearEvent();
    event = KelpReader::NONE;
    return false;
  }
  const bool read = ReportingOutOfMemory(&document, [&] { return ReadStep(); });
  if (!read) {
    if (document.Error()) phase_ = kFailed;
    ClearEvent();
    event = KelpReader::NONE;
    depth = 0;
  }
  return read;
}

bool ReaderCore::ReadStep() {
  ClearEvent();
  if (pendingEnd_) {
    // The "/>" of the element just started.
    pendingEnd_ = false;
    event = KelpReader::END_ELEMENT;
    depth = pendingDepth_;
    where = emptyEnd_;
    offset = emptyEndOffset_;
    emptyElement = true;
    name = value = &element_.value;
    if (pendingDepth_ == 1) rootEnded_ = true;
    return true;
  }
  if (rootEnded_) {
    rootEnded_ = false;
    before_ = pos_;
    Stamp(At(pos_));
    Emit(KelpReader::END_DOCUMENT, 0, data_->Cursor(), At(pos_));
    phase_ = kDocumentStart;
    return true;
  }
  for (;;) {
    Step step = kStopped;
    switch (phase_) {
      case kDocumentStart:
        step = StartDocument();
        break;
      case kTopLevel:
        step = TopLevelStep();
        break;
      case kContent:
        step = ContentStep();
        break;
      case kClosed:
      case kFinished:
      case kFailed:
        return false;
    }
    if (step == kGotEvent) return true;
    if (step == kStopped) return false;
  }
}

ReaderCore::Step ReaderCore::StartDocument() {
  before_ = pos_;
  // A fault met here is counted from this document's first byte, not the last one's.
  data_.reset();
  // A byte-order mark is looked for at the document's first byte.
  size_t at = pos_;
  const char* p = HoldBytes(&at, 3);
  if (!p) return Fail();
  if (!*p) {
    // Nothing follows the last document; an input without any is an empty document.
    if (started_) {
      phase_ = kFinished;
      return kStopped;
    }
    RecordError(&document, KELP_ERROR_DOCUMENT_EMPTY);
    return Fail();
  }
  if (started_) ++documentIndex;
  started_ = true;
  data_.emplace(p, tabSize, 0, 0);
  data_->SetDocument(&document);
  encoding_ = given_;
  if (encoding_ == KELP_ENCODING_UNKNOWN && IsByteOrderMark(p)) encoding_ = KELP_ENCODING_UTF8;
  markupRead_ = false;
  textRead_ = false;
  open_ = 0;
  phase_ = kTopLevel;
  return kNextStep;
}

ReaderCore::Step ReaderCore::EndOfInput() {
  if (!markupRead_) {
    // White space alone after the last document is no document of its own; an input
    // without markup is an empty document, as a parse of it is. A text token makes the
    // tail a document even when its value is blank ("&#32;"): the parse that reads it
    // finds no markup there and fails.
    if (documentIndex == 0 || textRead_) {
      RecordError(&document, KELP_ERROR_DOCUMENT_EMPTY);
      return Fail();
    }
    --documentIndex;  // it was no document
    phase_ = kFinished;
    return kStopped;
  }
  // A document that ends without a root element (comments or a declaration after the
  // last root) ends with the input.
  pos_ = window_.Size();
  before_ = pos_;
  Stamp(At(pos_));
  Emit(KelpReader::END_DOCUMENT, 0, data_->Cursor(), At(pos_));
  phase_ = kFinished;
  return kGotEvent;
}

ReaderCore::Step ReaderCore::TopLevelStep() {
  before_ = pos_;
  const char* p = SkipSpace(true);
  if (document.Error()) return Fail();
  if (!p || !*p) return EndOfInput();
  pos_ = Index(p);
  if (*p != '<') {
    size_t at = pos_;
    const bool condense = CondensesText(&document);
    const char* end = ParseToken(&at, TextEnd, [&](const char* start) {
      return ReadTopLevelText(start, &*data_, encoding_, condense, &text_.location, &text_.value);
    });
    if (document.Error()) return Fail();
    p = At(at);
    if (!end) {
      // A malformed character reference fails the text; in input with no markup at
      // all the document is empty, whatever its text holds.
      const bool markup = markupRead_ || MarkupFollows(Index(p));
      RecordError(&document, markup ? KELP_ERROR_READING_ELEMENT_VALUE : KELP_ERROR_DOCUMENT_EMPTY);
      return Fail();
    }
    const size_t textAt = Index(p);
    pos_ = Index(end);
    textRead_ = true;
    if (IsBlank(text_.value)) return kNextStep;
    if (!*end && !markupRead_) {
      // Text alone makes no document.
      RecordError(&document, KELP_ERROR_DOCUMENT_EMPTY);
      return Fail();
    }
    Emit(KelpReader::TEXT, 1, text_.location, At(textAt));
    value = &text_.value;
    return kGotEvent;
  }
  size_t at = pos_;
  p = HoldBytes(&at, kMarkupLookahead);
  if (!p) return Fail();
  const MarkupKind kind = KindOfMarkup(p, encoding_);
  markupRead_ = true;
  if (kind == kMarkupElement) return StartTag(at, 1);
  return Leaf(at, kind, 1, true);
}

ReaderCore::Step ReaderCore::ContentStep() {
  before_ = pos_;
  const char* p = SkipSpace(false);
  if (document.Error()) return Fail();
  if (!p || !*p) {
    // Content that ends with the input: after white space the end of the input is
    // where the fault shows; right after markup the error has no position.
    if (p)
      RecordError(&document, KELP_ERROR_READING_ELEMENT_VALUE, p, &*data_, encoding_);
    else
      RecordError(&document, KELP_ERROR_READING_ELEMENT_VALUE);
    return Fail();
  }
  pos_ = Index(p);
  const unsigned mode = levels_[open_ - 1].mode;
  if (StartsContentText(p, At(before_), mode)) {
    size_t at = Index(ContentTextStart(p, At(before_), mode, hasChild_));
    const bool condense = mode & kTextCondensed;
    const char* end = ParseToken(&at, TextEnd, [&](const char* start) {
      return ReadElementText(start, &*data_, encoding_, condense, &text_.location, &text_.value);
    });
    if (document.Error()) return Fail();
    if (!end) {
      RecordError(&document, KELP_ERROR_READING_ELEMENT_VALUE);
      return Fail();
    }
    pos_ = Index(end);
    if (DropsContentText(mode, text_.value)) return kNextStep;
    hasChild_ = true;
    Emit(KelpReader::TEXT, static_cast<int>(open_) + 1, text_.location, At(at));
    value = &text_.value;
    return kGotEvent;
  }
  size_t at = pos_;
  p = HoldBytes(&at, kMarkupLookahead);
  if (!p) return Fail();
  if (p[1] == '/') {
    Level& level = levels_[open_ - 1];
    const char* end = ParseToken(&at, EndTagEnd,
                                 [&](const char* start) { return PastEndTag(start, level.name); });
    if (document.Error()) return Fail();
    p = At(at);
    if (!end) {
      RecordError(&document, KELP_ERROR_READING_END_TAG, p, &*data_, encoding_);
      return Fail();
    }
    Stamp(p);
    Emit(KelpReader::END_ELEMENT, static_cast<int>(open_), data_->Cursor(), p);
    name = value = &level.name;
    pos_ = Index(end);
    hasChild_ = true;
    if (--open_ == 0) {
      rootEnded_ = true;
      phase_ = kTopLevel;
    }
    return kGotEvent;
  }
  const MarkupKind kind = KindOfMarkup(p, encoding_);
  if (kind == kMarkupElement) return StartTag(at, static_cast<int>(open_) + 1);
  return Leaf(at, kind, static_cast<int>(open_) + 1, false);
}

ReaderCore::Step ReaderCore::StartTag(size_t at, int elementDepth) {
  unsigned tag = 0;
  const char* end = ParseToken(&at, TagEnd, [&](const char* start) {
    RecycleAttributes();
    tag = 0;
    return element_.ParseStartTag(start, &*data_, encoding_, elementDepth, &document, &tag, &pool_);
  });
  if (!end) return Fail();
  const char* p = At(at);
  // The set's own links: its sentinel ends the list.
  const KelpAttribute* sentinel = &element_.attributeSet.sentinel;
  for (KelpAttribute* a = sentinel->next; a != sentinel; a = a->next) attributes.push_back(a);
  hasChild_ = true;  // the parent's, when there is one
  Emit(KelpReader::START_ELEMENT, elementDepth, element_.location, p);
  name = value = &element_.value;
  pos_ = Index(end);
  if (tag & kStartTagHasContent) {
    const unsigned outer = open_ ? levels_[open_ - 1].mode : TextMode(keepWhiteSpace, false);
    if (levels_.size() == open_) levels_.emplace_back();
    Level& level = levels_[open_];
    // The open element keeps the name; the element's own string, whatever it holds
    // now, is read into again by the next start tag.
    level.name.swap(element_.value);
    name = value = &level.name;
    level.mode = ChildTextMode(tag, outer, keepWhiteSpace);
    ++open_;
    hasChild_ = false;
    phase_ = kContent;
  } else {
    emptyElement = true;
    pendingEnd_ = true;
    pendingDepth_ = elementDepth;
    Stamp(end - 2);
    emptyEnd_ = data_->Cursor();
    emptyEndOffset_ = window_.Base() + Index(end - 2);
  }
  return kGotEvent;
}

ReaderCore::Step ReaderCore::Leaf(size_t at, MarkupKind kind, int nodeDepth, bool topLevel) {
  const char* end = nullptr;
  KelpNode* node = nullptr;
  KelpReader::EventType type = KelpReader::UNKNOWN;
  switch (kind) {
    case kMarkupDeclaration:
      end = HoldAndParse(
          &at, [this](const char* start) { return DeclarationEnd(start, encoding_); },
          &declaration_);
      node = &declaration_;
      type = KelpReader::DECLARATION;
      break;
    case kMarkupComment:
      node = &comment_;
      end = ParseToken(&at, CommentEnd,
                       [&](const char* start) { return node->Parse(start, &*data_, encoding_); });
      type = KelpReader::COMMENT;
      break;
    case kMarkupCdata:
      text_.SetCDATA(true);
      node = &text_;
      end = ParseToken(&at, CdataEnd,
                       [&](const char* start) { return node->Parse(start, &*data_, encoding_); });
      type = KelpReader::TEXT;
      break;
    case kMarkupUnknown:
    case kMarkupElement:
      end = HoldAndParse(&at, UnknownEnd, &unknown_);
      node = &unknown_;
      type = KelpReader::UNKNOWN;
      break;
  }
  if (document.Error() && window_.Fault()) return Fail();
  const char* p = At(at);
  if (!end) {
    if (!topLevel) {
      RecordError(&document, KELP_ERROR_READING_ELEMENT_VALUE);
    } else if (!document.Error() && SilentFailure(node)) {
      // Reported where the node starts, as the document parse reports it.
      RecordError(&document, SilentFailure(node));
      document.errorLocation = node->location;
    }
    return Fail();
  }
  if (topLevel && kind == kMarkupDeclaration && encoding_ == KELP_ENCODING_UNKNOWN)
    encoding_ = EncodingNamed(declaration_.Encoding());
  if (!topLevel) hasChild_ = true;
  Emit(type, nodeDepth, node->location, p);
  value = &node->value;
  cdata = kind == kMarkupCdata;
  if (kind == kMarkupDeclaration) declaration = &declaration_;
  pos_ = Index(end);
  return kGotEvent;
}

ReaderCore::Step ReaderCore::Fail() {
  phase_ = kFailed;
  return kStopped;
}

void ReaderCore::Emit(KelpReader::EventType type, int eventDepth, const KelpCursor& location,
                      const char* p) {
  event = type;
  depth = eventDepth;
  where = location;
  offset = window_.Base() + Index(p);
}

void ReaderCore::Stamp(const char* p) { data_->Stamp(p, encoding_); }

void ReaderCore::RecycleAttributes() {
  while (KelpAttribute* attribute = element_.attributeSet.First()) {
    element_.attributeSet.Remove(attribute);
    pool_.Give(attribute);
  }
}

bool ReaderCore::More(size_t* dropped) {
  // The bytes before this step are done with; the tracker is brought up to them so
  // that it needs none of what is dropped.
  const size_t keep = before_;
  // A fault of the input is the reading's error once the reading needs a byte past the
  // text before it, and not as soon as the window reaches it: every token that lies
  // wholly before the fault is read as it would be if the input went on, so that the
  // events and the error do not depend on how the input was cut into chunks.
  const bool faulted = window_.Ended() && window_.Fault();
  if (data_) Stamp(At(keep));
  const intptr_t from = reinterpret_cast<intptr_t>(At(keep));
  const bool read = window_.More(keep);
  if (data_) data_->Rebase(reinterpret_cast<intptr_t>(window_.Begin()) - from);
  pos_ -= keep;
  before_ = 0;
  *dropped = keep;
  // Text that is no character fails where the decoded text ends, as a load reports it.
  if (faulted) {
    if (window_.Fault() != KELP_ERROR_ENCODING) {
      RecordError(&document, window_.Fault());
    } else if (data_) {
      RecordError(&document, KELP_ERROR_ENCODING, window_.End(), &*data_, KELP_ENCODING_UTF8);
    } else {
      // Before its document began: counted from where it begins.
      KelpParsingData counted(window_.Begin(), tabSize, 0, 0);
      RecordError(&document, KELP_ERROR_ENCODING, window_.End(), &counted, KELP_ENCODING_UTF8);
    }
    return false;
  }
  return read;
}

template <typename Finder, typename Parse>
const char* ReaderCore::ParseToken(size_t* at, Finder finder, Parse parse) {
  if (!InputEnds()) {
    // Most tokens lie well inside the window: a parse that ends short of its end never
    // met the terminator, so it read what it would read in the whole input.
    const KelpParsingData::Place place = data_->Saved();
    const char* end = parse(At(*at));
    if (end && window_.End() - end >= kParseMargin) return end;
    // It may have: read again from the same start once the whole token is in.
    data_->Restore(place);
    document.ClearError();
  }
  const char* p = Hold(at, finder);
  return p ? parse(p) : nullptr;
}

template <typename Finder>
const char* ReaderCore::HoldAndParse(size_t* at, Finder finder, KelpNode* node) {
  const char* p = Hold(at, finder);
  return p ? node->Parse(p, &*data_, encoding_) : nullptr;
}

template <typename Finder>
const char* ReaderCore::Hold(size_t* at, Finder finder) {
  for (;;) {
    const char* p = At(*at);
    if (InputEnds() || finder(p)) return document.Error() ? nullptr : p;
    size_t dropped = 0;
    const bool read = More(&dropped);
    *at -= dropped;
    if (!read && document.Error()) return nullptr;
  }
}

const char* ReaderCore::HoldBytes(size_t* at, size_t count) {
  for (;;) {
    const char* p = At(*at);
    if (InputEnds() || window_.Size() - *at >= count) return document.Error() ? nullptr : p;
    size_t dropped = 0;
    const bool read = More(&dropped);
    *at -= dropped;
    if (!read && document.Error()) return nullptr;
  }
}

const char* ReaderCore::SkipSpace(bool dropSkipped) {
  for (;;) {
    const char* p = SkipWhiteSpace(At(pos_), encoding_);
    if (InputEnds()) return p;
    // Decided unless the terminator stopped it, or it may stand on the first bytes of
    // a sequence UTF-8 mode skips.
    if (p && *p && (static_cast<unsigned char>(*p) != 0xEF || window_.End() - p >= 3)) return p;
    if (dropSkipped) {
      // White space between top-level nodes is no part of any: the window need not
      // keep it, however long it runs.
      const char* q = At(pos_);
      while (IsWhiteSpace(*q)) ++q;
      pos_ = before_ = Index(q);
    }
    size_t dropped = 0;
    if (!More(&dropped) && document.Error()) return nullptr;
  }
}

bool ReaderCore::MarkupFollows(size_t at) {
  for (;;) {
    if (strchr(At(at), '<')) return true;
    if (InputEnds()) return false;
    size_t dropped = 0;
    const bool read = More(&dropped);
    at -= dropped;
    if (!read && document.Error()) return false;  // the fault is the error
  }
}

}  // namespace kelp
