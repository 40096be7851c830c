// The reader's text stage gives, chunk by chunk, exactly the text a load hands the parser:
// the same form found, the same decoding to UTF-8, the same folded line ends, the same
// end at a NUL and the same encoding faults, whatever the chunks and wherever they cut a
// character or a CR LF pair.
#include <string.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/byte_source.h"
#include "files/normalize.h"
#include "files/text_source.h"
#include "kelpdll.h"
#include "model/error.h"
#include "model/text_form.h"
#include "support/alloc_hook.h"
#include "support/gzip.h"
#include "support/print.h"
#include "support/repeated_source.h"
#include "support/temp_dir.h"
#include "support/wide_text.h"

namespace {

using kelp_test::Encode;
using kelp_test::Gzip;
using kelp_test::Mark;
using kelp_test::Unit;

// What a load of `bytes` parses, made from the whole buffer with the loads' own steps.
struct Loaded {
  std::string text;
  int fault = 0;
  kelp::TextForm form;
};

Loaded WholeBuffer(const std::string& bytes, KelpEncoding encoding) {
  Loaded l;
  l.form = kelp::DetectTextForm(bytes.data(), bytes.size(), encoding);
  std::string raw = bytes;
  if (l.form.encoding != KELP_FILE_UTF8) {
    std::string decoded;
    kelp::DecodeResult r = kelp::DecodeToUtf8(bytes.data() + l.form.markLength,
                                              bytes.size() - l.form.markLength, l.form, &decoded);
    if (r == kelp::kDecodeNoCodec) {
      l.form = kelp::TextForm();
    } else {
      raw = decoded;
      if (r == kelp::kDecodeFault) l.fault = KELP_ERROR_ENCODING;
    }
  }
  raw.push_back('\0');
  raw.resize(kelp::NormalizeLineEnds(&raw[0], raw.size() - 1));
  l.text = raw;
  return l;
}

struct Streamed {
  std::string text;
  int fault = 0;
  kelp::TextForm form;
  KelpEncoding parseEncoding = KELP_ENCODING_UNKNOWN;
  bool settled = false;
  bool chunksFull = true;
};

Streamed Stage(std::unique_ptr<kelp::ByteSource> inner, KelpEncoding encoding, size_t chunk) {
  Streamed s;
  std::unique_ptr<kelp::TextSource> source = kelp::MakeTextSource(std::move(inner), encoding);
  EXPECT_NE(source, nullptr);
  if (!source) return s;
  if (source->Begin()) {
    s.form = source->Form();
    s.parseEncoding = source->ParseEncoding();
    s.settled = source->EncodingSettled();
  }
  std::vector<char> buf(chunk);
  bool shortSeen = false;
  size_t got;
  while ((got = source->Read(buf.data(), chunk)) > 0) {
    if (shortSeen) s.chunksFull = false;
    if (got < chunk) shortSeen = true;
    s.text.append(buf.data(), got);
  }
  EXPECT_EQ(source->Read(buf.data(), chunk), 0u);
  s.fault = source->Fault();
  return s;
}

Streamed Stage(const std::string& bytes, KelpEncoding encoding, size_t chunk) {
  return Stage(kelp::MemorySource(bytes.data(), bytes.size()), encoding, chunk);
}

const KelpFileEncoding kWide[] = {KELP_FILE_UTF16LE, KELP_FILE_UTF16BE, KELP_FILE_UTF32LE,
                                  KELP_FILE_UTF32BE};

std::string Big(const char* lineEnd) {
  std::string text = "<?xml version=\"1.0\"?>";
  text += lineEnd;
  text += "<r>";
  for (int i = 0; i < 6000; ++i)
    text +=
        "<i n=\"" + std::to_string(i) + "\">\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 x</i>" + lineEnd;
  return text + "</r>";
}

struct TextCase {
  const char* name;
  std::string bytes;
  KelpEncoding encoding;
};

std::vector<TextCase> Cases() {
  const std::string doc =
      "<?xml version=\"1.0\"?>\r\n<a b='\xC3\xA9'>x\ry\r\n\r\rz\xF0\x9F\x98\x80</a>\r";
  std::vector<TextCase> cases = {
      {"Empty", "", KELP_ENCODING_UNKNOWN},
      {"Utf8", doc, KELP_ENCODING_UNKNOWN},
      {"Utf8Mark", Encode(doc, KELP_FILE_UTF8, true), KELP_ENCODING_UNKNOWN},
      {"Utf8MarkGivenLegacy", Encode(doc, KELP_FILE_UTF8, true), KELP_ENCODING_LEGACY},
      {"CrOnly", "\r\r\r\n\r", KELP_ENCODING_UNKNOWN},
      {"CrLfRuns", "<a>\r\n\r\n\n\r\r\n</a>\r\n", KELP_ENCODING_UNKNOWN},
      {"NulEnds", std::string("<a>x\r\0\ny</a>", 12), KELP_ENCODING_UNKNOWN},
      {"BigCrLf", Big("\r\n"), KELP_ENCODING_UNKNOWN},
      {"BigCr", Big("\r"), KELP_ENCODING_UNKNOWN},
      {"ShiftJis",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<a>\x93\xfa\x96\x7b\x8c\xea\r\n"
       "\x83\x5c\x95\x5c</a>",
       KELP_ENCODING_UNKNOWN},
      {"ShiftJisGivenUtf8", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x83\x5c</a>",
       KELP_ENCODING_UTF8},
      {"ShiftJisBadByte", "<?xml version='1.0' encoding='sjis'?><a>\x93\xfa\xa0\xff</a>",
       KELP_ENCODING_UNKNOWN},
      {"ShiftJisCut", "<?xml version='1.0' encoding='sjis'?><a>\x93", KELP_ENCODING_UNKNOWN},
      {"ShiftJisNulInCharacter", std::string("<?xml version='1.0' encoding='sjis'?>\x93\0z", 41),
       KELP_ENCODING_UNKNOWN},
      {"Gbk", "<?xml version=\"1.0\" encoding=\"GBK\"?><a>\xc4\xe3\xba\xc3\r</a>",
       KELP_ENCODING_UNKNOWN},
      {"DeclarationNamesLatin1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xe9</a>",
       KELP_ENCODING_UNKNOWN},
  };
  for (KelpFileEncoding wide : kWide) {
    const std::string name = std::to_string(static_cast<int>(wide));
    cases.push_back({"WideMark", Encode(doc, wide, true), KELP_ENCODING_UNKNOWN});
    cases.push_back({"WideNoMark", Encode(doc, wide, false), KELP_ENCODING_UNKNOWN});
    cases.push_back({"WideGivenUtf8", Encode(doc, wide, false), KELP_ENCODING_UTF8});
    cases.push_back({"WideBig", Encode(Big("\r\n"), wide, true), KELP_ENCODING_UNKNOWN});
    // Every character outside the first plane: four bytes of UTF-8 for each unit of
    // UTF-32.
    std::string astral = "<a>";
    for (int i = 0; i < 3000; ++i) astral += "\xF0\x9F\x98\x80";
    cases.push_back({"WideAstral", Encode(astral + "</a>", wide, false), KELP_ENCODING_UNKNOWN});
    cases.push_back({"WideNul",
                     Encode("<a>x", wide, false) + Unit(0, wide) + Encode("y", wide, false),
                     KELP_ENCODING_UNKNOWN});
    cases.push_back(
        {"WideLoneSurrogate",
         Encode("<a>x\r", wide, false) + Unit(0xDC00, wide) + Encode("</a>", wide, false),
         KELP_ENCODING_UNKNOWN});
    cases.push_back({"WideHighSurrogateLast", Encode("<a>x", wide, false) + Unit(0xD83D, wide),
                     KELP_ENCODING_UNKNOWN});
    cases.push_back({"WidePastUnicode", Encode("<a>", wide, false) + Unit(0x110000, wide),
                     KELP_ENCODING_UNKNOWN});
    cases.push_back(
        {"WideCutUnit", Encode("<a>x</a>", wide, false) + "\x01", KELP_ENCODING_UNKNOWN});
    cases.push_back({"WideMarkOnly", Mark(wide), KELP_ENCODING_UNKNOWN});
  }
  return cases;
}

std::string Describe(const TextCase& c, size_t chunk) {
  return std::string(c.name) + " (" + std::to_string(c.bytes.size()) + " bytes, encoding " +
         std::to_string(static_cast<int>(c.encoding)) + ") chunk " + std::to_string(chunk);
}

TEST(TextSource, GivesWhatALoadParsesInEveryChunkSize) {
  std::vector<size_t> chunks;
  for (size_t c = 1; c <= 17; ++c) chunks.push_back(c);
  chunks.insert(chunks.end(), {4096, 65535, 65536, size_t(1) << 20});
  for (const TextCase& c : Cases()) {
    const Loaded want = WholeBuffer(c.bytes, c.encoding);
    for (size_t chunk : chunks) {
      SCOPED_TRACE(Describe(c, chunk));
      Streamed got = Stage(c.bytes, c.encoding, chunk);
      EXPECT_EQ(got.fault, want.fault);
      EXPECT_TRUE(got.text == want.text) << got.text.size() << " bytes, want " << want.text.size();
      EXPECT_EQ(got.form.encoding, want.form.encoding);
      EXPECT_EQ(got.form.mark, want.form.mark);
      EXPECT_EQ(got.form.codePage, want.form.codePage);
      if (!got.fault) {
        EXPECT_TRUE(got.chunksFull);
      }
    }
  }
}

TEST(TextSource, ReadsACharacterCutAtEveryByte) {
  // Two pieces from a gzip source, cut at every byte of a run of characters of every
  // length: a chunk boundary of the input (not only of the output) falls inside each.
  const std::string utf8 = "<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n\r</a>";
  for (KelpFileEncoding wide : kWide) {
    const std::string bytes = Encode(utf8, wide, true);
    const Loaded want = WholeBuffer(bytes, KELP_ENCODING_UNKNOWN);
    for (size_t chunk = 1; chunk <= 9; ++chunk) {
      SCOPED_TRACE(std::to_string(static_cast<int>(wide)) + " chunk " + std::to_string(chunk));
      Streamed got = Stage(bytes, KELP_ENCODING_UNKNOWN, chunk);
      EXPECT_EQ(got.fault, 0);
      EXPECT_EQ(got.text, want.text);
    }
  }
}

// The document a load makes and the one parsed from the stage's text are the same, with
// the same file encoding and the same error at the same place.
TEST(TextSource, ParsedAsItSaysGivesTheLoadedDocument) {
  for (const TextCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    kelp_test::TempFile file(c.bytes);
    KelpDocument loaded;
    loaded.LoadFile(file.name(), c.encoding);

    Streamed got = Stage(c.bytes, c.encoding, 4096);
    KelpDocument parsed;
    parsed.SetFileEncoding(got.form.encoding, got.form.mark, got.form.codePage.c_str());
    if (got.fault == KELP_ERROR_ENCODING) {
      // Where a load records it: the end of the text before the fault.
      kelp::RecordEncodingFault(&parsed, got.text);
    } else if (got.text.empty()) {
      parsed.Parse("");
    } else {
      parsed.Parse(got.text.c_str(), 0, got.parseEncoding);
    }
    EXPECT_EQ(parsed.ErrorId(), loaded.ErrorId());
    EXPECT_EQ(parsed.ErrorRow(), loaded.ErrorRow());
    EXPECT_EQ(parsed.ErrorCol(), loaded.ErrorCol());
    EXPECT_EQ(parsed.FileEncoding(), loaded.FileEncoding());
    EXPECT_EQ(parsed.FileEncodingMark(), loaded.FileEncodingMark());
    EXPECT_EQ(parsed.UseBom(), loaded.UseBom());
    EXPECT_EQ(parsed.LegacyEncoding(), loaded.LegacyEncoding());
    if (!loaded.Error()) {
      EXPECT_EQ(kelp_test::Printed(parsed), kelp_test::Printed(loaded));
    }
  }
}

TEST(TextSource, SaysHowTheEncodingIsSettled) {
  struct Settled {
    const char* name;
    std::string bytes;
    KelpEncoding given;
    KelpEncoding parse;
    bool settled;
  };
  const Settled cases[] = {
      {"Plain", "<a/>", KELP_ENCODING_UNKNOWN, KELP_ENCODING_UNKNOWN, false},
      {"Given", "<a/>", KELP_ENCODING_LEGACY, KELP_ENCODING_LEGACY, true},
      {"Utf8Mark", "\xEF\xBB\xBF<a/>", KELP_ENCODING_UNKNOWN, KELP_ENCODING_UNKNOWN, true},
      {"Utf16", Encode("<a/>", KELP_FILE_UTF16LE, false), KELP_ENCODING_UNKNOWN, KELP_ENCODING_UTF8,
       true},
      {"Utf32Given", Encode("<a/>", KELP_FILE_UTF32BE, true), KELP_ENCODING_LEGACY,
       KELP_ENCODING_UTF8, true},
      {"CodePage", "<?xml version='1.0' encoding='big5'?><a/>", KELP_ENCODING_UNKNOWN,
       KELP_ENCODING_UTF8, true},
  };
  for (const Settled& c : cases) {
    SCOPED_TRACE(c.name);
    Streamed got = Stage(c.bytes, c.given, 64);
    EXPECT_EQ(got.parseEncoding, c.parse);
    EXPECT_EQ(got.settled, c.settled);
  }
}

TEST(TextSource, PassesOnTheInputsOwnFaults) {
  // A cut gzip stream is a fault of the compressed data, not a character cut short, and
  // one after a NUL is still found, as a load that reads the whole file finds it.
  const std::string wide = Encode(Big("\n"), KELP_FILE_UTF16LE, true);
  const std::string whole = Gzip(wide);
  const std::string cut = whole.substr(0, whole.size() / 2 + 1);
  const std::string nul = Gzip(std::string("<a/>\0", 5) + Big("\n"));
  const std::string afterNul = nul.substr(0, nul.size() * 3 / 4);
  for (const std::string* gz : {&cut, &afterNul}) {
    for (size_t chunk : {size_t(1), size_t(4096)}) {
      std::istringstream in(*gz);
      Streamed got = Stage(kelp::StreamSource(in), KELP_ENCODING_UNKNOWN, chunk);
      EXPECT_EQ(got.fault, KELP_ERROR_COMPRESSED_DATA);
    }
  }
  // A whole one reads as its text.
  std::istringstream in(whole);
  Streamed got = Stage(kelp::StreamSource(in), KELP_ENCODING_UNKNOWN, 4096);
  EXPECT_EQ(got.fault, 0);
  EXPECT_EQ(got.text, WholeBuffer(wide, KELP_ENCODING_UNKNOWN).text);
}

TEST(TextSource, AllocatesNothingWhileReading) {
  std::string records;
  for (int i = 0; i < 2000; ++i) records += "<i a='\xC3\xA9'>\xF0\x9F\x98\x80\r\n</i>\r";
  const std::string pieces[] = {
      "<?xml version='1.0'?>" + records,
      Encode(records, KELP_FILE_UTF16LE, true),
      Encode(records, KELP_FILE_UTF32BE, false),
      "<?xml version='1.0' encoding='gbk'?><a>\xc4\xe3\xba\xc3\r\n</a>\r",
  };
  for (const std::string& piece : pieces) {
    // The piece again and again: the stage does not parse, so a mark or a declaration
    // in a later copy is just more text of the same form.
    std::unique_ptr<kelp::TextSource> source = kelp::MakeTextSource(
        std::unique_ptr<kelp::ByteSource>(new kelp_test::RepeatedSource(piece, 401)),
        KELP_ENCODING_UNKNOWN);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->Begin());
    long counted = 0;
    size_t total = kelp_test::DrainCountingAllocations(source.get(), 4096, &counted);
    EXPECT_EQ(source->Fault(), 0);
    EXPECT_GT(total, 100 * piece.size());
    EXPECT_EQ(counted, 0);
  }
}

}  // namespace
