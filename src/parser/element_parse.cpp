// Elements and attributes.
//
// An element reads its name, its attributes up to "/>" or '>', then its content up to
// the one end tag it accepts ("</name>", white space allowed only before the '>').
// Content is text and nodes found at a '<', each identified and parsed in turn. Text is
// condensed: the white space at its edges is dropped at the element's own tags and kept
// as one space next to a sibling, so that words never run together at inline markup,
// and blank text is dropped; in the scope of xml:space="preserve" (or in a document
// that keeps white space) it keeps every byte instead.
//
// The content of a whole subtree is read by one loop. A child element is linked as soon
// as its start tag is read and, when it has content, becomes the element whose content
// the loop reads; its end tag hands the loop back to its parent. The open elements are
// thus the chain of parents from the innermost one up to the element parsed, and the C
// stack does not grow with the nesting. KELP_MAX_DEPTH still ends hostile nesting with
// an error, so that a tree too deep for the callers' own recursion is never built.
//
// Attribute values are quoted (references decoded, literal tabs and line breaks read as
// spaces, as XML normalises them) or, leniently, unquoted (raw bytes up to white space,
// '/' or '>'). A repeated attribute name keeps the later value and ends the element
// parse with an error at the second name.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kelpdll.h"
#include "model/error.h"
#include "model/location.h"
#include "model/memory_checker.h"
#include "parser/attribute_index.h"
#include "parser/attribute_pool.h"
#include "parser/char_decode.h"
#include "parser/end_tag.h"
#include "parser/parse_context.h"
#include "parser/scan.h"

namespace {

// The fields of the attribute being read. The start tag reads its attributes through
// them without the virtual call, and without skipping white space it already skipped.
struct AttributeParts {
  KelpDocument* document;  // receives the errors
  KelpCursor* location;
  KELP_STRING* name;
  KELP_STRING* value;
};

// Reads name, '=' and value at `p`, which is neither white space nor the terminator.
// Returns the position after the value, or null. May throw std::bad_alloc. Forced
// inline: the start tag reads nearly every attribute, and a call per attribute costs
// more than the one extra copy in KelpAttribute::Parse.
__attribute__((always_inline)) inline const char* ReadAttribute(const char* p,
                                                                KelpParsingData* data,
                                                                KelpEncoding encoding,
                                                                const AttributeParts& a) {
  if (data) {
    data->Stamp(p, encoding);
    *a.location = data->Cursor();
  }

  const char* nameStart = p;
  p = kelp::ReadName(p, a.name, encoding);
  if (!p || !*p) {
    kelp::RecordError(a.document, KELP_ERROR_READING_ATTRIBUTES, nameStart, data, encoding);
    return 0;
  }

  p = kelp::SkipWhiteSpace(p, encoding);
  if (!p || !*p || *p != '=') {
    kelp::RecordError(a.document, KELP_ERROR_READING_ATTRIBUTES, p, data, encoding);
    return 0;
  }

  p = kelp::SkipWhiteSpace(p + 1, encoding);
  if (!p || !*p) {
    kelp::RecordError(a.document, KELP_ERROR_READING_ATTRIBUTES, p, data, encoding);
    return 0;
  }

  if (*p == '\'' || *p == '"') return kelp::ReadAttributeValue(p + 1, a.value, *p, encoding);

  // Unquoted: raw bytes, no references decoded.
  const char* start = p;
  while (*p && !kelp::IsWhiteSpace(*p) && *p != '/' && *p != '>') {
    if (*p == '\'' || *p == '"') {
      a.value->assign(start, p - start);  // a declaration keeps what was read
      kelp::RecordError(a.document, KELP_ERROR_READING_ATTRIBUTES, p, data, encoding);
      return 0;
    }
    ++p;
  }
  a.value->assign(start, p - start);
  return p;
}

// Frees an attribute the start tag read but did not keep, or gives it back to the
// reader's pool it came from.
inline void Discard(KelpAttribute* attribute, kelp::AttributePool* pool) {
  if (pool)
    pool->Give(attribute);
  else
    delete attribute;
}

}  // namespace

const char* KelpElement::Parse(const char* p, KelpParsingData* data, KelpEncoding encoding) {
  KelpDocument* doc = kelp::DocumentOf(this, data);
  return kelp::ReportingOutOfMemory(doc, [&]() -> const char* {
    const int depth = kelp::DepthBelow(parent);
    p = kelp::SkipWhiteSpace(p, encoding);
    if (!p || !*p) {
      kelp::RecordError(doc, KELP_ERROR_PARSING_ELEMENT, 0, 0, encoding);
      return 0;
    }
    unsigned tag = 0;
    p = ParseStartTag(p, data, encoding, depth, doc, &tag);
    if (!p || !(tag & kelp::kStartTagHasContent)) return p;
    const unsigned rule = tag & kelp::kStartTagSpaceRule;
    const bool preserve = rule == kelp::kSpaceInherited ? kelp::PreservesSpace(parent)
                                                        : rule == kelp::kSpacePreserved;
    return ReadContent(p, data, encoding, depth, doc, preserve);
  });
}

