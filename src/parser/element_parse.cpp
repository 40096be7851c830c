// Elements and attributes.
//
// An element reads its name, its attributes up to "/>" or '>', then its content up to
// the one end tag it accepts ("</name>", white space allowed only before the '>'). Content is
// text, which is condensed and dropped when blank, and nodes found at a '<', each
// identified and parsed in turn.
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
#include "parser/char_decode.h"
#include "parser/parse_context.h"
#include "parser/scan.h"

namespace {

// True when `name` stands at `p`. A name holds no 0 byte, so a match never passes the
// terminator.
//
// Names are short: one or two bytes are compared in place, and one 16-byte comparison
// decides most others without a call. It reads 16 bytes at `p` only when they lie in
// one page, and 16 bytes of the name's buffer, which is never shorter (a string's
// buffer holds its capacity, at least 15, and the terminator). Bytes past the
// terminator of either are read and ignored, which AddressSanitizer would report, so
// it does not check this one function.
__attribute__((no_sanitize_address)) inline bool NameAt(const char* p, const KELP_STRING& name) {
  const size_t n = name.size();
  if (n < 3) return n == 0 || (p[0] == name[0] && (n == 1 || p[1] == name[1]));
#if defined(__SSE2__)
  if (n < 16 && (reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16 && !kelp::underMemoryChecker) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data()));
    const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(in, own)));
    const unsigned all = (1u << n) - 1;
    return (same & all) == all;
  }
#endif
  return strncmp(p, name.c_str(), n) == 0;
}

// The position after the end tag "</" name ">" at p, white space allowed before the
// '>'; null when p holds another tag. Never reads past the terminator.
inline const char* PastEndTag(const char* p, const KELP_STRING& name) {
  if (p[0] != '<' || p[1] != '/') return 0;
  if (!NameAt(p + 2, name)) return 0;
  p += 2 + name.size();
  while (kelp::IsWhiteSpace(*p)) ++p;
  return *p == '>' ? p + 1 : 0;
}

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
    bool hasContent = false;
    p = ParseStartTag(p, data, encoding, depth, doc, &hasContent);
    if (!p || !hasContent) return p;
    return ReadContent(p, data, encoding, depth, doc);
  });
}

const char* KelpElement::ParseStartTag(const char* p, KelpParsingData* data, KelpEncoding encoding,
                                       int depth, KelpDocument* doc, bool* hasContent) {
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
      *hasContent = true;
      return p + 1;
    }

    KelpAttribute* attrib = new (std::nothrow) KelpAttribute();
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
      delete attrib;
      return 0;
    }

    if (KelpAttribute* existing = names.Find(&attributeSet, attrib->NameString())) {
      existing->value.swap(attrib->value);  // cannot fail, so attrib cannot leak
      delete attrib;
      // The attribute was read whole; what is wrong is its name, seen before.
      kelp::RecordError(doc, KELP_ERROR_READING_ATTRIBUTES, attribStart, data, encoding);
      return 0;
    }
    attributeSet.Add(attrib);
    names.Added(&attributeSet, attrib);
  }
}

const char* KelpElement::ReadContent(const char* p, KelpParsingData* data, KelpEncoding encoding,
                                     int depth, KelpDocument* doc) {
  // The innermost open element and its depth; the open elements above it are its
  // parents up to this one.
  KelpElement* open = this;
  int openDepth = depth;
  const bool condense = kelp::CondensesText(doc);
  const bool keepBlank = doc && doc->KeepWhiteSpace();
  const char* beforeSpace = p;
  p = kelp::SkipWhiteSpace(p, encoding);

  while (p && *p) {
    if (*p != '<' || (keepBlank && p != beforeSpace)) {
      KelpText* text = new (std::nothrow) KelpText("");
      if (!text) {
        kelp::RecordError(doc, KELP_ERROR_OUT_OF_MEMORY, 0, 0, encoding);
        return 0;
      }
      // As for a node identified at a '<': its parse finds the document through it
      // even without parsing data, to report memory that runs out.
      text->parent = open;
      // Text here never starts at a '<', so it is never a CDATA section.
      const char* start = condense ? p : beforeSpace;
      p = kelp::ReportingOutOfMemory(doc, [&] {
        return kelp::ReadPlainText(start, data, encoding, condense, &text->location, &text->value);
      });
      // Nodes made here are fresh, so they link without the checks of LinkEndChild.
      if (!keepBlank && kelp::IsBlank(text->ValueStr()))
        delete text;
      else
        open->LinkAfter(text, open->lastChild);
    } else if (p[1] == '/') {
      const char* end = PastEndTag(p, open->value);
      if (!end) {
        kelp::RecordError(doc, KELP_ERROR_READING_END_TAG, p, data, encoding);
        return 0;
      }
      p = end;
      if (open == this) return p;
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
        bool hasContent = false;
        p = child->ParseStartTag(p, data, encoding, openDepth + 1, doc, &hasContent);
        if (p && hasContent) {
          open = child;
          ++openDepth;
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
