// The reference for every run is the tree: the reader's documents are cut out of the
// input where its END_DOCUMENT events say, each is parsed on its own as the reader reads
// each document (rows and columns counted from its first byte, its encoding settled by
// its own mark and declaration), and a walk of each tree gives the events the reader
// owes.
// What the tree cannot say (where an end tag stands, whether an element was written
// empty, byte offsets) is checked against the text itself: the markup each offset must
// point at, and the row and column that counting the text up to it gives.
//
// The first run of an input reads it in one chunk and is checked against the trees that
// way; every later run must then give exactly the events of that first run, offsets,
// rows and columns of end tags included.
#include "reader/reader_differential.h"

#include <stdint.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <sstream>
#include <utility>

#include "kelpdll.h"
#include "model/location.h"
#include "model/text_form.h"

namespace kelp_test {

namespace {

struct Attr {
  std::string name;
  std::string value;
  int row = 0;
  int col = 0;
};

// One event, from either side. Fields a side cannot know stay at their "unknown"
// values: offset kNoOffset, row and column 0.
struct Event {
  int type = KelpReader::NONE;
  int depth = 0;
  int document = 0;
  std::string value;  // the name of an element, the text of the others
  bool cdata = false;
  bool empty = false;
  std::string version, encoding, standalone;
  std::vector<Attr> attributes;
  int row = 0;
  int col = 0;
  uint64_t offset = kNoOffset;
  const KelpNode* node = nullptr;  // the tree's node (tree side)
  size_t end = 0;                  // START_ELEMENT: the index of its END_ELEMENT

  static const uint64_t kNoOffset = ~uint64_t(0);
};

struct ErrorState {
  bool error = false;
  int id = 0;
  std::string desc;
  int row = 0;
  int col = 0;

