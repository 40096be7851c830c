/*
 * Builds the common tree from a document loaded by Kelp, in one of two ways chosen by the
 * `comparable` flag of Context. StoredTree keeps strings and attribute order as Kelp holds them,
 * for comparing two loads by Kelp. ComparableTree converts legacy text to UTF-8, sorts attributes
 * and splits processing instructions, so that the result can be set against libxml2's tree. Both
 * run Children, which calls Convert for each sibling, and Convert calls Children again for the
 * content of an element.
 */
#include "from_kelp.h"

#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace compare {

namespace {

// Converts the strings of a document stored in a single-byte code page to UTF-8. A
// byte the code page does not have (as any byte above 127 under ASCII) is taken as
// ISO-8859-1, so that it shows as a difference instead of stopping the comparison.
class Transcoder {
 public:
  explicit Transcoder(const std::string& encoding) {
    if (!encoding.empty()) cd_ = iconv_open("UTF-8", encoding.c_str());
  }
  ~Transcoder() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  // A copy would close the same iconv descriptor twice.
  Transcoder(const Transcoder&) = delete;
  Transcoder& operator=(const Transcoder&) = delete;

  // Until Activate is called, strings come back unchanged, whatever the descriptor holds.
  bool active() const { return active_; }
  void Activate() { active_ = true; }

