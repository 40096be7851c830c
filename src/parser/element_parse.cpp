// Elements and attributes.
//
// An element reads its name, its attributes up to "/>" or '>', then its content up to
// the one end tag it accepts ("</name>", exact: no white space inside). Content is
// text, which is condensed and dropped when blank, and nodes found at a '<', each
// identified and parsed in turn; child elements recurse here. Recursion is bounded by
// KELP_MAX_DEPTH so that hostile nesting ends in an error, not a stack overflow.
//
// Attribute values are quoted (references decoded, every byte of white space kept) or,
// leniently, unquoted (raw bytes up to white space, '/' or '>'). A repeated attribute
// name keeps the later value and ends the element parse.
//
// Every Parse here, and the element parse at each depth, catches std::bad_alloc from
// the strings it fills and reports it as KELP_ERROR_OUT_OF_MEMORY with an absent
// result, the way a node that cannot be allocated is reported. No exception leaves a
// parse, so every caller links or frees the node it parsed exactly as after any other
// failure.
#include <cstring>
#include <new>

#include "kelpdll.h"
#include "parser/chars.h"
#include "parser/location.h"
#include "parser/node_document.h"
#include "parser/scan.h"

namespace {

// True when "</" name ">" starts at p; never reads past the terminator.
inline bool AtEndTag(const char* p, const KELP_STRING& name) {
  if (p[0] != '<' || p[1] != '/') return false;
  size_t n = name.size();
  return strncmp(p + 2, name.c_str(), n) == 0 && p[2 + n] == '>';
}

}  // namespace

const char* KelpElement::Parse(const char* p, KelpParsingData* data, KelpEncoding encoding) {
  int depth = 1;
  for (const KelpNode* node = parent; node; node = node->parent)
    if (node->ToElement()) ++depth;
  return ParseAtDepth(p, data, encoding, depth);
}

const char* KelpElement::ParseAtDepth(const char* p, KelpParsingData* data, KelpEncoding encoding,
                                      int depth) try {
  p = kelp::SkipWhiteSpace(p, encoding);
  KelpDocument* doc = kelp::DocumentOf(this, data);

  if (!p || !*p) {
    kelp::Fail(doc, KELP_ERROR_PARSING_ELEMENT, 0, 0, encoding);
    return 0;
  }
  if (data) {
    data->Stamp(p, encoding);
    location = data->Cursor();
  }
  if (*p != '<' || depth > KELP_MAX_DEPTH) {
    kelp::Fail(doc, KELP_ERROR_PARSING_ELEMENT, p, data, encoding);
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
    kelp::Fail(doc, KELP_ERROR_READING_ELEMENT_NAME, nameStart, data, encoding);
    return 0;
  }

  for (;;) {
    const char* beforeSpace = p;
    p = kelp::SkipWhiteSpace(p, encoding);
    if (!p || !*p) {
      kelp::Fail(doc, KELP_ERROR_READING_ATTRIBUTES, beforeSpace, data, encoding);
      return 0;
    }

    if (*p == '/') {
      ++p;
      if (*p != '>') {
        kelp::Fail(doc, KELP_ERROR_EMPTY_TAG, p, data, encoding);
        return 0;
      }
      return p + 1;
    }

    if (*p == '>') {
      p = ReadContent(p + 1, data, encoding, depth);
      if (!p || !*p) return 0;
      if (AtEndTag(p, value)) return p + value.size() + 3;
      kelp::Fail(doc, KELP_ERROR_READING_END_TAG, p, data, encoding);
      return 0;
    }

    KelpAttribute* attrib = new (std::nothrow) KelpAttribute();
    if (!attrib) {
      kelp::Fail(doc, KELP_ERROR_OUT_OF_MEMORY, beforeSpace, data, encoding);
      return 0;
    }
    attrib->SetDocument(doc);
    const char* attribStart = p;
    p = attrib->Parse(p, data, encoding);
    if (!p || !*p) {
      kelp::Fail(doc, KELP_ERROR_PARSING_ELEMENT, attribStart, data, encoding);
      delete attrib;
      return 0;
    }

    if (KelpAttribute* existing = attributeSet.Find(attrib->NameString())) {
      existing->value.swap(attrib->value);  // cannot fail, so attrib cannot leak
      delete attrib;
      // Inside an element the parent's content reader reports the failure; at the top
      // level nothing else would, and the rest of the document would be dropped silently.
      if (parent && parent->ToDocument())
        kelp::Fail(doc, KELP_ERROR_PARSING_ELEMENT, attribStart, data, encoding);
      return 0;
    }
    attributeSet.Add(attrib);
  }
} catch (const std::bad_alloc&) {
  kelp::Fail(kelp::DocumentOf(this, data), KELP_ERROR_OUT_OF_MEMORY, 0, 0, encoding);
  return 0;
}