const char* KelpElement::ParseStartTag(const char* p, KelpParsingData* data, KelpEncoding encoding,
                                       int depth, KelpDocument* doc, unsigned* tag,
                                       kelp::AttributePool* pool) {
  if (data) {
    data->Stamp(p, encoding);
    location = data->Cursor();
  }
  if (*p != '<' || depth > KELP_MAX_DEPTH) {
    kelp::RecordError(doc, KELP_ERROR_PARSING_ELEMENT, p, data, encoding);
    return 0;
  }

  p = kelp::SkipWhiteSpace(p + 1, encoding);
  const char* nameStart = p;
  if (p) {
    p = kelp::ReadName(p, &value, encoding);
  } else {
    value.clear();
  }
  if (!p || !*p) {
    kelp::RecordError(doc, KELP_ERROR_READING_ELEMENT_NAME, nameStart, data, encoding);
    return 0;
  }

  kelp::AttributeIndex names;
  for (;;) {
    const char* beforeSpace = p;
    p = kelp::SkipWhiteSpace(p, encoding);
    if (!p || !*p) {
      kelp::RecordError(doc, KELP_ERROR_READING_ATTRIBUTES, beforeSpace, data, encoding);
      return 0;
    }

    if (*p == '/') {
      ++p;
      if (*p != '>') {
        kelp::RecordError(doc, KELP_ERROR_EMPTY_TAG, p, data, encoding);
        return 0;
      }
      return p + 1;
    }

    if (*p == '>') {
      *tag |= kelp::kStartTagHasContent;
      return p + 1;
    }

    KelpAttribute* attrib = pool ? pool->Take() : new (std::nothrow) KelpAttribute();
    if (!attrib) {
      kelp::RecordError(doc, KELP_ERROR_OUT_OF_MEMORY, beforeSpace, data, encoding);
      return 0;
    }
    attrib->SetDocument(doc);
    const char* attribStart = p;
    p = kelp::ReportingOutOfMemory(doc, [&] {
      return ReadAttribute(p, data, encoding,
                           {doc, &attrib->location, &attrib->name, &attrib->value});
    });
    if (!p || !*p) {
      kelp::RecordError(doc, KELP_ERROR_PARSING_ELEMENT, attribStart, data, encoding);
      Discard(attrib, pool);
      return 0;
    }

    if (KelpAttribute* existing = names.Find(&attributeSet, attrib->NameString())) {
      existing->value.swap(attrib->value);  // cannot fail, so attrib cannot leak
      Discard(attrib, pool);
      // The attribute was read whole; what is wrong is its name, seen before.
      kelp::RecordError(doc, KELP_ERROR_READING_ATTRIBUTES, attribStart, data, encoding);
      return 0;
    }
    attributeSet.Add(attrib);
    names.Added(&attributeSet, attrib);
    if (const unsigned rule = kelp::SpaceRuleOf(attrib->name, attrib->value))
      *tag = (*tag & ~kelp::kStartTagSpaceRule) | rule;
  }
}

bool kelp::PreservesSpace(const KelpNode* node) {
  for (; node; node = node->Parent()) {
    const KelpElement* element = node->ToElement();
    if (!element) return false;
    if (const SpaceRule rule = SpaceRuleOf(element)) return rule == kSpacePreserved;
  }
  return false;
}

namespace {

// Where the read of an element's content stands with xml:space: the mode of the open
// element's text, and the element at whose end the read stops (the element read) or
// the rule of an inner element stops holding. An element's content follows its own
// xml:space, else its parent's. A document without such rules below the element read
// pays one test per element that has content, and nothing per text; the test at an end
// tag is the one that ends the read anyway.
struct SpaceState {
  unsigned mode;
  KelpElement* boundary;
};

// The state once `boundary`, an element below `reading` whose rule held, has closed:
// the rule of the nearest element above it that has one, up to `reading`, else `outer`.
// The walk is as long as the nesting between two elements with rules.
SpaceState RuleAbove(KelpElement* boundary, KelpElement* reading, SpaceState outer, bool keepAll) {
  for (KelpNode* node = boundary->Parent(); node != reading; node = node->Parent()) {
    KelpElement* element = node->ToElement();
    if (const kelp::SpaceRule rule = kelp::SpaceRuleOf(element))
      return {kelp::TextMode(keepAll, rule == kelp::kSpacePreserved), element};
  }
  return outer;
}

// The states that the open elements with rules replaced, innermost last: the first few
// are kept, deeper ones are found again by walking up when their element closes. Fixed
// in size and trivially destroyed, so the read's loop keeps its registers. Out of line,
// as the read seldom comes here.
class SpaceStack {
 public:
  // `next`, the state of an element just opened with a rule, replaces `current`.
  __attribute__((noinline, cold)) SpaceState Open(SpaceState current, SpaceState next) {
    if (depth_ < kKept) saved_[depth_] = current;
    ++depth_;
    return next;
  }
  // The element that set `current` closes.
  __attribute__((noinline, cold)) SpaceState Close(SpaceState current, KelpElement* reading,
                                                   SpaceState outer, bool keepAll) {
    --depth_;
    if (depth_ < kKept) return saved_[depth_];
    return RuleAbove(current.boundary, reading, outer, keepAll);
  }

