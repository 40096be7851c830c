// Reading nodes from a standard input stream.
//
// A stream is never parsed directly. Each kind copies characters into one shared buffer,
// knowing just enough XML to find where its node ends, and the buffer is then parsed as
// any text would be. A document stops right after its root element, so whatever follows
// (another document, say) stays in the stream for the caller.
//
// The stream is read only with peek, get and good, a character at a time: the next
// reader must find the stream exactly where this one stopped. A 0 byte or the end of the
// stream inside a node records KELP_ERROR_NULL_OR_EOF on the node's document; errors
// found while streaming carry no position.
//
// Elements stream their whole subtree in one loop that counts the open elements rather
// than recursing once per level, so hostile nesting cannot exhaust the stack; nesting
// deeper than KELP_MAX_DEPTH, which the parse would refuse anyway, stops the reading.
#include <istream>
#include <memory>
#include <new>

#include "kelpdll.h"
#include "model/error.h"
#include "model/location.h"
#include "parser/char_decode.h"
#include "parser/doctype.h"
#include "parser/parse_context.h"
#include "parser/stream_decode.h"
#include "parser/stream_limit.h"

namespace {

const size_t kInitialBufferSize = 8000;

void Append(KELP_STRING* tag, int c) { tag->push_back(static_cast<char>(c)); }

// Takes the next character into `tag`. A 0 byte or the end of the stream ends the node
// being streamed instead: KELP_ERROR_NULL_OR_EOF on its document, and false.
bool TakeChar(KelpNode* node, std::istream* in, KELP_STRING* tag, int* c) {
  *c = in->get();
  if (*c <= 0) {
    kelp::RecordError(node->GetDocument(), KELP_ERROR_NULL_OR_EOF);
    return false;
  }
  Append(tag, *c);
  return true;
}

// True when the last characters of the buffer are `suffix`.
bool EndsWith(const KELP_STRING& tag, const char* suffix, size_t length) {
  return tag.size() >= length && tag.compare(tag.size() - length, length, suffix) == 0;
}

// Copies white space. False only when the stream is not good.
bool StreamWhiteSpace(std::istream* in, KELP_STRING* tag) {
  for (;;) {
    if (!in->good()) return false;
    int c = in->peek();
    if (c <= 0 || !kelp::IsWhiteSpace(c)) return true;
    in->get();
    Append(tag, c);
  }
}

// Copies everything before `character`; true when `character` is next in the stream.
bool StreamTo(std::istream* in, int character, KELP_STRING* tag) {
  while (in->good()) {
    int c = in->peek();
    if (c == character) return true;
    if (c <= 0) return false;
    in->get();
    Append(tag, c);
  }
  return false;
}

// True when the markup gathered from `index` on (white space first, then '<') is a
// document type declaration.
bool IsDoctype(const KELP_STRING& tag, size_t index) {
  size_t start = tag.find('<', index);
  return start != KELP_STRING::npos && tag.compare(start, 9, "<!DOCTYPE") == 0;
}

// Reads a document type declaration to its closing '>'. Its internal subset may hold
// '>' in declarations, literals and comments, so the first '>' does not end it; the
// scanner is the one the parse uses, fed what was gathered and then the stream.
void StreamDoctype(KelpNode* node, size_t index, std::istream* in, KELP_STRING* tag) {
  kelp::DoctypeScanner scanner;
  for (size_t i = tag->find('<', index) + 1; i < tag->size(); ++i)
    if (scanner.Feed((*tag)[i])) return;
  int c;
  while (in->good()) {
    if (!TakeChar(node, in, tag, &c)) return;
    if (scanner.Feed(static_cast<char>(c))) return;
  }
}

// When the markup gathered from `index` on is a document type declaration, reads the
// rest of it and gives true; other markup its node reads itself.
bool StreamIfDoctype(KelpNode* node, size_t index, std::istream* in, KELP_STRING* tag) {
  if (!node->ToUnknown() || !IsDoctype(*tag, index)) return false;
  StreamDoctype(node, index, in, tag);
  return true;
}

// Reads a start tag up to and including its '>' (only that '>' when the rest has been
// read already). True when content follows: the tag ends with '>' but not with "/>".
bool StreamStartTag(KelpNode* node, std::istream* in, KELP_STRING* tag) {
  int c;
  while (in->good()) {
    if (!TakeChar(node, in, tag, &c)) return false;
    if (c == '>') break;
  }
  if (tag->size() < 3 || EndsWith(*tag, "/>", 2)) return false;
  return EndsWith(*tag, ">", 1);
}

}  // namespace

