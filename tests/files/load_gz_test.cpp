// gzip files loaded by name, where the whole-file reader takes what it can and zlib's
// stream the rest: every kind of file must give what zlib's reader gives through a
// handle, the tree or the error alike.
#include <zlib.h>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/file_io.h"
#include "support/gzip.h"
#include "support/temp_dir.h"
#include "support/tree_dump.h"

namespace {

using kelp_test::TempDir;

// gzip bytes of `text`, as zlib's writer makes them at `level`.
std::string Gzip(const std::string& text, int level = 9) { return kelp_test::Gzip(text, level); }

// The trailer's length field (the file's last four bytes) set to `size`.
std::string WithStatedSize(std::string gz, unsigned long size) {
  // The field is little-endian, low byte first: 1000 is 0x3e8, so the four bytes become e8 03 00
  // 00. `gz` must hold at least four bytes.
  for (int i = 0; i < 4; ++i) gz[gz.size() - 4 + i] = static_cast<char>((size >> (8 * i)) & 0xff);
  return gz;
}

const std::string kDoc = "<root a=\"1\">\r\n  <b>text</b>\r\n  <c/>\r\n</root>\r\n";
const std::string kOther = "<!-- second member --><tail/>";
// 3 MiB of one letter plus seven bytes of tags, 3145735 bytes in all, which deflate shrinks to a
// tiny fraction.
const std::string kBig = "<r>" + std::string(3 << 20, 'x') + "</r>";

// Text that deflate cannot fold into a few codes, so that any damage changes it.
std::string Varied() {
  std::string text = "<r>";
  // 7919 and 10007 are both primes, so the first 10007 numbers are all different. The repeat that
  // follows lies well over 100 kB back, beyond deflate's 32 kB window.
  for (int i = 0; i < 20000; ++i) text += "<e n=\"" + std::to_string(i * 7919 % 10007) + "\"/>";
  return text + "</r>";
}

// `bytes` is a plain function pointer, so the lambdas below can capture nothing, and a case's file
// is built only when a test calls it.
struct GzCase {
  const char* name;
  std::string (*bytes)();
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const GzCase& c, std::ostream* os) { *os << c.name; }

// The names carry meaning: they become test names, so they must be unique and made of letters,
// digits or underscores, and DamagedOrCutStreamsRecordTheCompressedDataError picks its cases by
// their prefixes.
const GzCase kCases[] = {
    {"OneMember", [] { return Gzip(kDoc); }},
    {"OneMemberFastestLevel", [] { return Gzip(kDoc, 1); }},
    {"LargerThanAChunk", [] { return Gzip(kBig); }},
    {"EmptyText", [] { return Gzip(""); }},
    {"TwoMembers", [] { return Gzip(kDoc) + Gzip(kOther); }},
    {"SecondMemberLargerThanTheFirst", [] { return Gzip("<a/>") + Gzip(kBig); }},
    {"TrailingZeros", [] { return Gzip(kDoc) + std::string(7, '\0'); }},
    {"TrailingText", [] { return Gzip(kDoc) + "not gzip"; }},
    {"StatedSizeTooSmall", [] { return WithStatedSize(Gzip(kBig), 10); }},
    {"StatedSizeTooLarge", [] { return WithStatedSize(Gzip(kDoc), 1000); }},
    {"StatedSizeImpossible", [] { return WithStatedSize(Gzip(kDoc), 0xfffffff0ul); }},
    {"CutShort",
     [] {
       std::string gz = Gzip(kBig);
       return gz.substr(0, gz.size() / 2);
     }},
    {"CutInTheTrailer",
     [] {
       // The trailer is eight bytes, check value then length; this leaves the check value whole
       // and one byte of the length.
       std::string gz = Gzip(kDoc);
       return gz.substr(0, gz.size() - 3);
     }},
    {"DamagedData",
     [] {
       std::string gz = Gzip(Varied());
       gz[gz.size() / 2] ^= 0x40;
       return gz;
     }},
    {"DamagedSecondMember",
     [] {
       std::string second = Gzip(kOther);
       // The check value fills the bytes from size - 8 to size - 5, so this flips a bit in its
       // third byte. The first member stays intact.
       second[second.size() - 6] ^= 1;  // its check value
       return Gzip(kDoc) + second;
     }},
    {"MagicAlone", [] { return std::string("\x1f\x8b"); }},
    {"HeaderAlone", [] { return Gzip(kDoc).substr(0, 10); }},
    {"PlainText", [] { return kDoc; }},
    {"PlainLargerThanAChunk", [] { return kBig; }},
    {"PlainFirstByteOfMagic", [] { return std::string("\x1f<a/>"); }},
    {"EmptyFile", [] { return std::string(); }},
};

struct Outcome {
  bool ok;
  int error;
  std::string tree;
};

// The tree is dumped to text here, so two documents can be compared after their loads.
Outcome OutcomeOf(const KelpDocument& doc, bool ok) {
  return {ok, doc.ErrorId(), kelp_test::DumpNode(&doc)};
}

class WholeGzipLoad : public ::testing::TestWithParam<GzCase> {
 protected:
  TempDir tmp_;
};

TEST_P(WholeGzipLoad, GivesWhatZlibsReaderGives) {
  std::string path = tmp_.Path("in.gz");
  kelp_test::WritePlain(path, GetParam().bytes());

  KelpDocument by_name;
  bool ok = by_name.LoadFileGZ(path.c_str());
  Outcome got = OutcomeOf(by_name, ok);

  KelpDocument by_handle;
  // gzopen also reads files without the gzip magic, passing their bytes through, so the plain
  // cases have a reference too.
  gzFile file = gzopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ok = by_handle.LoadFileGZ(static_cast<void*>(file));
  // The handle is still the test's to close after the load.
  gzclose(file);
  Outcome want = OutcomeOf(by_handle, ok);

  EXPECT_EQ(got.ok, want.ok);
  EXPECT_EQ(got.error, want.error);
  EXPECT_EQ(got.tree, want.tree);
  // Checked for each case, those that fail to load included.
  EXPECT_EQ(by_name.Value(), path);
}

INSTANTIATE_TEST_SUITE_P(Files, WholeGzipLoad, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GzCase>& param) {
                           return std::string(param.param.name);
                         });