const char* KelpElement::ReadContent(const char* p, KelpParsingData* data, KelpEncoding encoding,
                                     int depth) {
  KelpDocument* doc = kelp::DocumentOf(this, data);
  const char* beforeSpace = p;
  p = kelp::SkipWhiteSpace(p, encoding);

  while (p && *p) {
    if (*p != '<') {
      KelpText* text = new (std::nothrow) KelpText("");
      if (!text) {
        kelp::Fail(doc, KELP_ERROR_OUT_OF_MEMORY, 0, 0, encoding);
        return 0;
      }
      // As for a node identified at a '<': its parse finds the document through it
      // even without parsing data, to report memory that runs out.
      text->parent = this;
      p = text->Parse(kelp::condenseWhiteSpace ? p : beforeSpace, data, encoding);
      if (text->IsBlank())
        delete text;
      else
        LinkEndChild(text);
    } else if (p[1] == '/') {
      return p;
    } else {
      KelpNode* node = Identify(p, encoding);
      if (!node) {
        p = 0;
        break;
      }
      if (KelpElement* child = node->ToElement())
        p = child->ParseAtDepth(p, data, encoding, depth + 1);
      else
        p = node->Parse(p, data, encoding);
      LinkEndChild(node);
    }
    beforeSpace = p;
    p = kelp::SkipWhiteSpace(p, encoding);
  }

  if (!p) kelp::Fail(doc, KELP_ERROR_READING_ELEMENT_VALUE, 0, 0, encoding);
  return p;
}

const char* KelpAttribute::Parse(const char* p, KelpParsingData* data, KelpEncoding encoding) try {
  p = kelp::SkipWhiteSpace(p, encoding);
  if (!p || !*p) return 0;

  if (data) {
    data->Stamp(p, encoding);
    location = data->Cursor();
  }

  const char* nameStart = p;
  p = kelp::ReadName(p, &name, encoding);
  if (!p || !*p) {
    kelp::Fail(document, KELP_ERROR_READING_ATTRIBUTES, nameStart, data, encoding);
    return 0;
  }

  p = kelp::SkipWhiteSpace(p, encoding);
  if (!p || !*p || *p != '=') {
    kelp::Fail(document, KELP_ERROR_READING_ATTRIBUTES, p, data, encoding);
    return 0;
  }

  p = kelp::SkipWhiteSpace(p + 1, encoding);
  if (!p || !*p) {
    kelp::Fail(document, KELP_ERROR_READING_ATTRIBUTES, p, data, encoding);
    return 0;
  }

  if (*p == '\'' || *p == '"') {
    const char endTag[2] = {*p, 0};
    return kelp::ReadText(p + 1, &value, false, endTag, false, encoding);
  }

  // Unquoted: raw bytes, no references decoded.
  const char* start = p;
  while (*p && !kelp::IsWhiteSpace(*p) && *p != '/' && *p != '>') {
    if (*p == '\'' || *p == '"') {
      value.assign(start, p - start);  // a declaration keeps what was read
      kelp::Fail(document, KELP_ERROR_READING_ATTRIBUTES, p, data, encoding);
      return 0;
    }
    ++p;
  }
  value.assign(start, p - start);
  return p;
} catch (const std::bad_alloc&) {
  kelp::Fail(document, KELP_ERROR_OUT_OF_MEMORY, 0, 0, encoding);
  return 0;
}
