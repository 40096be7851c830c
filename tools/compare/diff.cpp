#include "diff.h"

#include <algorithm>
#include <cstdio>

namespace compare {

namespace {

// Printable, short: control bytes as \n, \t, \r or \xNN, at most 60 bytes around `at`.
std::string Excerpt(const std::string& s, size_t at) {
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

size_t Mismatch(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

std::string Without(std::string s, char c) {
  s.erase(std::remove(s.begin(), s.end(), c), s.end());
  return s;
}

// Names what tells two values apart, from the patterns the known faults leave.
std::string ValueKind(const std::string& got, const std::string& want) {
  std::string spaced = got;
  std::replace_if(
      spaced.begin(), spaced.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; },
      ' ');
  if (spaced == want) return "literal tab or line break kept";
  if (Without(got, '&') == Without(want, '&')) return "'&' lost or added";
  if (Condense(got) == Condense(want)) return "white space differs";
  size_t at = Mismatch(got, want);
  if (at < want.size() && static_cast<unsigned char>(want[at]) >= 0x80)
    return "character above 127 changed";
  if (at < got.size() && static_cast<unsigned char>(got[at]) >= 0x80)
    return "character above 127 changed";
  if (got.size() < want.size() && want.compare(0, got.size(), got) == 0) return "cut short";
  return "differs";
}

class Walker {
 public:
  Walker(const char* gotName, const char* wantName, Difference* out)
      : gotName_(gotName), wantName_(wantName), out_(out) {}

  bool Nodes(const std::vector<Node>& got, const std::vector<Node>& want, const std::string& path) {
    size_t n = std::max(got.size(), want.size());
    for (size_t i = 0; i < n; ++i) {
      std::string here = path + "/" + std::to_string(i + 1);
      if (i >= got.size())
        return Fail(std::string(wantName_) + " has more: " + KindName(want[i].kind) + " missing",
                    here, "", Describe(want[i]));
      if (i >= want.size())
        return Fail(std::string(gotName_) + " has more: " + KindName(got[i].kind) + " extra", here,
                    Describe(got[i]), "");
      if (!One(got[i], want[i], here)) return false;
    }
    return true;
  }

 private:
  static std::string Describe(const Node& n) {
    return std::string(KindName(n.kind)) + " " + n.name + (n.name.empty() ? "" : " ") + n.value;
  }

  bool One(const Node& got, const Node& want, const std::string& path) {
    if (got.kind != want.kind) {
      std::string kind =
          std::string(KindName(got.kind)) + " where " + wantName_ + " has " + KindName(want.kind);
      return Fail(kind, path, Describe(got), Describe(want));
    }
    const char* what = KindName(got.kind);
    if (got.name != want.name) {
      return Fail(std::string(what) + " name: " + ValueKind(got.name, want.name), path, got.name,
                  want.name);
    }
    std::string here = got.kind == Node::kElement ? path + "<" + got.name + ">" : path;
    if (got.value != want.value)
      return Fail(std::string(what) + ": " + ValueKind(got.value, want.value), here, got.value,
                  want.value);
    if (!Attributes(got, want, here)) return false;
    return Nodes(got.children, want.children, here);
  }

  bool Attributes(const Node& got, const Node& want, const std::string& path) {
    size_t n = std::max(got.attributes.size(), want.attributes.size());
    for (size_t i = 0; i < n; ++i) {
      if (i >= got.attributes.size() || i >= want.attributes.size() ||
          got.attributes[i].first != want.attributes[i].first) {
        std::string g = i < got.attributes.size() ? got.attributes[i].first : "";
        std::string w = i < want.attributes.size() ? want.attributes[i].first : "";
        return Fail("attribute names differ", path, g, w);
      }
      const std::string& g = got.attributes[i].second;
      const std::string& w = want.attributes[i].second;
      if (g != w)
        return Fail("attribute value: " + ValueKind(g, w), path + "@" + got.attributes[i].first, g,
                    w);
    }
    return true;
  }

  bool Fail(const std::string& kind, const std::string& path, const std::string& got,
            const std::string& want) {
    size_t at = Mismatch(got, want);
    out_->kind = kind;
    out_->detail = path + " " + gotName_ + " «" + Excerpt(got, at) + "» " + wantName_ + " «" +
                   Excerpt(want, at) + "»";
    return false;
  }

  const char* gotName_;
  const char* wantName_;
  Difference* out_;
};

}  // namespace

bool FirstDifference(const Tree& got, const Tree& want, const char* gotName, const char* wantName,
                     Difference* out) {
  Walker w(gotName, wantName, out);
  return w.Nodes(got.nodes, want.nodes, "");
}

}  // namespace compare