  bool operator==(const ErrorState& o) const {
    return error == o.error && id == o.id && desc == o.desc && row == o.row && col == o.col;
  }
};

const char* TypeName(int type) {
  switch (type) {
    case KelpReader::NONE:
      return "NONE";
    case KelpReader::START_ELEMENT:
      return "START_ELEMENT";
    case KelpReader::END_ELEMENT:
      return "END_ELEMENT";
    case KelpReader::TEXT:
      return "TEXT";
    case KelpReader::COMMENT:
      return "COMMENT";
    case KelpReader::DECLARATION:
      return "DECLARATION";
    case KelpReader::UNKNOWN:
      return "UNKNOWN";
    case KelpReader::END_DOCUMENT:
      return "END_DOCUMENT";
  }
  return "?";
}

std::string Describe(const Event& e) {
  std::ostringstream out;
  out << TypeName(e.type) << " doc " << e.document << " depth " << e.depth;
  if (e.type != KelpReader::END_DOCUMENT && e.type != KelpReader::DECLARATION)
    out << " '" << Printable(e.value) << "'";
  if (e.cdata) out << " cdata";
  if (e.empty) out << " empty";
  if (e.type == KelpReader::DECLARATION)
    out << " (" << e.version << "," << e.encoding << "," << e.standalone << ")";
  if (!e.attributes.empty()) {
    out << " [";
    for (size_t i = 0; i < e.attributes.size(); ++i) {
      const Attr& a = e.attributes[i];
      out << (i ? " " : "") << Printable(a.name, 30) << "='" << Printable(a.value, 30) << "'@"
          << a.row << ":" << a.col;
    }
    out << "]";
  }
  out << " at " << e.row << ":" << e.col;
  if (e.offset != Event::kNoOffset) out << " offset " << e.offset;
  return out.str();
}

std::string Describe(const ErrorState& e) {
  if (!e.error) return "no error";
  std::ostringstream out;
  out << "error " << e.id << " '" << e.desc << "' at " << e.row << ":" << e.col;
  return out.str();
}

// The error a document or a reader holds: both have the same accessors.
template <typename Source>
ErrorState ErrorOf(const Source& source) {
  ErrorState e;
  e.error = source.Error();
  if (e.error) {
    e.id = source.ErrorId();
    e.desc = source.ErrorDesc();
    e.row = source.ErrorRow();
    e.col = source.ErrorCol();
  }
  return e;
}

// ---- the tree side --------------------------------------------------------------------

// Appends the events of `node` and everything below it, at `depth`, without recursing
// per level (the depth limit allows a thousand).
void WalkNode(const KelpNode* top, int depth, int document, std::vector<Event>* out) {
  const KelpNode* node = top;
  std::vector<size_t> open;  // indices of the START events of the elements entered
  for (;;) {
    Event e;
    e.depth = depth;
    e.document = document;
    e.node = node;
    e.row = node->Row();
    e.col = node->Column();
    e.value = node->ValueStr();
    bool enter = false;
    if (const KelpElement* element = node->ToElement()) {
      e.type = KelpReader::START_ELEMENT;
      for (const KelpAttribute* a = element->FirstAttribute(); a; a = a->Next())
        e.attributes.push_back(Attr{a->Name(), a->ValueStr(), a->Row(), a->Column()});
      enter = true;
    } else if (const KelpText* text = node->ToText()) {
      e.type = KelpReader::TEXT;
      e.cdata = text->CDATA();
    } else if (node->ToComment()) {
      e.type = KelpReader::COMMENT;
    } else if (const KelpDeclaration* decl = node->ToDeclaration()) {
      e.type = KelpReader::DECLARATION;
      e.value.clear();
      e.version = decl->Version();
      e.encoding = decl->Encoding();
      e.standalone = decl->Standalone();
    } else {
      e.type = KelpReader::UNKNOWN;
    }
    out->push_back(std::move(e));
    if (enter && node->FirstChild()) {
      open.push_back(out->size() - 1);
      node = node->FirstChild();
      ++depth;
      continue;
    }
    if (enter) {
      Event end;
      end.type = KelpReader::END_ELEMENT;
      end.depth = depth;
      end.document = document;
      end.value = node->ValueStr();
      end.node = node;
      (*out)[out->size() - 1].end = out->size();
      out->push_back(std::move(end));
    }
    // Up until a node with a next sibling, closing the elements left.
    while (node != top && !node->NextSibling()) {
      node = node->Parent();
      --depth;
      Event end;
      end.type = KelpReader::END_ELEMENT;
      end.depth = depth;
      end.document = document;
      end.value = node->ValueStr();
      end.node = node;
      (*out)[open.back()].end = out->size();
      open.pop_back();
      out->push_back(std::move(end));
    }
    if (node == top) return;
    node = node->NextSibling();
  }
}

// The events of a document's tree: its top-level nodes, the end of the document right
// after the first element. A document without one ends the input: it ends there, unless
// it failed.
void WalkDocument(const KelpDocument& doc, int document, std::vector<Event>* out) {
  bool ended = false;
  for (const KelpNode* node = doc.FirstChild(); node; node = node->NextSibling()) {
    WalkNode(node, 1, document, out);
    if (node->ToElement() && !ended) {
      Event end;
      end.type = KelpReader::END_DOCUMENT;
      end.document = document;
      end.node = node;  // the root it follows
      out->push_back(std::move(end));
      ended = true;
    }
  }
  if (!ended && doc.FirstChild() && !doc.Error()) {
    Event end;
    end.type = KelpReader::END_DOCUMENT;
    end.document = document;
    out->push_back(std::move(end));
  }
}

// ---- the text ---------------------------------------------------------------------------

// Whether `a` begins with `b`, ASCII case folded.
bool BeginsIgnoringCase(const std::string& a, const char* b) {
  const size_t n = strlen(b);
  if (a.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// Whether a parse reads UTF-8 after its first declaration names `name` while the
// encoding was unknown: an empty name, or one that begins with UTF-8 or UTF8.
bool NamesUtf8(const std::string& name) {
  return name.empty() || BeginsIgnoringCase(name, "UTF-8") || BeginsIgnoringCase(name, "UTF8");
}

// The text as a load parses it: decoded to UTF-8 where a load decodes, its line ends
// folded, ending at the first NUL. `fault` tells that decoding stopped at a fault of the
// encoding, after the text kept.
std::string LoadedText(const std::string& input, bool* decoded, bool* fault) {
  *decoded = false;
  *fault = false;
  kelp::TextForm form = kelp::DetectTextForm(input.data(), input.size(), KELP_ENCODING_UNKNOWN);
  std::string text;
  if (form.encoding == KELP_FILE_UTF8) {
    text = input;
  } else {
    kelp::DecodeResult result = kelp::DecodeToUtf8(input.data() + form.markLength,
                                                   input.size() - form.markLength, form, &text);
    if (result == kelp::kDecodeNoCodec) {
      text = input;
    } else {
      *decoded = true;
      *fault = result == kelp::kDecodeFault;
    }
  }
  // Folded as the load folds: CR LF and CR to LF, the text ending at a NUL.
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  std::string folded;
  folded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      folded += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      folded += text[i];
    }
  }
  return folded;
}

// `bytes` as a gzip file holds them.
std::string Gzip(const std::string& bytes) {
  z_stream z;
  memset(&z, 0, sizeof z);
  std::string out;
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
  out.resize(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Counts rows and columns along the text as the parser does, forward only, from the
// start of a document.
class Counter {
 public:
  Counter(const std::string& text, int tabSize, uint64_t start = 0)
      : text_(text), tab_(tabSize), at_(text.c_str() + start) {}
  // The 1-based row and column at `offset`, counted in UTF-8 mode or byte by byte.
  void At(uint64_t offset, bool utf8, int* row, int* col) {
    const char* target = text_.c_str() + std::min<uint64_t>(offset, text_.size());
    if (target > at_) {
      const char* next = kelp::WalkPositions(at_, target, tab_, utf8, &row_, &col_);
      at_ = next ? next : target;
    }
    *row = static_cast<int>(row_ + 1);
    *col = static_cast<int>(col_ + 1);
  }
  // Goes on counting from `offset`, taken to be at the 1-based `row` and `col`.
  void Resume(uint64_t offset, int row, int col) {
    at_ = text_.c_str() + std::min<uint64_t>(offset, text_.size());
    row_ = row - 1;
    col_ = col - 1;
  }

 private:
  const std::string& text_;
  int tab_;
  const char* at_;
  int64_t row_ = 0;
  int64_t col_ = 0;
};

bool TextAt(const std::string& text, uint64_t offset, const std::string& what) {
  return offset <= text.size() && text.compare(offset, what.size(), what) == 0;
}

}  // namespace

std::string Printable(const std::string& bytes, size_t limit) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (out.size() >= limit) {
      out += "...";
      break;
    }
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::vector<size_t> FullChunkSizes(size_t size) {
  std::vector<size_t> sizes;
  if (size == 0) return {1};
  if (size < 4096) {
    for (size_t c = 1; c <= size; ++c) sizes.push_back(c);
    return sizes;
  }
  for (size_t c = 1; c <= 64; ++c) sizes.push_back(c);
  for (size_t c = 128; c < size; c *= 2) sizes.push_back(c);
  sizes.push_back(size);
  return sizes;
}

std::vector<size_t> SomeChunkSizes(size_t size) {
  static const size_t kSizes[] = {1,  2,  3,  4,  5,  7,  8,   9,   13,
                                  16, 17, 31, 32, 33, 64, 255, 256, 4096};
  std::vector<size_t> sizes;
  for (size_t c : kSizes)
    if (c < size) sizes.push_back(c);
  sizes.push_back(std::max<size_t>(size, 1));
  return sizes;
}

// ---- the comparison ---------------------------------------------------------------------

struct ReaderDifferential::State {
  std::string input;
  bool keep;
  int tab;

  bool prepared = false;
  std::string setupFault;  // a difference found by the first run: every check reports it

  std::string text;      // what the reader reads, as a load parses it
  std::string gzipped;   // the input compressed, made for the first run that reads it
  bool decoded = false;  // from UTF-16, UTF-32 or a code page of several bytes
  bool decodeFault = false;
  ErrorState faultError;  // the error a load gives for that fault

  std::vector<Event> expected;
  std::vector<std::unique_ptr<KelpDocument>> trees;
  std::vector<uint64_t> starts;  // where each document's text begins
  ErrorState expectedError;
  // Where the first run stopped and why: every run must stop there.
  size_t referenceStop = 0;
  ErrorState referenceError;
  // With an error: the reader may stop after any of the events from here on; the
  // events after a stop hold at most the node whose failure stopped it, and ends.
  size_t earliestStop = 0;
  size_t documents = 0;

  void Prepare();
  bool Open(KelpReader* reader, size_t chunk) const;
  std::string CheckAgainstTrees(const std::vector<Event>& got, const ErrorState& error);
  std::string CheckRun(const ReaderRun& run);
  static const size_t kNotTaken = ~size_t(0);
  std::string CheckStop(const KelpReader& reader, size_t at, size_t taken,
                        const std::string& where) const;
  std::string Mismatch(const std::string& where, size_t index, const std::string& expected,
                       const std::string& got) const;
};

namespace {

// The reader's current event, in full.
Event Current(const KelpReader& reader) {
  Event e;
  e.type = reader.Event();
  e.depth = reader.Depth();
  e.document = reader.DocumentIndex();
  e.row = reader.Row();
  e.col = reader.Column();
  e.offset = reader.Offset();
  switch (e.type) {
    case KelpReader::START_ELEMENT:
      e.empty = reader.IsEmptyElement();
      for (int i = 0; i < reader.AttributeCount(); ++i) {
        const KelpAttribute* a = reader.AttributeAt(i);
        if (!a) break;
        e.attributes.push_back(Attr{a->Name(), a->ValueStr(), a->Row(), a->Column()});
      }
      e.value = reader.NameStr();
      break;
    case KelpReader::END_ELEMENT:
      e.empty = reader.IsEmptyElement();
      e.value = reader.NameStr();
      break;
    case KelpReader::TEXT:
      e.cdata = reader.IsCDATA();
      e.value = reader.ValueStr();
      break;
    case KelpReader::DECLARATION:
      e.version = reader.Version();
      e.encoding = reader.Encoding();
      e.standalone = reader.Standalone();
      break;
    default:
      e.value = reader.ValueStr();
      break;
  }
  return e;
}

// Whether the reader's current event is `e` in every field the tree side knows, and,
// with `exact`, in offset, position and form too.
bool Same(const KelpReader& reader, const Event& e, bool exact) {
  if (reader.Event() != e.type || reader.Depth() != e.depth || reader.DocumentIndex() != e.document)
    return false;
  if (e.row && (reader.Row() != e.row || reader.Column() != e.col)) return false;
  if (exact && reader.Offset() != e.offset) return false;
  switch (e.type) {
    case KelpReader::START_ELEMENT: {
      if (reader.NameStr() != e.value || strcmp(reader.Value(), reader.Name()) != 0) return false;
      if (exact && reader.IsEmptyElement() != e.empty) return false;
      if (reader.AttributeCount() != static_cast<int>(e.attributes.size())) return false;
      for (size_t i = 0; i < e.attributes.size(); ++i) {
        const KelpAttribute* a = reader.AttributeAt(static_cast<int>(i));
        const Attr& b = e.attributes[i];
        if (!a || b.name != a->Name() || b.value != a->ValueStr() || b.row != a->Row() ||
            b.col != a->Column())
          return false;
      }
      return true;
    }
    case KelpReader::END_ELEMENT:
      return reader.NameStr() == e.value && (!exact || reader.IsEmptyElement() == e.empty);
    case KelpReader::TEXT:
      return reader.IsCDATA() == e.cdata && reader.ValueStr() == e.value;
    case KelpReader::DECLARATION:
      return e.version == reader.Version() && e.encoding == reader.Encoding() &&
             e.standalone == reader.Standalone();
    case KelpReader::COMMENT:
    case KelpReader::UNKNOWN:
      return reader.ValueStr() == e.value;
    default:
      return true;
  }
}

// The tree side's view of a reader event: no offset, no form, no position of ends.
Event AsTreeSees(Event e) {
  e.offset = Event::kNoOffset;
  e.empty = false;
  if (e.type == KelpReader::END_ELEMENT || e.type == KelpReader::END_DOCUMENT) e.row = e.col = 0;
  return e;
}

bool SameAsTree(const Event& got, const Event& want) {
  if (got.type != want.type || got.depth != want.depth || got.document != want.document ||
      got.value != want.value || got.cdata != want.cdata)
    return false;
  if (want.row && (got.row != want.row || got.col != want.col)) return false;
  if (got.version != want.version || got.encoding != want.encoding ||
      got.standalone != want.standalone)
    return false;
  if (got.attributes.size() != want.attributes.size()) return false;
  for (size_t i = 0; i < got.attributes.size(); ++i) {
    const Attr& a = got.attributes[i];
    const Attr& b = want.attributes[i];
    if (a.name != b.name || a.value != b.value || a.row != b.row || a.col != b.col) return false;
  }
  return true;
}

// The attribute lookups and typed queries of the reader's start tag, against those of
// the tree's element: "" when every one agrees, else the first that does not.
std::string CompareQueries(const KelpReader& reader, const KelpElement& element) {
  for (const KelpAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
    const char* name = a->Name();
    const std::string what = std::string(" of '") + Printable(name) + "'";
    const KelpAttribute* found = reader.FindAttribute(name);
    const KelpAttribute* want = element.FirstAttribute();
    while (strcmp(want->Name(), name) != 0) want = want->Next();
    if (!found || found->ValueStr() != want->ValueStr() || found->Row() != want->Row() ||
        found->Column() != want->Column())
      return "FindAttribute" + what;
    const char* value = reader.Attribute(name);
    if (!value || strcmp(value, element.Attribute(name)) != 0) return "Attribute" + what;
    int i = 7, j = 7;
    if (reader.QueryIntAttribute(name, &i) != element.QueryIntAttribute(name, &j) || i != j)
      return "QueryIntAttribute" + what;
    unsigned u = 7, v = 7;
    if (reader.QueryUnsignedAttribute(name, &u) != element.QueryUnsignedAttribute(name, &v) ||
        u != v)
      return "QueryUnsignedAttribute" + what;
    int64_t k = 7, l = 7;
    if (reader.QueryInt64Attribute(name, &k) != element.QueryInt64Attribute(name, &l) || k != l)
      return "QueryInt64Attribute" + what;
    bool b = false, c = false;
    if (reader.QueryBoolAttribute(name, &b) != element.QueryBoolAttribute(name, &c) || b != c)
      return "QueryBoolAttribute" + what;
    double x = 7, y = 7;
    if (reader.QueryDoubleAttribute(name, &x) != element.QueryDoubleAttribute(name, &y) ||
        memcmp(&x, &y, sizeof x) != 0)
      return "QueryDoubleAttribute" + what;
    if (reader.IntAttribute(name, -3) != element.IntAttribute(name, -3))
      return "IntAttribute" + what;
    if (reader.BoolAttribute(name, true) != element.BoolAttribute(name, true))
      return "BoolAttribute" + what;
  }
  if (reader.FindAttribute("no such attribute") || reader.Attribute("no such attribute"))
    return "FindAttribute of a name the element does not have";
  return "";
}

}  // namespace

std::string ReaderDifferential::State::Mismatch(const std::string& where, size_t index,
                                                const std::string& want,
                                                const std::string& got) const {
  std::ostringstream out;
  out << where << ", event " << index << ":\n    tree:   " << want << "\n    reader: " << got;
  return out.str();
}

bool ReaderDifferential::State::Open(KelpReader* reader, size_t chunk) const {
  reader->SetKeepWhiteSpace(keep);
  reader->SetTabSize(tab);
  reader->SetChunkSize(chunk);
  return reader->OpenMemory(input.data(), input.size());
}

void ReaderDifferential::State::Prepare() {
  prepared = true;
  text = LoadedText(input, &decoded, &decodeFault);
  if (decodeFault) {
    faultError.error = true;
    faultError.id = KELP_ERROR_ENCODING;
    faultError.desc = "Error in character encoding.";
  }

  // The first run, in one chunk: where its documents end.
  const std::string where = "chunk " + std::to_string(input.size()) + " (whole input), read";
  KelpReader reader;
  if (!Open(&reader, std::max<size_t>(input.size(), 1))) {
    setupFault = where + ": OpenMemory failed: " + Describe(ErrorOf(reader));
    return;
  }
  std::vector<Event> got;
  while (reader.Read()) {
    got.push_back(Current(reader));
    if (got.size() > 4 * text.size() + 16) {
      setupFault = where + ": more events than the text can hold";
      return;
    }
  }
  const ErrorState error = ErrorOf(reader);
  if (reader.Read()) {
    setupFault = where + ": Read() went on after it returned false";
    return;
  }
  if (!(ErrorOf(reader) == error)) {
    setupFault = where + ": the error changed after the end: " + Describe(ErrorOf(reader));
    return;
  }
  referenceStop = got.size();
  referenceError = error;
  setupFault = CheckAgainstTrees(got, error);
  if (!setupFault.empty()) setupFault = where + ": " + setupFault;
}

// Cuts the text where `got` says documents end, parses each piece, and compares.
std::string ReaderDifferential::State::CheckAgainstTrees(const std::vector<Event>& got,
                                                         const ErrorState& error) {
  // The pieces: a document ends at its END_DOCUMENT's offset; the last piece runs to
  // the end of the text.
  std::vector<uint64_t> ends;
  uint64_t last = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    const Event& e = got[i];
    if (e.offset < last || e.offset > text.size())
      return "event " + std::to_string(i) + " offset out of order or past the text (" +
             std::to_string(text.size()) + " bytes): " + Describe(e);
    last = e.offset;
    if (e.type == KelpReader::END_DOCUMENT) ends.push_back(e.offset);
  }
  documents = ends.size();

  // Each piece parsed on its own, as the reader reads each document: rows and columns
  // counted from its first byte, its encoding settled by its mark and declaration.
  // Decoded text is UTF-8 whatever it declares.
  const KelpEncoding given = decoded ? KELP_ENCODING_UTF8 : KELP_ENCODING_UNKNOWN;
  uint64_t start = 0;
  for (size_t piece = 0; piece <= ends.size(); ++piece) {
    const uint64_t end = piece < ends.size() ? ends[piece] : text.size();
    const std::string bytes = text.substr(start, end - start);
    std::unique_ptr<KelpDocument> doc(new KelpDocument());
    doc->SetKeepWhiteSpace(keep);
    doc->SetTabSize(tab);
    doc->Parse(bytes.c_str(), nullptr, given);
    const size_t first = expected.size();
    WalkDocument(*doc, static_cast<int>(piece), &expected);
    ErrorState pieceError = ErrorOf(*doc);
    if (piece == ends.size()) {
      // After the last document: blank text is no document at all. The parser's white
      // space is the space and every byte from tab to carriage return.
      const bool blank = bytes.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
      if (blank && piece > 0 && pieceError.id == KELP_ERROR_DOCUMENT_EMPTY) {
        pieceError = ErrorState();
        expected.resize(first);
      }
      expectedError = pieceError;
      if (decodeFault) {
        Counter counter(text, tab, start);
        counter.At(text.size(), true, &faultError.row, &faultError.col);
      }
    } else if (pieceError.error) {
      return "document " + std::to_string(piece) + " ended (END_DOCUMENT at offset " +
             std::to_string(end) + ") but its text parses with " + Describe(pieceError) + ": '" +
             Printable(bytes, 200) + "'";
    }
    trees.push_back(std::move(doc));
    starts.push_back(start);
    start = end;
  }

  // The error, and where the reader may have stopped.
  if (expectedError.error) {
    earliestStop = expected.size();
    int opened = 0;
    for (size_t i = expected.size(); i-- > 0;) {
      const int type = expected[i].type;
      if (type == KelpReader::END_ELEMENT || type == KelpReader::END_DOCUMENT) continue;
      if (++opened == 2) break;
      earliestStop = i;
    }
    // The events of documents that ended are owed in full.
    size_t owed = 0;
    for (size_t i = 0; i < expected.size(); ++i)
      if (expected[i].document < static_cast<int>(documents)) owed = i + 1;
    earliestStop = std::max(earliestStop, owed);
  }

  // The events, as the tree sees them.
  const size_t n = std::min(got.size(), expected.size());
  for (size_t i = 0; i < n; ++i) {
    if (!SameAsTree(AsTreeSees(got[i]), expected[i]))
      return Mismatch("", i, Describe(expected[i]), Describe(got[i])).substr(2);
  }
  const bool acceptFault = decodeFault && error == faultError;
  if (got.size() > expected.size())
    return Mismatch("", n, "(no more events)", Describe(got[n])).substr(2);
  if (!error.error && !expectedError.error && got.size() < expected.size())
    return Mismatch("", n, Describe(expected[n]), "(no more events)").substr(2);
  if (!(error == expectedError) && !acceptFault)
    return "the reader ends with " + Describe(error) + " after " + std::to_string(got.size()) +
           " events, the tree with " + Describe(expectedError) +
           (decodeFault ? " (or " + Describe(faultError) + ")" : "");
  if (error.error && !acceptFault && got.size() < earliestStop)
    return "the reader stopped with its error after " + std::to_string(got.size()) +
           " events, but the tree holds more before it: next " + Describe(expected[got.size()]);
  if (acceptFault && !error.error) return "no error at a fault of the encoding";

  // What only the text can tell: offsets, rows and columns of ends, empty elements.
  std::unique_ptr<Counter> at;
  KelpEncoding reading = given;
  bool settling = false;  // the event before settled the encoding
  int document = -1;
  std::vector<size_t> open;
  for (size_t i = 0; i < got.size(); ++i) {
    const Event& e = got[i];
    Event& want = expected[i];
    if (e.document != document) {
      // Counted afresh from each document's first byte, in its own encoding.
      document = e.document;
      const uint64_t from = starts[static_cast<size_t>(document)];
      at.reset(new Counter(text, tab, from));
      settling = false;
      reading = decoded || TextAt(text, from, "\xEF\xBB\xBF") ? KELP_ENCODING_UTF8 : given;
    }
    bool markup = true;
    switch (e.type) {
      case KelpReader::START_ELEMENT:
        // The name is not always spelled out there: a name keeps no U+FFFE or U+FFFF.
        markup = TextAt(text, e.offset, "<") && !TextAt(text, e.offset, "</") &&
                 !TextAt(text, e.offset, "<!") && !TextAt(text, e.offset, "<?");
        if (e.empty && want.node && want.node->FirstChild()) markup = false;
        open.push_back(i);
        break;
      case KelpReader::END_ELEMENT: {
        const bool empty = !open.empty() && got[open.back()].empty;
        markup = TextAt(text, e.offset, empty ? "/>" : "</") && e.empty == empty;
        if (!open.empty()) open.pop_back();
        break;
      }
      case KelpReader::TEXT:
        markup = e.cdata ? TextAt(text, e.offset, "<![CDATA[")
                         : e.offset < text.size() && text[e.offset] != '<';
        break;
      case KelpReader::COMMENT:
        markup = TextAt(text, e.offset, "<!--");
        break;
      case KelpReader::DECLARATION:
        markup =
            TextAt(text, e.offset, "<?") && BeginsIgnoringCase(text.substr(e.offset + 2, 3), "xml");
        break;
      case KelpReader::UNKNOWN:
        markup = TextAt(text, e.offset, "<");
        break;
      case KelpReader::END_DOCUMENT:
        // Right after the root, or at the end of the input for a document without one.
        markup = want.node ? e.offset > 0 && text[e.offset - 1] == '>' : e.offset == text.size();
        break;
    }
    if (!markup)
      return "event " + std::to_string(i) + " at offset " + std::to_string(e.offset) +
             ", where the text holds '" + Printable(text.substr(e.offset, 20)) +
             "': " + Describe(e);
    int row = 0, col = 0;
    at->At(e.offset, reading == KELP_ENCODING_UTF8, &row, &col);
    // The parse counts a declaration's bytes up to its last pseudo-attribute before the
    // declaration settles the encoding, the rest after: the count is not checked across
    // the declaration that settles it (the tree has checked what follows it).
    if ((row != e.row || col != e.col) && !settling)
      return "event " + std::to_string(i) + ": its offset " + std::to_string(e.offset) + " is at " +
             std::to_string(row) + ":" + std::to_string(col) + ", not at " + std::to_string(e.row) +
             ":" + std::to_string(e.col) + ": " + Describe(e);
    // Counted on from each event the tree placed, so that a difference shows where it is.
    if (e.type != KelpReader::END_ELEMENT && e.type != KelpReader::END_DOCUMENT)
      at->Resume(e.offset, e.row, e.col);
    settling = false;
    // Only a top-level declaration settles the encoding; one inside an element does not.
    if (reading == KELP_ENCODING_UNKNOWN && e.type == KelpReader::DECLARATION && e.depth == 1) {
      reading = NamesUtf8(e.encoding) ? KELP_ENCODING_UTF8 : KELP_ENCODING_LEGACY;
      settling = reading == KELP_ENCODING_UTF8;
    }
    // From here on the first run is the reference for everything.
    want.offset = e.offset;
    want.empty = e.empty;
    want.row = e.row;
    want.col = e.col;
  }
  return "";
}

// Every run ends where the first run ended, with its error. A run that took the element
// around that end with ReadElement or Skip (the START_ELEMENT at `taken`) ends inside it.
std::string ReaderDifferential::State::CheckStop(const KelpReader& reader, size_t at, size_t taken,
                                                 const std::string& where) const {
  const ErrorState error = ErrorOf(reader);
  const bool inside = taken != kNotTaken && taken < referenceStop && referenceStop <= at;
  if ((at == referenceStop || inside) && error == referenceError) return "";
  if (at < expected.size() && at < referenceStop)
    return Mismatch(where, at, Describe(expected[at]), "(ends with " + Describe(error) + ")");
  return where + ": ends after " + std::to_string(at) + " events with " + Describe(error) +
         "; the first run ended after " + std::to_string(referenceStop) + " with " +
         Describe(referenceError);
}

std::string ReaderDifferential::State::CheckRun(const ReaderRun& run) {
  std::string where = "chunk " + std::to_string(run.chunk);
  if (run.action == kReadElement) where += ", ReadElement at depth " + std::to_string(run.depth);
  if (run.action == kSkip) where += ", Skip at depth " + std::to_string(run.depth);
  KelpReader reader;
  std::istringstream compressed;
  if (run.gzip) {
    where += ", from gzip";
    if (gzipped.empty()) gzipped = Gzip(input);
    compressed.str(gzipped);
    reader.SetKeepWhiteSpace(keep);
    reader.SetTabSize(tab);
    reader.SetChunkSize(run.chunk);
    if (!reader.Open(compressed)) return where + ": Open failed: " + Describe(ErrorOf(reader));
  } else if (!Open(&reader, run.chunk)) {
    return where + ": OpenMemory failed";
  }
  size_t i = 0;
  while (reader.Read()) {
    if (i >= referenceStop)
      return Mismatch(where, i, "(no more events)", Describe(Current(reader)));
    const Event& want = expected[i];
    if (!Same(reader, want, true))
      return Mismatch(where, i, Describe(want), Describe(Current(reader)));
    if (run.chunk == 1 && run.action == kRead && want.type == KelpReader::START_ELEMENT) {
      const std::string query = CompareQueries(reader, *want.node->ToElement());
      if (!query.empty())
        return Mismatch(where, i, Describe(want), "(" + query + " differs from the element's)");
    }
    if (run.action != kRead && want.type == KelpReader::START_ELEMENT && want.depth == run.depth) {
      if (run.action == kReadElement) {
        std::unique_ptr<KelpElement> element(reader.ReadElement());
        if (!element) {
          if (!reader.Error()) return where + ": ReadElement gave null without an error";
          return CheckStop(reader, want.end, i, where);
        }
        if (want.end >= referenceStop)
          return where + ": ReadElement gave the element of " + Describe(want) +
                 " where the first run stopped with " + Describe(referenceError);
        std::vector<Event> tree;
        WalkNode(element.get(), run.depth, want.document, &tree);
        const size_t n = want.end - i + 1;
        for (size_t k = 0; k < std::max(n, tree.size()); ++k) {
          if (k >= n || k >= tree.size() || !SameAsTree(tree[k], AsTreeSees(expected[i + k])))
            return Mismatch(where + ", the element ReadElement gave", i + k,
                            k < n ? Describe(AsTreeSees(expected[i + k])) : "(no more nodes)",
                            k < tree.size() ? Describe(tree[k]) : "(no more nodes)");
        }
      } else if (!reader.Skip()) {
        if (!reader.Error()) return where + ": Skip failed without an error";
        return CheckStop(reader, want.end, i, where);
      } else if (want.end >= referenceStop) {
        return where + ": Skip went past " + Describe(want) + " where the first run stopped with " +
               Describe(referenceError);
      }
      i = want.end;
      if (!Same(reader, expected[i], true))
        return Mismatch(where + ", the event after it", i, Describe(expected[i]),
                        Describe(Current(reader)));
    }
    ++i;
  }
  std::string stop = CheckStop(reader, i, kNotTaken, where);
  if (!stop.empty()) return stop;
  if (reader.Read()) return where + ": Read() went on after it returned false";
  return "";
}

ReaderDifferential::ReaderDifferential(std::string input, bool keepWhiteSpace, int tabSize)
    : state_(new State) {
  state_->input = std::move(input);
  state_->keep = keepWhiteSpace;
  state_->tab = tabSize;
}

ReaderDifferential::~ReaderDifferential() = default;

std::string ReaderDifferential::Check(const ReaderRun& run) {
  if (!state_->prepared) state_->Prepare();
  if (!state_->setupFault.empty()) return state_->setupFault;
  return state_->CheckRun(run);
}

size_t ReaderDifferential::Documents() const { return state_->documents; }

bool ReaderDifferential::EndsInError() const { return state_->expectedError.error; }

}  // namespace kelp_test
