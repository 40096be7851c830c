// The events of a reading, one line each, and the same lines for a walk of the tree
// that KelpDocument::Parse builds: what the reader's tests compare.
#ifndef KELP_TESTS_READER_READER_EVENTS_H_
#define KELP_TESTS_READER_READER_EVENTS_H_

#include <string>
#include <vector>

#include "kelpdll.h"

namespace reader_test {

// One reader document: its events, where its bytes end, and the error that ended it.
struct ReadDocument {
  // Lines from EventLine, less any " empty" ending; the last line of a complete document is
  // "end-document".
  std::vector<std::string> events;
  // Counted from the start of the whole input, so a document's bytes run from the previous
  // document's end to this one.
  uint64_t end = 0;       // the END_DOCUMENT's offset
  bool complete = false;  // it had its END_DOCUMENT
};

struct Reading {
  std::vector<ReadDocument> documents;
  int errorId = 0;
  int errorRow = 0;
  int errorCol = 0;
};

// chunk matters only to ReadAll; TreeEvents parses the text whole and uses the other two fields.
struct ReadOptions {
  size_t chunk = 64 * 1024;
  bool keepWhiteSpace = false;
  int tabSize = 4;
};

namespace detail {

inline std::string Position(int row, int col) {
  return std::to_string(row) + ":" + std::to_string(col);
}

inline std::string AttributeLines(const KelpAttribute* first) {
  std::string out;
  for (const KelpAttribute* a = first; a; a = a->Next())
    out += std::string(" ") + a->Name() + "=[" + a->Value() + "]@" +
           detail::Position(a->Row(), a->Column());
  return out;
}

}  // namespace detail

// The format must match SubtreeLines character for character, as the tests compare the strings. An
// element a at depth 1, row 2, column 3, with x="1" at column 6, gives "start a d1 @2:3
// x=[1]@2:6", plus " empty" if IsEmptyElement says so.
inline std::string EventLine(const KelpReader& reader) {
  const std::string at = " d" + std::to_string(reader.Depth()) + " @" +
                         detail::Position(reader.Row(), reader.Column());
  switch (reader.Event()) {
    case KelpReader::START_ELEMENT: {
      std::string attributes;
      for (int i = 0; i < reader.AttributeCount(); ++i) {
        const KelpAttribute* a = reader.AttributeAt(i);
        attributes += std::string(" ") + a->Name() + "=[" + a->Value() + "]@" +
                      detail::Position(a->Row(), a->Column());
      }
      return std::string("start ") + reader.Name() + at + attributes +
             (reader.IsEmptyElement() ? " empty" : "");
    }
    // No position here, because the tree walk writes its end line without one.
    case KelpReader::END_ELEMENT:
      return std::string("end ") + reader.Name() + " d" + std::to_string(reader.Depth());
    case KelpReader::TEXT:
      return std::string(reader.IsCDATA() ? "cdata [" : "text [") + reader.ValueStr() + "]" + at;
    case KelpReader::COMMENT:
      return "comment [" + reader.ValueStr() + "]" + at;
    case KelpReader::DECLARATION:
      return std::string("declaration [") + reader.Version() + "|" + reader.Encoding() + "|" +
             reader.Standalone() + "]" + at;
    case KelpReader::UNKNOWN:
      return "unknown [" + reader.ValueStr() + "]" + at;
    case KelpReader::END_DOCUMENT:
      return "end-document";
    case KelpReader::NONE:
      return "none";
  }
  return "?";
}

// Appends the lines of node and its descendants in document order. The caller supplies the depth,
// 1 for the document's direct children, and each level of nesting adds one level of recursion.
inline void SubtreeLines(const KelpNode& node, int depth, std::vector<std::string>* lines) {
  const std::string at =
      " d" + std::to_string(depth) + " @" + detail::Position(node.Row(), node.Column());
  switch (node.Type()) {
    case KelpNode::ELEMENT: {
      const KelpElement* element = node.ToElement();
      const bool empty = !element->FirstChild();
      lines->push_back("start " + element->ValueStr() + at +
                       detail::AttributeLines(element->FirstAttribute()) + "");
      // Children go between the start and end lines. For an element without children the loop does
      // nothing, so "<a/>" and "<a></a>" both give a start line directly followed by an end line.
      for (const KelpNode* child = node.FirstChild(); child; child = child->NextSibling())
        SubtreeLines(*child, depth + 1, lines);
      lines->push_back("end " + element->ValueStr() + " d" + std::to_string(depth));
      (void)empty;
      return;
    }
    case KelpNode::TEXT: {
      const KelpText* text = node.ToText();
      lines->push_back(std::string(text->CDATA() ? "cdata [" : "text [") + text->ValueStr() + "]" +
                       at);
      return;
    }
    case KelpNode::COMMENT:
      lines->push_back("comment [" + node.ValueStr() + "]" + at);
      return;
    case KelpNode::DECLARATION: {
      const KelpDeclaration* d = node.ToDeclaration();
      lines->push_back(std::string("declaration [") + d->Version() + "|" + d->Encoding() + "|" +
                       d->Standalone() + "]" + at);
      return;
    }
    case KelpNode::UNKNOWN:
      lines->push_back("unknown [" + node.ValueStr() + "]" + at);
      return;
    // TreeEvents walks the document's children itself, so the document node adds no line.
    case KelpNode::DOCUMENT:
      return;
  }
}

inline Reading ReadAll(const std::string& text, const ReadOptions& options) {
  Reading reading;
  KelpReader reader;
  reader.SetChunkSize(options.chunk);
  reader.SetKeepWhiteSpace(options.keepWhiteSpace);
  reader.SetTabSize(options.tabSize);
  reader.OpenMemory(text.data(), text.size());
  ReadDocument current;
  while (reader.Read()) {
    std::string line = EventLine(reader);
    // The tree does not say which elements were written "<a/>".
    const std::string empty = " empty";
    // Only a start line can end in " empty". A text whose value ends that way is untouched,
    // because "]", the depth and the position follow the value.
    if (line.size() > empty.size() &&
        line.compare(line.size() - empty.size(), empty.size(), empty) == 0)
      line.resize(line.size() - empty.size());
    current.events.push_back(line);
    if (reader.Event() == KelpReader::END_DOCUMENT) {
      current.end = reader.Offset();
      current.complete = true;
      reading.documents.push_back(current);
      current = ReadDocument();
    }
  }
  // Events left over had no END_DOCUMENT, so they are kept as a last entry with complete false. If
  // the reading fails before a document's first event, no entry is added for it and only the error
  // fields tell.
  if (!current.events.empty()) reading.documents.push_back(current);
  reading.errorId = reader.ErrorId();
  reading.errorRow = reader.ErrorRow();
  reading.errorCol = reader.ErrorCol();
  return reading;
}

inline std::vector<std::string> TreeEvents(const std::string& text, const ReadOptions& options,
                                           int* errorId, int* errorRow, int* errorCol) {
  KelpDocument doc;
  doc.SetKeepWhiteSpace(options.keepWhiteSpace);
  doc.SetTabSize(options.tabSize);
  // Parse gets no length, so a zero byte ends the text for it, while ReadAll passes the size.
  doc.Parse(text.c_str());
  std::vector<std::string> lines;
  for (const KelpNode* child = doc.FirstChild(); child; child = child->NextSibling())
    SubtreeLines(*child, 1, &lines);
  // The tree has no node for the end of a document, so the line is added by hand. It is added
  // after a failed parse too, so check *errorId before relying on the lines.
  lines.push_back("end-document");
  *errorId = doc.ErrorId();
  *errorRow = doc.Error() ? doc.ErrorRow() : 0;
  *errorCol = doc.Error() ? doc.ErrorCol() : 0;
  return lines;
}

}  // namespace reader_test

#endif  // KELP_TESTS_READER_READER_EVENTS_H_
