// The document, its elements, text and references; the entry point CheckWellFormed.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "files/normalize.h"
#include "kelpdll.h"
#include "model/text_form.h"
#include "text_position.h"
#include "wellformed.h"
#include "wf_scanner.h"
#include "xml_chars.h"

namespace kelp_tool {

namespace {

// Entities checked inside one another, each on the C stack; a chain longer than this is
// reported rather than followed. Real documents nest a handful.
const int kMaxEntityDepth = 100;

// An element with more attributes than this finds duplicates through a hash set rather
// than a linear search, so a hostile start tag costs linear time.
const size_t kAttributesForSet = 16;

bool IsSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where a name or name token stops: white space and the bytes that delimit names in
// markup. Anything else up to there belongs to the token, so "<a@b>" is reported as the
// bad name "a@b" rather than as a missing '>'.
constexpr std::array<bool, 256> MakeDelimiterTable() {
  // The 0 byte is no delimiter, as the loop stops at the literal's end. In a name it therefore
  // reaches CharAt, which rejects it.
  std::array<bool, 256> table{};
  for (const char* c = " \t\n\r<>/=&;\"'?!%[]()|,*+#"; *c; ++c)
    table[static_cast<unsigned char>(*c)] = true;
  return table;
}

constexpr std::array<bool, 256> kDelimiters = MakeDelimiterTable();

bool IsDelimiter(char c) { return kDelimiters[static_cast<unsigned char>(c)]; }

bool IsPredefinedEntity(const std::string& name) {
  return name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
}

// "1." and at least one digit: "1.0" and "1.1" pass, "1." and "2.0" do not.
bool IsVersionNumber(const std::string& v) {
  if (v.size() < 3 || v.compare(0, 2, "1.") != 0) return false;
  for (size_t i = 2; i < v.size(); ++i)
    if (v[i] < '0' || v[i] > '9') return false;
  return true;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsEncodingName(const std::string& name) {
  if (name.empty() || !IsAsciiLetter(name[0])) return false;
  for (char c : name)
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-')
      return false;
  return true;
}

// What the library's loads are told, for the same choice of the encoding.
KelpEncoding LibraryEncoding(WfEncoding encoding) {
  switch (encoding) {
    case WfEncoding::kUtf8:
      return KELP_ENCODING_UTF8;
    case WfEncoding::kSingleByte:
      return KELP_ENCODING_LEGACY;
    case WfEncoding::kByDeclaration:
      break;
  }
  return KELP_ENCODING_UNKNOWN;
}

// The name a message gives the encoding a text was stored in.
std::string EncodingFamily(const kelp::TextForm& form) {
  switch (form.encoding) {
    case KELP_FILE_UTF16LE:
    case KELP_FILE_UTF16BE:
      return "UTF-16";
    case KELP_FILE_UTF32LE:
    case KELP_FILE_UTF32BE:
      return "UTF-32";
    case KELP_FILE_CODE_PAGE:
      return form.codePage;
    case KELP_FILE_UTF8:
      break;
  }
  return "UTF-8";
}

}  // namespace

bool CheckWellFormed(const std::string& stored, WellFormedError* error, WfEncoding encoding) {
  // Text in UTF-16, UTF-32 or a code page of several bytes a character is scanned as the
  // UTF-8 the library decodes it to, every character kept (U+0000 is one more fault).
  kelp::TextForm form =
      kelp::DetectTextForm(stored.data(), stored.size(), LibraryEncoding(encoding));
  std::string decoded;
  WfDocumentState state;
  if (form.encoding != KELP_FILE_UTF8) {
    kelp::DecodeResult result = kelp::DecodeToUtf8(
        stored.data() + form.markLength, stored.size() - form.markLength, form, &decoded, true);
    if (result == kelp::kDecodeFault) {
      TextPosition at = PositionOf(decoded, decoded.size(), true);
      error->row = at.row;
      error->col = at.col;
      error->message = "the text is not valid " + EncodingFamily(form) + " here";
      return false;
    }
    if (result == kelp::kDecoded) {
      state.decoded_from = EncodingFamily(form);
      state.decoded_mark = form.mark;
    }
  }
  // Text kept as stored is read as the caller says, whatever its declaration names.
  if (state.decoded_from.empty() && encoding != WfEncoding::kByDeclaration) {
    state.utf8 = encoding == WfEncoding::kUtf8;
    state.encoding_imposed = true;
  }
  const std::string& text = state.decoded_from.empty() ? stored : decoded;
  Scanner scanner(text.data(), text.data() + text.size(), &state);
  try {
    scanner.ScanDocument();
    return true;
  } catch (const WfFault& fault) {
    TextPosition at = PositionOf(text, static_cast<size_t>(fault.at - text.data()), state.utf8);
    error->row = at.row;
    error->col = at.col;
    error->message = fault.message;
    return false;
  }
}

std::string TextAsUtf8(const std::string& stored, WfEncoding encoding) {
  kelp::TextForm form =
      kelp::DetectTextForm(stored.data(), stored.size(), LibraryEncoding(encoding));
  if (form.encoding == KELP_FILE_UTF8) return stored;
  std::string decoded;
  if (kelp::DecodeToUtf8(stored.data() + form.markLength, stored.size() - form.markLength, form,
                         &decoded, true) == kelp::kDecodeNoCodec)
    return stored;
  return decoded;
}

// ---- reading ---------------------------------------------------------------------------

void Scanner::Fail(const char* at, const std::string& message) const { throw WfFault{at, message}; }

// The length is compared first, so near the end of the input this answers false and reads nothing
// past it.
bool Scanner::Looking(const char* literal) const {
  size_t n = strlen(literal);
  return static_cast<size_t>(end_ - p_) >= n && memcmp(p_, literal, n) == 0;
}

void Scanner::Expect(const char* literal, const char* message) {
  if (!Looking(literal)) Fail(p_, message);
  p_ += strlen(literal);
}

// For messages only, so it must not fail itself: a byte that does not decode is named as a byte,
// while CharAt would raise a fault.
std::string Scanner::DescribeChar(const char* p) const {
  if (p >= end_) return "the end of the input";
  unsigned char c = static_cast<unsigned char>(*p);
  if (c > 0x20 && c < 0x7F) return std::string("'") + *p + "'";
  if (c == ' ') return "a space";
  char buf[32];
  uint32_t code = c;
  if (c >= 0x80 && state_->utf8 && DecodeUtf8(p, end_, &code) == 0)
    snprintf(buf, sizeof buf, "the byte 0x%02X", c);
  else
    snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(code));
  return buf;
}

// The decoded character at `p`, which must be before end_, and its length in bytes. Bad UTF-8 and
// characters XML forbids fault here, so whatever moves on through SkipChar has been checked.
uint32_t Scanner::CharAt(const char* p, int* length) const {
  unsigned char c = static_cast<unsigned char>(*p);
  uint32_t code = c;
  *length = 1;
  if (c >= 0x80) {
    if (!state_->utf8) return code;  // a byte of a legacy encoding: a character
    *length = DecodeUtf8(p, end_, &code);
    if (*length == 0) {
      char buf[64];
      snprintf(buf, sizeof buf, "invalid UTF-8: unexpected byte 0x%02X", c);
      Fail(p, buf);
    }
  }
  if (!IsXmlChar(code)) {
    char buf[64];
    snprintf(buf, sizeof buf, "character U+%04X is not allowed in XML",
             static_cast<unsigned>(code));
    Fail(p, buf);
  }
  return code;
}

void Scanner::SkipChar() {
  int length;
  CharAt(p_, &length);
  p_ += length;
}

bool Scanner::SkipSpace() {
  const char* start = p_;
  while (p_ < end_ && IsSpaceByte(*p_)) ++p_;
  return p_ != start;
}

void Scanner::RequireSpace(const char* what) {
  if (!SkipSpace()) Fail(p_, std::string("white space expected ") + what);
}

// Takes everything up to a delimiter and judges it afterwards, so that the message can quote the
// whole token. With `nmtoken` the first character follows the rule for the later ones: "1a" is a
// name token but not a name. The result is a view into the scanned text and lives no longer than
// that text.
std::string_view Scanner::TakeName(const char* what, bool nmtoken) {
  const char* start = p_;
  bool valid = true;
  while (p_ < end_ && !IsDelimiter(*p_)) {
    unsigned char c = static_cast<unsigned char>(*p_);
    bool first = p_ == start && !nmtoken;
    // Control characters are left to CharAt, which rejects those XML forbids.
    if (c >= 0x20 && c < 0x80) {  // the common case, without decoding
      valid = valid && (IsAsciiLetter(static_cast<char>(c)) || c == '_' || c == ':' ||
                        (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.')));
      ++p_;
      continue;
    }
    int length;
    uint32_t code = CharAt(p_, &length);
    // In a legacy encoding a byte from 0x80 up passes without a look at the name tables.
    if (!(code >= 0x80 && !state_->utf8) && !(first ? IsNameStartChar(code) : IsNameChar(code)))
      valid = false;
    p_ += length;
  }
  if (p_ == start) Fail(start, std::string(what) + " expected, found " + DescribeChar(start));
  std::string_view name(start, static_cast<size_t>(p_ - start));
  if (!valid) {
    Fail(start, "'" + std::string(name) +
                    (nmtoken ? "' is not an XML name token" : "' is not an XML name"));
  }
  return name;
}

// Starts at '&' and ends after ';'. An entity reference returns its name, not looked up yet; a
// character reference is checked completely here and returns an empty string, its value going to
// `code` when that is given.
std::string Scanner::TakeReference(uint32_t* code) {
  const char* start = p_++;
  if (p_ < end_ && *p_ == '#') {
    ++p_;
    bool hex = p_ < end_ && *p_ == 'x';
    if (hex) ++p_;
    uint32_t value = 0;
    const char* digits = p_;
    for (; p_ < end_; ++p_) {
      char c = *p_;
      int digit = c >= '0' && c <= '9'          ? c - '0'
                  : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                : -1;
      if (digit < 0) break;
      // Once past the last Unicode character the value stops growing, so a long run of digits
      // cannot wrap round to an allowed character. "&#x41;" gives 4 * 16 + 1 = 65.
      value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    if (p_ == digits || p_ >= end_ || *p_ != ';')
      Fail(start, hex ? "a character reference needs hexadecimal digits and ';' after '&#x'"
                      : "a character reference needs digits and ';' after '&#'");
    ++p_;
    if (!IsXmlChar(value))
      Fail(start, "'" + std::string(start, p_) + "' refers to a character XML does not allow");
    if (code) *code = value;
    return std::string();
  }
  int length = 1;
  // Tested before TakeName, so that a lone '&', as in "a & b", gets advice on escaping rather than
  // a complaint about a missing name.
  if (p_ >= end_ || IsDelimiter(*p_) || !IsNameStartChar(CharAt(p_, &length)))
    Fail(start, "'&' begins no reference (write a literal '&' as &amp;)");
  std::string name(TakeName("entity name"));
  if (p_ >= end_ || *p_ != ';') Fail(start, "reference '&" + name + "' is not ended by ';'");
  ++p_;
  return name;
}

std::string Scanner::TakeQuoted(const char* what) {
  // For quoted values in which '&' and '<' mean nothing special; attribute values go through
  // ScanAttributeValue. Returns what is between the quotes and leaves p_ after the closing one. An
  // unclosed value is reported at its opening quote.
  if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) Fail(p_, std::string(what) + " must be quoted");
  char quote = *p_;
  const char* start = ++p_;
  while (p_ < end_ && *p_ != quote) SkipChar();
  if (p_ >= end_) Fail(start - 1, std::string(what) + " is not closed");
  return std::string(start, p_++);
}

void Scanner::ExpectEq(const char* kind, std::string_view name) {
  SkipSpace();
  if (p_ >= end_ || *p_ != '=')
    Fail(p_, std::string("'=' expected after ") + kind + "'" + std::string(name) + "'");
  ++p_;
  SkipSpace();
}
// ---- the document ----------------------------------------------------------------------

void Scanner::ScanDocument() {
  Fill();
  // In decoded text EF BB BF is the character U+FEFF itself, a second mark.
  bool bom = state_->decoded_from.empty() && Looking("\xEF\xBB\xBF");
  if (bom) p_ += 3;
  if (Looking("<?xml") && (end_ - p_ == 5 || IsDelimiter(p_[5]))) ScanXmlDeclaration(bom);
  // Without a mark or a declaration, only UTF-8 may be assumed.
  const std::string& from = state_->decoded_from;
  if ((from == "UTF-16" || from == "UTF-32") && !state_->decoded_mark && !state_->declared_encoding)
    Fail(begin_, "the text is " + from + " without a byte-order mark and declares no encoding");
  bool seen_doctype = false;
  ScanMisc(&seen_doctype, false);
  if (AtEnd()) Fail(p_, "no root element");
  if (*p_ != '<') Fail(p_, "text before the root element");
  ScanContent(false);
  ScanMisc(&seen_doctype, true);
  if (AtEnd()) return;
  if (*p_ == '<' && p_[1] != '!') Fail(p_, "a second root element");
  Fail(p_, *p_ == '<' ? "markup after the root element" : "text after the root element");
}

// One field of the XML declaration, when `name` comes next: white space before it (the
// caller says whether there was some), the name, '=' and the quoted value, whose start
// goes to *at.
bool Scanner::TakeDeclarationField(const char* name, bool space, std::string* value,
                                   const char** at) {
  // Nothing is consumed when another name comes next, so the caller can try the next optional
  // field at the same place.
  if (!Looking(name)) return false;
  if (!space) Fail(p_, std::string("white space expected before '") + name + "'");
  p_ += strlen(name);
  ExpectEq("", name);
  *at = p_;
  *value = TakeQuoted((std::string("the ") + name).c_str());
  return true;
}

void Scanner::ScanXmlDeclaration(bool bom) {
  p_ += 5;
  std::string value;
  const char* at;
  if (!TakeDeclarationField("version", SkipSpace(), &value, &at))
    Fail(p_, "the XML declaration must begin with the version");
  if (!IsVersionNumber(value)) Fail(at, "version '" + value + "' is not of the form 1.x");
  bool space = SkipSpace();
  if (TakeDeclarationField("encoding", space, &value, &at)) {
    if (!IsEncodingName(value)) Fail(at, "'" + value + "' is not an encoding name");
    std::string lower;
    for (char c : value) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    state_->declared_encoding = true;
    const bool utf16 =
        lower.compare(0, 6, "utf-16") == 0 || lower == "ucs-2" || lower == "iso-10646-ucs-2";
    const bool utf32 =
        lower.compare(0, 6, "utf-32") == 0 || lower == "ucs-4" || lower == "iso-10646-ucs-4";
    const std::string& from = state_->decoded_from;
    if (from == "UTF-16" || from == "UTF-32") {
      if (!(from == "UTF-16" ? utf16 : utf32))
        Fail(at, "the text is encoded in " + from + " but declared '" + value + "'");
      // Plain "UTF-16" names the form that begins with its byte-order mark.
      if ((lower == "utf-16" || lower == "utf-32") && !state_->decoded_mark)
        Fail(at, "the text is declared '" + value + "' but has no byte-order mark");
    } else if (from.empty() && (utf16 || utf32)) {
      // UTF-16 text begins with its byte-order mark or its first '<', and this had neither.
      Fail(at, "the text is declared '" + value + "' but is not encoded in " +
                   (utf16 ? "UTF-16" : "UTF-32"));
    }
    bool utf8 = !from.empty() || lower == "utf-8" || lower == "utf8";
    if (bom && !utf8)
      Fail(at, "the text begins with a UTF-8 byte-order mark but is declared '" + value + "'");
    if (!state_->encoding_imposed) state_->utf8 = utf8;
    space = SkipSpace();
  }
  if (TakeDeclarationField("standalone", space, &value, &at)) {
    if (value != "yes" && value != "no")
      Fail(at, "standalone must be 'yes' or 'no', not '" + value + "'");
    state_->standalone = value == "yes";
    SkipSpace();
  }
  Expect("?>", "'?>' expected to end the XML declaration");
}

void Scanner::ScanMisc(bool* seen_doctype, bool root_seen) {
  for (;;) {
    Fill();
    SkipSpace();
    if (Looking("<!--")) {
      ScanComment();
    } else if (Looking("<?")) {
      ScanProcessingInstruction();
    } else if (Looking("<!DOCTYPE")) {
      if (root_seen) Fail(p_, "a DOCTYPE after the root element");
      if (*seen_doctype) Fail(p_, "a second DOCTYPE");
      *seen_doctype = true;
      ScanDoctype();
    } else {
      return;
    }
  }
}

void Scanner::ScanComment() {
  const char* start = p_;
  // The whole opening is skipped first, so its dashes cannot serve for the closing: "<!-->" is not
  // a complete comment.
  p_ += 4;
  for (;;) {
    if (end_ - p_ < 3) Fail(start, "comment is not closed by '-->'");
    if (p_[0] == '-' && p_[1] == '-') {
      // This also refuses a comment ending in "--->", where the third character is a dash.
      if (p_[2] != '>') Fail(p_, "'--' inside a comment");
      p_ += 3;
      return;
    }
    SkipChar();
  }
}

void Scanner::ScanProcessingInstruction() {
  const char* start = p_;
  p_ += 2;
  std::string target(TakeName("processing instruction target"));
  // Setting bit 0x20 folds ASCII capitals, so "XML" and "Xml" are caught as well. Longer targets
  // that begin with "xml" pass.
  if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
      (target[2] | 0x20) == 'l') {
    Fail(start, target == "xml" ? "an XML declaration is allowed only at the very start"
                                : "processing instruction target '" + target + "' is reserved");
  }
  if (Looking("?>")) {
    p_ += 2;
    return;
  }
  RequireSpace("after the processing instruction target");
  for (;;) {
    if (AtEnd()) Fail(start, "processing instruction is not closed by '?>'");
    if (Looking("?>")) break;
    SkipChar();
  }
  p_ += 2;
}

// ---- a document read as it comes -------------------------------------------------------

namespace {

// What the buffer keeps behind the point being read: enough to quote the start of the
// line a fault lies on.
const size_t kKeepBehind = 512;
// The buffer drops what lies behind only once that is this much, and reads at least
// this much more at a time.
const size_t kDropAt = 1u << 20;
const size_t kReadAtLeast = 256u << 10;

// The place just past the `n` bytes at `p`, from `at`, as PositionOf counts.
TextPosition AdvanceRaw(TextPosition at, const char* p, size_t n, bool utf8) {
  int row = at.row - 1, col = at.col - 1;
  for (size_t i = 0; i < n; ++i) {
    char c = p[i];
    if (c == '\n' || c == '\r') {
      ++row, col = 0;
      if (c == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
    } else if (c == '\t') {
      col = (col / 4 + 1) * 4;
    } else if (!utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++col;
    }
  }
  return {row + 1, col + 1};
}

size_t Find(const std::string& s, const char* what, size_t from) {
  return from > s.size() ? std::string::npos : s.find(what, from);
}

size_t Past(size_t found, size_t length) {
  return found == std::string::npos ? found : found + length;
}

// The end of "<!DOCTYPE ...>": the '>' outside quotes and the internal subset, whose
// comments and processing instructions may hold anything.
size_t DoctypeEnd(const std::string& s, size_t at) {
  int depth = 0;
  char quote = 0;
  for (size_t i = at + 9; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (depth > 0 && s.compare(i, 4, "<!--") == 0) {
      size_t end = Find(s, "-->", i + 4);
      if (end == std::string::npos) return end;
      i = end + 2;
    } else if (depth > 0 && s.compare(i, 2, "<?") == 0) {
      size_t end = Find(s, "?>", i + 2);
      if (end == std::string::npos) return end;
      i = end + 1;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '>' && depth <= 0) {
      return i + 1;
    }
  }
  return std::string::npos;
}

}  // namespace

void Scanner::Attach(WfSource* source, std::string* buffer) {
  source_ = source;
  buffer_ = buffer;
  exhausted_ = false;
}

size_t Scanner::TokenEnd(size_t at) const {
  const std::string& s = *buffer_;
  size_t lt = s.find('<', at);  // the text before it, references and all
  if (lt == std::string::npos) return lt;
  if (s.size() - lt < 10) return std::string::npos;  // enough to tell the markup apart
  if (s.compare(lt, 4, "<!--") == 0) return Past(Find(s, "-->", lt + 4), 3);
  if (s.compare(lt, 9, "<![CDATA[") == 0) return Past(Find(s, "]]>", lt + 9), 3);
  if (s.compare(lt, 2, "<?") == 0) return Past(Find(s, "?>", lt + 2), 2);
  if (s.compare(lt, 9, "<!DOCTYPE") == 0) return DoctypeEnd(s, lt);
  if (s.compare(lt, 2, "</") == 0 || s.compare(lt, 2, "<!") == 0) return Past(s.find('>', lt), 1);
  char quote = 0;  // a start tag: its '>' lies outside the quoted values
  for (size_t i = lt + 1; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string::npos;
}

void Scanner::Fill() {
  if (!source_ || exhausted_) return;
  for (;;) {
    size_t at = static_cast<size_t>(p_ - begin_);
    if (TokenEnd(at) != std::string::npos) return;
    if (at > kDropAt + kKeepBehind) {
      Drop(at - kKeepBehind);
      at = static_cast<size_t>(p_ - begin_);
    }
    // At least as much again as is unread, so that a long piece is looked through a
    // number of times that grows with the log of its length only.
    size_t target = buffer_->size() + std::max(kReadAtLeast, buffer_->size() - at);
    std::string piece;
    while (buffer_->size() < target) {
      if (!source_->Next(&piece)) {
        exhausted_ = true;
        break;
      }
      buffer_->append(piece);
    }
    begin_ = buffer_->data();
    end_ = begin_ + buffer_->size();
    p_ = begin_ + at;
    if (exhausted_) return;
  }
}

void Scanner::Drop(size_t n) {
  std::string& s = *buffer_;
  if (n > 0 && n < s.size() && s[n - 1] == '\r' && s[n] == '\n') ++n;  // a line end is one
  size_t from = 0;
  // The mark at the very start takes no column.
  if (base_ == 0 && state_->utf8 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) from = 3;
  TextPosition at = start_;
  if (open_) {
    for (OpenTag& tag : *open_) {
      if (tag.pos.row > 0 || tag.offset < base_ + from) continue;
      size_t to = static_cast<size_t>(tag.offset - base_);
      if (to >= n) break;
      at = AdvanceRaw(at, s.data() + from, to - from, state_->utf8);
      from = to;
      tag.pos = at;
    }
  }
  start_ = AdvanceRaw(at, s.data() + from, n - from, state_->utf8);
  size_t keep = static_cast<size_t>(p_ - begin_) - n;
  s.erase(0, n);
  base_ += n;
  begin_ = s.data();
  end_ = begin_ + s.size();
  p_ = begin_ + keep;
}

void Scanner::FailAtTag(const OpenTag& tag, const std::string& message) const {
  if (tag.offset >= base_) Fail(begin_ + (tag.offset - base_), message);
  throw WfFault{nullptr, message, tag.pos};
}

// ---- content ---------------------------------------------------------------------------

void Scanner::ScanContent(bool in_entity) {
  std::vector<OpenTag> open;
  if (!in_entity) {
    open_ = &open;
    ScanStartTag(&open);  // the root element
  }
  for (;;) {
    if (!in_entity && open.empty()) {
      open_ = nullptr;
      return;
    }
    if (!in_entity) Fill();
    if (AtEnd()) {
      if (open.empty()) return;
      FailAtTag(open.back(), "element '" + open.back().name + "' is not closed" +
                                 (in_entity ? " inside the entity" : ""));
    }
    if (*p_ == '&') {
      ScanReference(false);
    } else if (*p_ != '<') {
      ScanCharData();
    } else if (Looking("</")) {
      ScanEndTag(&open, in_entity);
    } else if (Looking("<!--")) {
      ScanComment();
    } else if (Looking("<![CDATA[")) {
      ScanCData();
    } else if (Looking("<?")) {
      ScanProcessingInstruction();
    } else if (Looking("<!")) {
      Fail(p_, "markup declaration inside an element");
    } else {
      ScanStartTag(&open);
    }
  }
}

void Scanner::ScanStartTag(std::vector<OpenTag>* open) {
  const char* at = p_++;
  std::string_view name = TakeName("element name");
  std::vector<std::string_view>& attributes = attributes_;
  std::unordered_set<std::string_view>& attribute_set = attribute_set_;
  attributes.clear();
  attribute_set.clear();
  for (;;) {
    bool space = SkipSpace();
    if (AtEnd()) Fail(at, "start tag of '" + std::string(name) + "' is not closed");
    if (*p_ == '>') {
      ++p_;
      open->push_back({OffsetOf(at), std::string(name), TextPosition{0, 0}});
      return;
    }
    if (*p_ == '/') {
      if (end_ - p_ < 2 || p_[1] != '>') Fail(p_, "'/' must be followed by '>'");
      p_ += 2;
      return;
    }
    if (!space) Fail(p_, "white space expected before an attribute, found " + DescribeChar(p_));
    const char* attribute_at = p_;
    std::string_view attribute = TakeName("attribute name");
    ExpectEq("attribute ", attribute);
    if (AtEnd()) Fail(at, "start tag of '" + std::string(name) + "' is not closed");
    if (*p_ != '"' && *p_ != '\'')
      Fail(p_, "the value of attribute '" + std::string(attribute) + "' is not quoted");
    ScanAttributeValue();
    bool repeated;
    if (attributes.size() < kAttributesForSet) {
      repeated = false;
      for (std::string_view seen : attributes) repeated = repeated || seen == attribute;
      attributes.push_back(attribute);
      if (attributes.size() == kAttributesForSet)
        attribute_set.insert(attributes.begin(), attributes.end());
    } else {
      repeated = !attribute_set.insert(attribute).second;
    }
    if (repeated) Fail(attribute_at, "attribute '" + std::string(attribute) + "' is repeated");
  }
}

void Scanner::ScanEndTag(std::vector<OpenTag>* open, bool in_entity) {
  const char* at = p_;
  p_ += 2;
  std::string_view name = TakeName("element name");
  SkipSpace();
  if (AtEnd() || *p_ != '>')
    Fail(p_, "'>' expected to end the end tag '</" + std::string(name) + "', found " +
                 DescribeChar(p_));
  ++p_;
  // Happens only in an entity's text, such as "</b>", since for the document ScanContent returns
  // as soon as the stack is empty.
  if (open->empty())
    Fail(at, "end tag '</" + std::string(name) + ">' without its start tag" +
                 (in_entity ? " in the entity" : ""));
  if (open->back().name != name)
    Fail(at, "end tag '</" + std::string(name) + ">' does not match the start tag '<" +
                 std::string(open->back().name) + ">'");
  open->pop_back();
}

void Scanner::ScanCharData() {
  while (p_ < end_) {
    unsigned char c = static_cast<unsigned char>(*p_);
    if (c == '<' || c == '&') return;
    // XML reserves "]]>" for the end of a CDATA section, even in plain text. A ']' followed by
    // anything else is ordinary.
    if (c == ']' && Looking("]]>")) Fail(p_, "']]>' in text (write it as ]]&gt;)");
    if (c >= 0x20 && c < 0x80)
      ++p_;
    else
      SkipChar();
  }
}

void Scanner::ScanCData() {
  const char* start = p_;
  p_ += 9;
  for (;;) {
    if (AtEnd()) Fail(start, "CDATA section is not closed by ']]>'");
    if (Looking("]]>")) break;
    SkipChar();
  }
  p_ += 3;
}

// Starts at the opening quote. The other kind of quote is plain data, and references are followed
// under the rules for attributes, which are stricter than those for content.
void Scanner::ScanAttributeValue() {
  const char* start = p_;
  char quote = *p_++;
  for (;;) {
    if (AtEnd()) Fail(start, "attribute value is not closed");
    char c = *p_;
    if (c == quote) {
      ++p_;
      return;
    }
    if (c == '<') Fail(p_, "'<' inside an attribute value (write it as &lt;)");
    if (c == '&') {
      ScanReference(true);
    } else {
      SkipChar();
    }
  }
}

// ---- entities --------------------------------------------------------------------------

void Scanner::ScanReference(bool in_attribute) {
  const char* at = p_;
  std::string name = TakeReference();
  // An empty name means a character reference, which TakeReference has already checked.
  if (!name.empty()) CheckGeneralReference(at, name, in_attribute);
}

void Scanner::CheckGeneralReference(const char* at, const std::string& name, bool in_attribute) {
  if (IsPredefinedEntity(name)) return;
  auto found = state_->general.find(name);
  if (found == state_->general.end()) {
    // An unknown name is a fault only when all declarations have been seen.
    if (state_->declarations_complete) Fail(at, "entity '" + name + "' is not declared");
    return;  // it may be declared where this scan does not read
  }
  Entity& entity = found->second;
  if (entity.unparsed) Fail(at, "'&" + name + ";' refers to an unparsed entity");
  if (entity.external) {
    if (in_attribute)
      Fail(at, "'&" + name + ";' in an attribute value refers to an external entity");
    return;  // not read
  }
  // The two uses are remembered apart, because a text can be good for one and not the other:
  // "<b/>" is fine as content but not in an attribute value. Remembering also bounds the work: if
  // each entity refers ten times to the next, each text is still scanned once per use, not ten
  // times more at each level.
  bool& checked = in_attribute ? entity.attribute_ok : entity.content_ok;
  if (checked) return;
  ScanEntityText(at, name, &entity,
                 in_attribute ? &Scanner::ScanEntityAttributeText : &Scanner::ScanEntityContent);
  // Set after the scan, which throws on a fault, so it records success alone.
  checked = true;
}

void Scanner::ScanEntityText(const char* at, const std::string& name, Entity* entity,
                             void (Scanner::*scan)()) {
  // The flag is up while the entity's own text is being scanned, so meeting it again means a
  // cycle, direct or through others: a refers to b, and b to a.
  if (entity->expanding) Fail(at, "entity '" + name + "' refers to itself");
  if (state_->entity_depth >= kMaxEntityDepth)
    Fail(at, "entities nested more than " + std::to_string(kMaxEntityDepth) + " deep");
  entity->expanding = true;
  ++state_->entity_depth;
  Scanner inner(entity->text.data(), entity->text.data() + entity->text.size(), state_);
  try {
    (inner.*scan)();
  } catch (const WfFault& fault) {
    // The inner fault points into the entity's text, which has no row or column in the document,
    // so it is raised again at the reference. Nested entities each add their prefix: "in entity
    // 'a': in entity 'b': ...".
    Fail(at, "in entity '" + name + "': " + fault.message);
  }
  --state_->entity_depth;
  entity->expanding = false;
}

// Gives ScanContent the parameterless form that ScanEntityText calls through its member pointer.
void Scanner::ScanEntityContent() { ScanContent(true); }

// Runs to the end of the text, not to a quote: a quote that comes from an entity is data and does
// not close the attribute value.
void Scanner::ScanEntityAttributeText() {
  while (!AtEnd()) {
    if (*p_ == '<') Fail(p_, "'<' inside an attribute value");
    if (*p_ == '&') {
      ScanReference(true);
    } else {
      SkipChar();
    }
  }
}

// ---- the scan of a document read as it comes ---------------------------------------------

namespace {

// The pieces of a text in UTF-16, UTF-32 or a code page of several bytes a character,
// decoded to UTF-8 as they come, every character kept (U+0000 is one more fault to the
// scan). It counts where the decoded text has got to and keeps its last lines, for a
// text that its encoding cannot hold, which is reported where the decoded text stops.
class DecodingSource : public WfSource {
 public:
  DecodingSource(WfSource* raw, const kelp::TextForm& form, std::string first, bool more)
      : raw_(raw), decoder_(form, true), pending_(std::move(first)), more_(more) {
    pending_.erase(0, std::min(form.markLength, pending_.size()));
  }
  bool Usable() const { return decoder_.Usable(); }

  bool Next(std::string* piece) override {
    while (!done_) {
      if (more_ && pending_.size() < kPiece) {
        std::string next;
        more_ = raw_->Next(&next);
        pending_ += next;
      }
      std::string out(pending_.size() * 3 + kelp::TextDecoder::kMinRoom, '\0');
      size_t used = 0, written = 0;
      kelp::TextDecoder::Step step = decoder_.Decode(pending_.data(), pending_.size(), !more_,
                                                     &out[0], out.size(), &used, &written);
      pending_.erase(0, used);
      out.resize(written);
      if (step != kelp::TextDecoder::kMore) {
        fault_ = step == kelp::TextDecoder::kFault;
        done_ = true;
      } else if (!more_ && used == 0 && written == 0) {
        done_ = true;
      }
      if (!out.empty()) {
        Keep(out);
        piece->swap(out);
        return true;
      }
    }
    return false;
  }

  void Drain() {
    std::string piece;
    while (Next(&piece)) {
    }
  }
  bool fault() const { return fault_; }
  TextPosition end() const { return AdvanceRaw(tail_start_, tail_.data(), tail_.size(), true); }
  const std::string& tail() const { return tail_; }
  TextPosition tail_start() const { return tail_start_; }

 private:
  static const size_t kPiece = 64u << 10;

  void Keep(const std::string& piece) {
    tail_ += piece;
    if (tail_.size() < 4 * kPiece) return;
    size_t drop = tail_.size() - kPiece;
    if (tail_[drop - 1] == '\r' && tail_[drop] == '\n') ++drop;  // a line end is one
    tail_start_ = AdvanceRaw(tail_start_, tail_.data(), drop, true);
    tail_.erase(0, drop);
  }

  WfSource* raw_;
  kelp::TextDecoder decoder_;
  std::string pending_;
  bool more_;
  bool done_ = false, fault_ = false;
  std::string tail_;
  TextPosition tail_start_{1, 1};
};

// The fault `fault` of `scanner` over `buffer`, with the text around it.
void Report(const WfFault& fault, const Scanner& scanner, const std::string& buffer, bool utf8,
            WellFormedError* error) {
  TextPosition at = fault.pos;
  if (fault.at) {
    at = PositionFrom(buffer, static_cast<size_t>(fault.at - buffer.data()), scanner.start(), utf8);
  }
  error->row = at.row;
  error->col = at.col;
  error->message = fault.message;
  // Folded as the load folds line ends; a CR LF is never cut in two at the start.
  error->context = buffer;
  error->context.resize(kelp::NormalizeLineEnds(&error->context[0], error->context.size()));
  error->context_start = scanner.start();
}

}  // namespace

bool CheckWellFormedStream(WfSource* source, WellFormedError* error, WfEncoding encoding) {
  // Enough of the start to tell the form and read the declaration.
  std::string buffer, piece;
  bool more = true;
  while (buffer.size() < (64u << 10) && (more = source->Next(&piece))) buffer += piece;
  kelp::TextForm form =
      kelp::DetectTextForm(buffer.data(), buffer.size(), LibraryEncoding(encoding));
  WfDocumentState state;
  if (form.encoding != KELP_FILE_UTF8) {
    DecodingSource decoded(source, form, buffer, more);
    if (!decoded.Usable()) {
      // A code page iconv does not know: the text is scanned as it is stored.
      while (more && (more = source->Next(&piece))) buffer += piece;
      return CheckWellFormed(buffer, error, encoding);
    }
    state.decoded_from = EncodingFamily(form);
    state.decoded_mark = form.mark;
    std::string text;
    while (text.size() < (64u << 10) && decoded.Next(&piece)) text += piece;
    Scanner scanner(text.data(), text.data() + text.size(), &state);
    scanner.Attach(&decoded, &text);
    bool scanned = true;
    try {
      scanner.ScanDocument();
    } catch (const WfFault& fault) {
      scanned = false;
      Report(fault, scanner, text, state.utf8, error);
    }
    // The whole text is decoded before it is scanned: a fault of its encoding, anywhere,
    // is what is reported.
    decoded.Drain();
    if (decoded.fault()) {
      TextPosition at = decoded.end();
      error->row = at.row;
      error->col = at.col;
      error->message = "the text is not valid " + EncodingFamily(form) + " here";
      error->context = decoded.tail();
      error->context.resize(kelp::NormalizeLineEnds(&error->context[0], error->context.size()));
      error->context_start = decoded.tail_start();
      return false;
    }
    return scanned;
  }
  // Text kept as stored is read as the caller says, whatever its declaration names.
  if (encoding != WfEncoding::kByDeclaration) {
    state.utf8 = encoding == WfEncoding::kUtf8;
    state.encoding_imposed = true;
  }
  Scanner scanner(buffer.data(), buffer.data() + buffer.size(), &state);
  if (more) scanner.Attach(source, &buffer);
  try {
    scanner.ScanDocument();
    return true;
  } catch (const WfFault& fault) {
    Report(fault, scanner, buffer, state.utf8, error);
    return false;
  }
}

}  // namespace kelp_tool