  std::string operator()(const std::string& s) const {
    if (!active_) return s;
    std::string out;
    // One byte is one character in a single-byte code page, so each byte from 0x80 up is converted
    // alone and a bad one spoils nothing around it.
    for (size_t i = 0; i < s.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) {
        out += s[i];
        continue;
      }
      char in[1] = {s[i]};
      char buf[8];
      char* ip = in;
      char* op = buf;
      size_t il = 1, ol = sizeof buf;
      if (cd_ != reinterpret_cast<iconv_t>(-1) &&
          iconv(cd_, &ip, &il, &op, &ol) != static_cast<size_t>(-1)) {
        out.append(buf, op - buf);
      } else {
        // The two-byte UTF-8 form of the byte's own value: 0xE9 gives 0xC3 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
  bool active_ = false;
};

// Each continuation byte carries six bits of the code point: 0x20AC takes the third branch and
// gives 0xE2 0x82 0xAC.
void AppendUtf8(unsigned long cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads every «&#x...;» of a legacy document's stored text as its character: Kelp keeps
// a reference above 127 that way where the code page may lack the character.
std::string DecodeHexReferences(const std::string& s, Normalised* normalised) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, 3, "&#x") == 0) {
      size_t end = s.find(';', i + 3);
      // Accepts one to eight hex digits with the ';' right behind them. Anything else is copied as
      // plain text, byte by byte.
      if (end != std::string::npos && end > i + 3 && end - i < 12 &&
          s.find_first_not_of("0123456789abcdefABCDEF", i + 3) == end) {
        AppendUtf8(std::strtoul(s.c_str() + i + 3, nullptr, 16), &out);
        normalised->insert("stored &#x...; read as its character");
        i = end + 1;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

// Borrows both pointers, so the Transcoder and the Normalised must outlive it.
struct Context {
  Transcoder* transcode;
  Normalised* normalised;
  bool comparable;

  std::string Data(const std::string& s) const {
    if (!comparable || !transcode->active()) return s;
    // Conversion comes first: the references are ASCII and pass through it unchanged, whereas
    // decoded characters would already be UTF-8 and be converted a second time.
    return DecodeHexReferences((*transcode)(s), normalised);
  }
};

void Children(const KelpNode* first, const Context& cx, std::vector<Node>* out);

Node Convert(const KelpNode* k, const Context& cx) {
  const Transcoder& tr = *cx.transcode;
  Node n;
  n.value = k->ValueStr();
  if (const KelpElement* e = k->ToElement()) {
    n.kind = Node::kElement;
    n.name = tr(k->ValueStr());
    n.value.clear();
    for (const KelpAttribute* a = e->FirstAttribute(); a; a = a->Next())
      n.attributes.emplace_back(tr(a->NameString()), cx.Data(a->ValueStr()));
    // Walker pairs attributes by position, and XML gives their order no meaning.
    if (cx.comparable) std::sort(n.attributes.begin(), n.attributes.end());
    Children(k->FirstChild(), cx, &n.children);
  } else if (const KelpText* t = k->ToText()) {
    n.kind = t->CDATA() ? Node::kCdata : Node::kText;
    // XML recognises no references inside a CDATA section, so "&#x41;" there is literal text and
    // skips the decoding.
    n.value = t->CDATA() ? tr(n.value) : cx.Data(n.value);
  } else if (k->ToComment()) {
    n.kind = Node::kComment;
    n.value = tr(n.value);
  } else if (const KelpDeclaration* d = k->ToDeclaration()) {
    n.kind = Node::kDeclaration;
    n.value = std::string(d->Version()) + "|" + d->Encoding() + "|" + d->Standalone();
  } else {
    n.kind = Node::kOther;
    n.value = tr(n.value);
    if (cx.comparable && n.value.size() >= 2 && n.value[0] == '?' && n.value.back() == '?') {
      // "?target data?" as libxml2 splits it: data after the target's white space.
      n.kind = Node::kPi;
      // "?pi a b?" gives the name "pi" and the value "a b"; without white space the whole body is
      // the name and the value is empty.
      std::string body = n.value.substr(1, n.value.size() - 2);
      size_t end = body.find_first_of(" \t\n\r");
      n.name = body.substr(0, end);
      size_t data = end == std::string::npos ? end : body.find_first_not_of(" \t\n\r", end);
      n.value = data == std::string::npos ? "" : body.substr(data);
    } else if (cx.comparable && n.value.compare(0, 8, "!DOCTYPE") == 0) {
      n.kind = Node::kDoctype;
      // Only the name is kept: "!DOCTYPE html [" gives "html", bytes 9 to 12. With nothing but
      // white space after the keyword, the name is empty.
      size_t start = n.value.find_first_not_of(" \t\n\r", 8);
      size_t end = n.value.find_first_of(" \t\n\r[>", start);
      n.name = start == std::string::npos ? "" : n.value.substr(start, end - start);
      n.value.clear();
    }
  }
  return n;
}

void Children(const KelpNode* first, const Context& cx, std::vector<Node>* out) {
  for (const KelpNode* k = first; k; k = k->NextSibling()) out->push_back(Convert(k, cx));
}

bool StartsWithNoCase(const char* s, const char* prefix) {
  return strncasecmp(s, prefix, strlen(prefix)) == 0;
}

}  // namespace

// A leading declaration stays in this tree and legacy strings stay unconverted, so a save that
// alters either shows up in the reload comparison.
Tree StoredTree(const KelpDocument& doc) {
  Transcoder none("");
  Normalised ignored;
  Context cx{&none, &ignored, false};
  Tree t;
  Children(doc.FirstChild(), cx, &t.nodes);
  JoinCdata(&t.nodes);
  return t;
}

Tree ComparableTree(const KelpDocument& doc, bool hasBom, Normalised* normalised) {
  // The encoding as the parse settled it: the first declaration decides, unless a
  // byte-order mark did.
  const KelpDeclaration* decl = nullptr;
  for (const KelpNode* k = doc.FirstChild(); k && !decl; k = k->NextSibling())
    decl = k->ToDeclaration();
  std::string encoding = decl ? decl->Encoding() : "";
  // Without a byte-order mark, a declared "windows-1252" makes the document legacy; "utf-8" in any
  // case, an empty encoding or no declaration does not.
  bool legacy = !hasBom && decl && !encoding.empty() &&
                !StartsWithNoCase(encoding.c_str(), "UTF-8") &&
                !StartsWithNoCase(encoding.c_str(), "UTF8");
  Transcoder tr(legacy ? encoding : "");
  if (legacy) {
    tr.Activate();
    normalised->insert("converted from a single-byte encoding");
  }
  Context cx{&tr, normalised, true};
  Tree t;
  const KelpNode* first = doc.FirstChild();
  // libxml2 has no node for the XML declaration, so keeping a leading one here would shift all
  // later pairs by one.
  if (first && first->ToDeclaration()) first = first->NextSibling();
  Children(first, cx, &t.nodes);
  Normalised kelpSide;  // Kelp condenses on load; what is left to condense is no news
  CondenseText(&t.nodes, &kelpSide);
  JoinCdata(&t.nodes);
  return t;
}

}  // namespace compare