// The reference above is zlib itself; these pin what it gives for the cases that matter.
TEST(WholeGzipLoadOutcome, DamagedOrCutStreamsRecordTheCompressedDataError) {
  TempDir tmp;
  for (const GzCase& c : kCases) {
    std::string name = c.name;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    bool damaged = name.rfind("Cut", 0) == 0 || name.rfind("Damaged", 0) == 0 ||
                   name.rfind("StatedSize", 0) == 0 || name == "HeaderAlone" ||
                   name == "MagicAlone";
    if (!damaged) continue;
    std::string path = tmp.Path(name + ".gz");
    kelp_test::WritePlain(path, c.bytes());
    KelpDocument doc;
    EXPECT_FALSE(doc.LoadFileGZ(path.c_str())) << name;
    EXPECT_EQ(doc.ErrorId(), KELP_ERROR_COMPRESSED_DATA) << name;
    // Nothing of a partial parse may remain, even for DamagedSecondMember, whose first member
    // alone is a complete document.
    EXPECT_EQ(doc.FirstChild(), nullptr) << name;
  }
}

TEST(WholeGzipLoadOutcome, MembersAreJoinedAndTrailingBytesIgnored) {
  TempDir tmp;
  std::string path = tmp.Path("two.gz");
  // "junk" does not begin with the gzip magic, so it ends the data, while the second member's
  // comment and element follow `root` as its siblings.
  kelp_test::WritePlain(path, Gzip(kDoc) + Gzip(kOther) + "junk");
  KelpDocument doc;
  ASSERT_TRUE(doc.LoadFileGZ(path.c_str())) << doc.ErrorDesc();
  EXPECT_EQ(kelp_test::DumpNode(&doc),
            "E(root)[a=1]{E(b){T'text'},E(c)} C' second member ' E(tail)");
}

}  // namespace