 private:
  static const int kKept = 8;
  SpaceState saved_[kKept];
  int depth_ = 0;
};

}  // namespace

const char* KelpElement::ReadContent(const char* p, KelpParsingData* data, KelpEncoding encoding,
                                     int depth, KelpDocument* doc, bool preserve) {
  // The innermost open element and its depth; the open elements above it are its
  // parents up to this one.
  KelpElement* open = this;
  int openDepth = depth;
  // How text is read: byte for byte when the document keeps white space or an
  // xml:space="preserve" is in force, else condensed (unless a test turned condensing
  // off).
  const bool keepAll = doc && doc->KeepWhiteSpace();
  const SpaceState outer = {kelp::TextMode(keepAll, preserve), this};
  SpaceState space = outer;
  SpaceStack spaces;
  const char* beforeSpace = p;
  p = kelp::SkipWhiteSpace(p, encoding);

  while (p && *p) {
    if (kelp::StartsContentText(p, beforeSpace, space.mode)) {
      const unsigned mode = space.mode;
      KelpText* text = new (std::nothrow) KelpText("");
      if (!text) {
        kelp::RecordError(doc, KELP_ERROR_OUT_OF_MEMORY, 0, 0, encoding);
        return 0;
      }
      // As for a node identified at a '<': its parse finds the document through it
      // even without parsing data, to report memory that runs out.
      text->parent = open;
      // Text here never starts at a '<', so it is never a CDATA section.
      const bool condense = mode & kelp::kTextCondensed;
      const char* start = kelp::ContentTextStart(p, beforeSpace, mode, open->lastChild != nullptr);
      p = kelp::ReportingOutOfMemory(doc, [&] {
        return kelp::ReadElementText(start, data, encoding, condense, &text->location,
                                     &text->value);
      });
      // Nodes made here are fresh, so they link without the checks of LinkEndChild.
      if (kelp::DropsContentText(mode, text->ValueStr()))
        delete text;
      else
        open->LinkAfter(text, open->lastChild);
    } else if (p[1] == '/') {
      const char* end = kelp::PastEndTag(p, open->value);
      if (!end) {
        kelp::RecordError(doc, KELP_ERROR_READING_END_TAG, p, data, encoding);
        return 0;
      }
      p = end;
      if (open == space.boundary) {
        if (open == this) return p;
        space = spaces.Close(space, this, outer, keepAll);
      }
      open = static_cast<KelpElement*>(open->parent);
      --openDepth;
    } else {
      // Elements, by far the most common markup, are made here; Identify tells the rest.
      KelpNode* node;
      KelpElement* child;
      if (kelp::StartsElement(p)) {
        node = child = new (std::nothrow) KelpElement("");
        if (!child) kelp::RecordError(doc, KELP_ERROR_OUT_OF_MEMORY);
      } else {
        node = open->Identify(p, encoding);
        child = node ? node->ToElement() : 0;
      }
      if (!node) {
        p = 0;
        break;
      }
      open->LinkAfter(node, open->lastChild);
      if (child) {
        unsigned tag = 0;
        p = child->ParseStartTag(p, data, encoding, openDepth + 1, doc, &tag);
        if (p && (tag & kelp::kStartTagHasContent)) {
          open = child;
          ++openDepth;
          if (tag != kelp::kStartTagHasContent)  // an xml:space rule
            space = spaces.Open(space, {kelp::ChildTextMode(tag, space.mode, keepAll), child});
        }
      } else {
        p = node->Parse(p, data, encoding);
      }
    }
    beforeSpace = p;
    p = kelp::SkipWhiteSpace(p, encoding);
  }

  // Content that ends with the input leaves the elements open: after white space the
  // end of the input is where the fault shows; elsewhere (a child or a text that failed,
  // or the input ending right after markup or in text) the error has no position.
  if (p) {
    kelp::RecordError(doc, KELP_ERROR_READING_ELEMENT_VALUE, p, data, encoding);
  } else {
    kelp::RecordError(doc, KELP_ERROR_READING_ELEMENT_VALUE, 0, 0, encoding);
  }
  return 0;
}

const char* KelpAttribute::Parse(const char* p, KelpParsingData* data, KelpEncoding encoding) {
  return kelp::ReportingOutOfMemory(document, [&]() -> const char* {
    p = kelp::SkipWhiteSpace(p, encoding);
    if (!p || !*p) return 0;
    return ReadAttribute(p, data, encoding, {document, &location, &name, &value});
  });
}
