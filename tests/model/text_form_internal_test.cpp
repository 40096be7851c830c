// The two halves of a document's file encoding, taken alone: text decoded to UTF-8 and
// UTF-8 encoded back, in pieces cut anywhere, and what each refuses.
#include <string>

#include <gtest/gtest.h>

#include "model/text_encode.h"
#include "model/text_form.h"
#include "support/wide_text.h"

namespace {

using std::string_literals::operator""s;

// Characters of one to four UTF-8 bytes, markup, a line break.
const std::string kSample = "<a b=\"\xC3\xA9\">x\xE4\xB8\xAD\n\xF0\x9F\x98\x80&amp;</a>";

const KelpFileEncoding kWide[] = {KELP_FILE_UTF16LE, KELP_FILE_UTF16BE, KELP_FILE_UTF32LE,
                                  KELP_FILE_UTF32BE};

std::string EncodeInPieces(const std::string& utf8, KelpFileEncoding encoding, const char* codePage,
                           size_t cut, bool* ok) {
  kelp::TextEncoder encoder(encoding, codePage);
  std::string out;
  *ok = encoder.Encode(utf8.data(), cut, &out) &&
        encoder.Encode(utf8.data() + cut, utf8.size() - cut, &out) && encoder.Finish();
  return out;
}

TEST(TextEncoder, WritesEachWideFormWhereverThePiecesAreCut) {
  for (KelpFileEncoding encoding : kWide) {
    const std::string expected = kelp_test::Encode(kSample, encoding, false);
    for (size_t cut = 0; cut <= kSample.size(); ++cut) {
      bool ok = false;
      EXPECT_EQ(EncodeInPieces(kSample, encoding, nullptr, cut, &ok), expected)
          << encoding << " cut at " << cut;
      EXPECT_TRUE(ok);
    }
  }
}

TEST(TextEncoder, WritesACodePageWhereverThePiecesAreCut) {
  // ソ and ー, whose second bytes are '\' and '['.
  const std::string utf8 = "<a>\xE3\x82\xBD\xE3\x83\xBC</a>";
  const std::string expected = "<a>\x83\x5C\x81\x5B</a>";
  for (size_t cut = 0; cut <= utf8.size(); ++cut) {
    bool ok = false;
    EXPECT_EQ(EncodeInPieces(utf8, KELP_FILE_CODE_PAGE, "Shift_JIS", cut, &ok), expected) << cut;
    EXPECT_TRUE(ok);
  }
}

TEST(TextEncoder, WritesACharacterTheCodePageLacksAsAReference) {
  // The euro sign and an e acute, which a Shift_JIS document can only have read as
  // references; the katakana ソ beside them is the page's own.
  const std::string utf8 = "<a>\xE2\x82\xAC\xE3\x82\xBD\xC3\xA9</a>";
  for (size_t cut = 0; cut <= utf8.size(); ++cut) {
    bool ok = false;
    EXPECT_EQ(EncodeInPieces(utf8, KELP_FILE_CODE_PAGE, "Shift_JIS", cut, &ok),
              "<a>&#x20AC;\x83\x5C&#xE9;</a>")
        << cut;
    EXPECT_TRUE(ok);
  }
}

TEST(TextEncoder, RefusesWhatTheFormCannotHold) {
  struct Row {
    const char* name;
    std::string utf8;
    KelpFileEncoding encoding;
    const char* codePage;
  };
  const Row rows[] = {
      {"StrayContinuationByte", "a\x80z", KELP_FILE_UTF16LE, nullptr},
      {"ByteOfLatin1", "caf\xE9!", KELP_FILE_UTF16BE, nullptr},
      {"LeadByteThenAscii", "\xE4\xB8x", KELP_FILE_UTF32LE, nullptr},
      {"Overlong", "\xC0\xAF", KELP_FILE_UTF16LE, nullptr},
      {"EncodedSurrogate", "\xED\xA0\x80", KELP_FILE_UTF16LE, nullptr},
      {"PastUnicode", "\xF4\x90\x80\x80", KELP_FILE_UTF32BE, nullptr},
      {"CutAtTheEnd", "ab\xE4\xB8", KELP_FILE_UTF16LE, nullptr},
      {"UnknownCodePage", "a", KELP_FILE_CODE_PAGE, "no-such-code-page"},
      {"NotUtf8ForACodePage", "a\xE9", KELP_FILE_CODE_PAGE, "Big5"},
  };
  for (const Row& row : rows) {
    bool ok = true;
    EncodeInPieces(row.utf8, row.encoding, row.codePage, row.utf8.size(), &ok);
    EXPECT_FALSE(ok) << row.name;
  }
}

TEST(TextForms, DecodeBackToTheUtf8TheyWereEncodedFrom) {
  for (KelpFileEncoding encoding : kWide) {
    for (bool mark : {false, true}) {
      const std::string bytes = kelp_test::Encode(kSample, encoding, mark);
      kelp::TextForm form = kelp::DetectTextForm(bytes.data(), bytes.size(), KELP_ENCODING_UNKNOWN);
      ASSERT_EQ(form.encoding, encoding) << mark;
      EXPECT_EQ(form.mark, mark);
      std::string decoded;
      ASSERT_EQ(kelp::DecodeToUtf8(bytes.data() + form.markLength, bytes.size() - form.markLength,
                                   form, &decoded),
                kelp::kDecoded);
      EXPECT_EQ(decoded, kSample);
    }
  }
}

TEST(TextForms, DecodeTextOutsideTheFirstPlaneWhole) {
  // In UTF-32 each such character is one unit of four bytes that gives four bytes of
  // UTF-8: a text of nothing else needs as much room as its own size.
  std::string utf8;
  for (int i = 0; i < 3000; ++i) utf8 += "\xF0\x9F\x98\x80";
  for (KelpFileEncoding encoding : kWide) {
    const std::string bytes = kelp_test::Encode(utf8, encoding, false);
    kelp::TextForm form;
    form.encoding = encoding;
    std::string decoded;
    EXPECT_EQ(kelp::DecodeToUtf8(bytes.data(), bytes.size(), form, &decoded), kelp::kDecoded);
    EXPECT_TRUE(decoded == utf8) << encoding;
  }
}

TEST(TextForms, AreFoundOnlyWhereTheFirstBytesShowThem) {
  struct Row {
    const char* name;
    std::string bytes;
    KelpFileEncoding encoding;
  };
  const Row rows[] = {
      {"Utf8", "<a/>", KELP_FILE_UTF8},
      {"Utf8AfterSpace", " <a/>", KELP_FILE_UTF8},
      {"NulThenLetter", "\0a"s, KELP_FILE_UTF8},
      {"MarkOfUtf16Alone", "\xFF\xFE", KELP_FILE_UTF16LE},
      {"Utf16LeLessThan", "<\0a\0"s, KELP_FILE_UTF16LE},
      {"Utf16BeLineFeed", "\0\n\0<"s, KELP_FILE_UTF16BE},
      {"Utf32LeLessThan", "<\0\0\0"s, KELP_FILE_UTF32LE},
      {"Utf32BeMark", "\0\0\xFE\xFF"s, KELP_FILE_UTF32BE},
      {"ShortUtf32Mark", "\0\0\xFE"s, KELP_FILE_UTF8},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(
        kelp::DetectTextForm(row.bytes.data(), row.bytes.size(), KELP_ENCODING_UNKNOWN).encoding,
        row.encoding)
        << row.name;
    // A reader taking the bytes one at a time stops where this says they can no longer
    // begin a wide form.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(row.bytes.data());
    size_t taken = 0;
    while (taken < row.bytes.size() && taken < 4 && kelp::MayBeginWideForm(p, taken + 1)) ++taken;
    EXPECT_EQ(kelp::DetectWideForm(p, taken).encoding, row.encoding) << row.name;
  }
}

TEST(TextForms, NameTheCodePagesThatNeedDecoding) {
  for (const char* name :
       {"Shift_JIS", "SHIFT-JIS", "sjis", "Windows-31J", "Big5", "gbk", "GB18030"})
    EXPECT_NE(kelp::MultiByteCodePage(name, strlen(name)), nullptr) << name;
  for (const char* name : {"UTF-8", "ISO-8859-1", "EUC-JP", "windows-1252", "Shift_JIS2"})
    EXPECT_EQ(kelp::MultiByteCodePage(name, strlen(name)), nullptr) << name;
}

}  // namespace
