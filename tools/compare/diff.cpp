/*
 * Walks two trees side by side and labels each discrepancy with a kind that contains no node names
 * or values, so that equal faults can be counted together. Differences starts a Walker at the
 * top-level lists; Nodes pairs children by position, One compares a pair and goes back to Nodes
 * for its children. Every finding passes through Add, which drops a kind already in the list.
 * ValueKind chooses the label for two unequal strings.
 */
#include "diff.h"

#include <algorithm>
#include <cstdio>

namespace compare {

// The window is counted in bytes of `s`: with `at` 100 it covers bytes 70 to 129, with "..." in
// front, and "..." behind if `s` is longer than 130. Escapes can make the result longer than the
// window.
std::string Excerpt(const std::string& s, size_t at) {
  // The test keeps the unsigned subtraction from wrapping when `at` is below 30.
  size_t from = at > 30 ? at - 30 : 0;
  std::string out = from ? "..." : "";
  for (size_t i = from; i < s.size() && i < from + 60; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (from + 60 < s.size()) out += "...";
  return out;
}

// When one string is the start of the other, the result is the shorter length, so it may not be a
// valid index into both.
size_t Mismatch(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

namespace {

std::string Without(std::string s, char c) {
  s.erase(std::remove(s.begin(), s.end(), c), s.end());
  return s;
}

std::string AmpersandsPlain(std::string s) {
  // Stepping past the kept '&' undoes one level only: "&amp;amp;" becomes "&amp;", not "&".
  for (size_t at = 0; (at = s.find("&amp;", at)) != std::string::npos; ++at) s.erase(at + 1, 4);
  return s;
}

// Names what tells two values apart, from the patterns the known faults leave.
std::string ValueKind(const std::string& got, const std::string& want) {
  // The tests run from the narrowest pattern to the widest and the first match wins, so their
  // order matters. Callers pass only values that differ; equal ones without tabs or line breaks
  // would match the first test.
  std::string spaced = got;
  std::replace_if(
      spaced.begin(), spaced.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; },
      ' ');
  if (spaced == want) return "literal tab or line break kept";
  // For example "&amp;lt;" against "&lt;".
  if (AmpersandsPlain(got) == AmpersandsPlain(want)) return "reference where the other has text";
  // For example "ATT" against "AT&T".
  if (Without(got, '&') == Without(want, '&')) return "'&' lost or added";
  if (Condense(got) == Condense(want)) return "white space differs";
  size_t at = Mismatch(got, want);
  // `at` can equal either size, hence the bound before each index.
  if (at < want.size() && static_cast<unsigned char>(want[at]) >= 0x80)
    return "character above 127 changed";
  if (at < got.size() && static_cast<unsigned char>(got[at]) >= 0x80)
    return "character above 127 changed";
  // An empty `got` can end here too, as the start of any string.
  if (got.size() < want.size() && want.compare(0, got.size(), got) == 0) return "cut short";
  return "differs";
}

// Keeps the caller's label pointers and list without owning them, so they must outlive the walk.
class Walker {
 public:
  Walker(const char* gotName, const char* wantName, std::vector<Difference>* out)
      : gotName_(gotName), wantName_(wantName), out_(out) {}

  // Compares two lists of children. A node that one side lacks ends the comparison of
  // the list, and so does a node of another kind when the lists differ in length, since
  // what follows no longer pairs up.
  void Nodes(const std::vector<Node>& got, const std::vector<Node>& want, const std::string& path) {
    size_t n = std::max(got.size(), want.size());
    for (size_t i = 0; i < n; ++i) {
      // Positions count from 1, and One adds the element's name, so a path reads "/1<a>/2<b>".
      std::string here = path + "/" + std::to_string(i + 1);
      if (i >= got.size()) {
        Add(std::string(wantName_) + " has more: " + KindName(want[i].kind) + " missing", here, "",
            Describe(want[i]));
        return;
      }
      if (i >= want.size()) {
        Add(std::string(gotName_) + " has more: " + KindName(got[i].kind) + " extra", here,
            Describe(got[i]), "");
        return;
      }
      if (got[i].kind != want[i].kind) {
        Add(std::string(KindName(got[i].kind)) + " where " + wantName_ + " has " +
                KindName(want[i].kind),
            here, Describe(got[i]), Describe(want[i]));
        // Lists of one length still pair up after a node read as another kind.
        if (got.size() != want.size()) return;
        // The mismatched pair itself is not entered; its children are not compared.
        continue;
      }
      One(got[i], want[i], here);
    }
  }

 private:
  static std::string Describe(const Node& n) {
    return std::string(KindName(n.kind)) + " " + n.name + (n.name.empty() ? "" : " ") + n.value;
  }

  void One(const Node& got, const Node& want, const std::string& path) {
    const char* what = KindName(got.kind);
    if (got.name != want.name)
      Add(std::string(what) + " name: " + ValueKind(got.name, want.name), path, got.name,
          want.name);
    std::string here = got.kind == Node::kElement ? path + "<" + got.name + ">" : path;
    if (got.value != want.value)
      Add(std::string(what) + ": " + ValueKind(got.value, want.value), here, got.value, want.value);
    Attributes(got, want, here);
    Nodes(got.children, want.children, here);
  }

  void Attributes(const Node& got, const Node& want, const std::string& path) {
    size_t n = std::max(got.attributes.size(), want.attributes.size());
    for (size_t i = 0; i < n; ++i) {
      // Attributes pair by position, so the first unequal name ends the list: a, c against a, b, c
      // reports "c" against "b" and stops.
      if (i >= got.attributes.size() || i >= want.attributes.size() ||
          got.attributes[i].first != want.attributes[i].first) {
        std::string g = i < got.attributes.size() ? got.attributes[i].first : "";
        std::string w = i < want.attributes.size() ? want.attributes[i].first : "";
        Add("attribute names differ", path, g, w);
        return;
      }
      const std::string& g = got.attributes[i].second;
      const std::string& w = want.attributes[i].second;
      if (g != w)
        Add("attribute value: " + ValueKind(g, w), path + "@" + got.attributes[i].first, g, w);
    }
  }

  // Keeps the first difference of each kind.
  void Add(const std::string& kind, const std::string& path, const std::string& got,
           const std::string& want) {
    // The walk reports a node before its children, so the entry kept is the first in document
    // order.
    for (const Difference& d : *out_)
      if (d.kind == kind) return;
    size_t at = Mismatch(got, want);
    out_->push_back({kind, path + " " + gotName_ + " «" + Excerpt(got, at) + "» " + wantName_ +
                               " «" + Excerpt(want, at) + "»"});
  }

  const char* gotName_;
  const char* wantName_;
  std::vector<Difference>* out_;
};

}  // namespace

bool Differences(const Tree& got, const Tree& want, const char* gotName, const char* wantName,
                 std::vector<Difference>* out) {
  // Leftover entries would make equal trees look different and would hide new findings of the same
  // kind.
  out->clear();
  Walker(gotName, wantName, out).Nodes(got.nodes, want.nodes, "");
  return out->empty();
}

}  // namespace compare