std::istream& operator>>(std::istream& in, KelpNode& base) {
  // A document ends with the outcome of this read alone: the parse clears its error
  // state anyway, and clearing it first shows whether streaming ran out of memory.
  KelpDocument* doc = base.ToDocument();
  if (doc) doc->ClearError();
  KelpDocument* owner = base.GetDocument();
  KELP_STRING tag;
  // With a load limit the stream is read through a view that ends at the limit; its
  // state is handed back to the caller's stream afterwards.
  std::unique_ptr<kelp::LimitedInput> limited;
  std::unique_ptr<std::istream> view;
  if (owner && owner->LoadLimit() && in.rdbuf() && !kelp::ReportingOutOfMemory(owner, [&] {
        limited.reset(new kelp::LimitedInput(in.rdbuf(), owner->LoadLimit(), owner, &tag));
        view.reset(new std::istream(limited.get()));
        return true;
      }))
    return in;
  std::istream& source = view ? *view : in;
  // A document in UTF-16 or UTF-32 is streamed decoded, and its text parsed as UTF-8.
  kelp::StreamDecoding decoding;
  const bool streamed = kelp::ReportingOutOfMemory(owner, [&] {
    if (!limited) tag.reserve(kInitialBufferSize);
    decoding.Begin(source, doc);
    base.StreamIn(decoding.Stream(source), &tag);
    decoding.End(source, tag);
    return true;
  });
  // A refused read fails, but the stream has not ended.
  if (view) in.setstate(limited->Exceeded() ? std::ios::failbit : view->rdstate());
  if (!streamed) return in;
  // Memory ran out (a node could not be made, the buffer could not grow) or the limit
  // was reached: the buffer holds a cut text, and parsing it would hide why. The stream
  // is left where reading stopped, as after any other failure.
  if (limited && limited->Exceeded()) return in;
  if (doc && doc->ErrorId() == KELP_ERROR_OUT_OF_MEMORY) return in;
  if (decoding.Faulted()) {
    kelp::RecordEncodingFault(doc, tag);
    return in;
  }
  // The parse judges whatever was collected, complete or not. Its errors are located
  // from the first byte this read took: a document parse counts from there itself, any
  // other node of a document is given a tracker that does.
  if (owner && !doc) {
    KelpParsingData data(tag.c_str(), owner->TabSize(), 0, 0);
    data.SetDocument(owner);
    base.Parse(tag.c_str(), &data, KELP_ENCODING_UNKNOWN);
  } else {
    base.Parse(tag.c_str(), 0, decoding.ParseEncoding());
  }
  return in;
}

void KelpDocument::StreamIn(std::istream* in, KELP_STRING* tag) {
  if (!StreamTo(in, '<', tag)) {
    kelp::RecordError(this, KELP_ERROR_EMPTY_TAG);
    return;
  }
  while (in->good()) {
    // Text between top-level nodes is the document's too; the next node starts at '<'.
    if (!StreamTo(in, '<', tag)) break;
    size_t tagIndex = tag->size();
    while (in->good() && in->peek() != '>') {
      int c = in->get();
      if (c <= 0) {
        kelp::RecordError(this, KELP_ERROR_NULL_OR_EOF);
        break;
      }
      Append(tag, c);
    }
    if (!in->good()) break;

    std::unique_ptr<KelpNode> node(Identify(tag->c_str() + tagIndex, KELP_ENCODING_UNKNOWN));
    if (!node) {
      kelp::RecordError(this, KELP_ERROR);
      return;
    }
    if (!StreamIfDoctype(node.get(), tagIndex, in, tag)) node->StreamIn(in, tag);
    if (node->ToElement()) return;  // the root element completes the document
  }
  // The stream gave out before a root element was complete.
  kelp::RecordError(this, KELP_ERROR);
}

