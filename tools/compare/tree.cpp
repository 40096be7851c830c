/*
 * Names the node kinds and brings lists of nodes to a comparable form in place. CondenseText and
 * JoinCdata share one pattern: walk the list, go down into the children, move what stays into a
 * new list and swap that in. Each list is handled apart, so nodes of different parents are not
 * joined.
 */
#include "tree.h"

namespace compare {

const char* KindName(Node::Kind kind) {
  switch (kind) {
    case Node::kElement:
      return "element";
    case Node::kText:
      return "text";
    case Node::kCdata:
      return "CDATA section";
    case Node::kComment:
      return "comment";
    case Node::kPi:
      return "processing instruction";
    case Node::kDoctype:
      return "doctype";
    case Node::kDeclaration:
      return "XML declaration";
    case Node::kOther:
      break;
  }
  return "other markup";
}

static bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string Condense(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  bool pending = false;
  for (char c : s) {
    if (IsXmlSpace(c)) {
      // White space is only remembered, and written before the next other character, so " a \n b "
      // gives "a b": nothing is pending while `out` is empty, and the last run is never written.
      pending = !out.empty();
      continue;
    }
    if (pending) out += ' ';
    pending = false;
    out += c;
  }
  return out;
}

void CondenseText(std::vector<Node>* nodes, Normalised* normalised) {
  std::vector<Node> kept;
  kept.reserve(nodes->size());
  for (Node& n : *nodes) {
    if (n.kind == Node::kText) {
      std::string condensed = Condense(n.value);
      if (condensed.empty()) {
        normalised->insert("blank text dropped");
        continue;
      }
      if (condensed != n.value) normalised->insert("white space condensed");
      n.value = std::move(condensed);
    }
    CondenseText(&n.children, normalised);
    kept.push_back(std::move(n));
  }
  nodes->swap(kept);
}

void JoinCdata(std::vector<Node>* nodes) {
  std::vector<Node> kept;
  kept.reserve(nodes->size());
  for (Node& n : *nodes) {
    if (n.kind == Node::kCdata && !kept.empty() && kept.back().kind == Node::kCdata) {
      // The section grows in the kept list, so three in a row end as one.
      kept.back().value += n.value;
      continue;
    }
    JoinCdata(&n.children);
    kept.push_back(std::move(n));
  }
  nodes->swap(kept);
}

}  // namespace compare