namespace {

enum ContentNext { kContentStops, kContentText, kContentTag };

// Copies white space in an element's content and tells what follows: a tag (the next
// character is '<'), a run of text, or nothing more to read (the stream is no longer
// good, or a 0 byte, which stays in the stream).
ContentNext StreamContentSpace(std::istream* in, KELP_STRING* tag) {
  StreamWhiteSpace(in, tag);
  if (!in->good()) return kContentStops;
  int c = in->peek();
  if (c == 0) return kContentStops;
  return c == '<' ? kContentTag : kContentText;
}

enum TagKind { kTagStopped, kTagEnd, kTagOther };

// Copies a tag in an element's content up to, not including, its first '>' (or up to
// and including a "<![CDATA[" marker, since a CDATA section may hold '>' and its own
// reader takes over there). Tells an end tag ("<" white space "/") from other markup.
TagKind StreamContentTag(KelpNode* node, std::istream* in, KELP_STRING* tag) {
  bool closingTag = false;
  bool sawFirstCharacter = false;
  for (;;) {
    if (!in->good()) return kTagStopped;
    int c = in->peek();
    if (c <= 0) {
      kelp::RecordError(node->GetDocument(), KELP_ERROR_NULL_OR_EOF);
      return kTagStopped;
    }
    if (c == '>') break;
    in->get();
    Append(tag, c);
    if (c == '[' && EndsWith(*tag, "<![CDATA[", 9)) break;
    if (!sawFirstCharacter && c != '<' && !kelp::IsWhiteSpace(c)) {
      sawFirstCharacter = true;
      closingTag = (c == '/');
    }
  }
  return closingTag ? kTagEnd : kTagOther;
}

// Takes the character that closes an end tag (its '>'); the name is left for the parse
// to compare. False when the stream is no longer good.
bool StreamEndTagClose(KelpNode* node, std::istream* in, KELP_STRING* tag) {
  if (!in->good()) return false;
  int c = in->get();
  if (c <= 0) {
    kelp::RecordError(node->GetDocument(), KELP_ERROR_NULL_OR_EOF);
  } else {
    Append(tag, c);
  }
  return true;
}

}  // namespace

void KelpElement::StreamIn(std::istream* in, KELP_STRING* tag) {
  const int depth = kelp::DepthBelow(parent);
  if (depth > KELP_MAX_DEPTH) {
    kelp::RecordError(GetDocument(), KELP_ERROR_PARSING_ELEMENT);
    return;
  }
  if (!StreamStartTag(this, in, tag)) return;

  // Runs of text stream through a node of no document, so they never record an error.
  KelpText text("");
  // Elements whose content is being read: this one and its open descendants. When a
  // descendant stops, reading goes on in its parent's content, as if each element had
  // streamed its own; a 0 byte or the end of the stream then stops them all in turn.
  int open = 1;
  for (ContentNext ahead; (ahead = StreamContentSpace(in, tag)) != kContentStops;) {
    if (ahead == kContentText) {
      text.StreamIn(in, tag);
      continue;
    }
    size_t tagIndex = tag->size();
    TagKind kind = StreamContentTag(this, in, tag);
    if (kind == kTagStopped) return;
    if (kind == kTagEnd) {
      if (!StreamEndTagClose(this, in, tag) || --open == 0) return;
      continue;
    }

    std::unique_ptr<KelpNode> node(Identify(tag->c_str() + tagIndex, KELP_ENCODING_UNKNOWN));
    if (!node) return;
    if (!node->ToElement()) {
      if (!StreamIfDoctype(node.get(), tagIndex, in, tag)) node->StreamIn(in, tag);
      continue;
    }
    if (depth + open > KELP_MAX_DEPTH) {
      kelp::RecordError(GetDocument(), KELP_ERROR_PARSING_ELEMENT);
      return;
    }
    if (StreamStartTag(node.get(), in, tag)) ++open;
  }
}

void KelpText::StreamIn(std::istream* in, KELP_STRING* tag) {
  while (in->good()) {
    int c = in->peek();
    if (!cdata && c == '<') return;
    if (c <= 0) {
      kelp::RecordError(GetDocument(), KELP_ERROR_NULL_OR_EOF);
      return;
    }
    in->get();
    Append(tag, c);
    if (cdata && c == '>' && EndsWith(*tag, "]]>", 3)) return;
  }
}

void KelpComment::StreamIn(std::istream* in, KELP_STRING* tag) {
  int c;
  while (in->good()) {
    if (!TakeChar(this, in, tag, &c)) return;
    if (c == '>' && EndsWith(*tag, "-->", 3)) return;
  }
}

namespace {

// Declarations and unknown markup end at their first '>'.
void StreamToClose(KelpNode* node, std::istream* in, KELP_STRING* tag) {
  int c;
  while (in->good()) {
    if (!TakeChar(node, in, tag, &c)) return;
    if (c == '>') return;
  }
}

}  // namespace

void KelpDeclaration::StreamIn(std::istream* in, KELP_STRING* tag) { StreamToClose(this, in, tag); }

void KelpUnknown::StreamIn(std::istream* in, KELP_STRING* tag) { StreamToClose(this, in, tag); }
