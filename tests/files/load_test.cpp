// Loading documents from plain files, gzip files, open streams and pipes.
#include <stdio.h>
#include <zlib.h>

#include <ostream>
#include <string>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/file_io.h"
#include "support/file_loaders.h"
#include "support/temp_dir.h"

#include <sys/stat.h>

namespace {

using kelp_test::TempDir;

// A comment of exactly `size` bytes, markup included, whose body is filler.
std::string CommentOfSize(size_t size) { return "<!--" + std::string(size - 7, 'x') + "-->"; }

// The values of the top-level nodes, joined by '|'.
std::string TopLevelValues(const KelpDocument& doc) {
  // A document without children gives an empty string, and the separator goes in front of each
  // node but the first, so two comments holding "a\nb" and "c" read as "a\nb|c".
  std::string out;
  for (const KelpNode* node = doc.FirstChild(); node; node = node->NextSibling()) {
    if (node != doc.FirstChild()) out += '|';
    out += node->ValueStr();
  }
  return out;
}

int CountChildren(const KelpDocument& doc) {
  int count = 0;
  for (const KelpNode* node = doc.FirstChild(); node; node = node->NextSibling()) ++count;
  return count;
}

using Loader = kelp_test::FileLoader;
using kelp_test::WriteFor;
// A reference, so the shared table is not copied. The picks in kChunkedLoaders go by position in
// it.
const auto& kLoaders = kelp_test::kFileLoaders;

// File contents and the top-level values they must load as. Comment bodies keep every
// byte, so they show exactly what line-end folding did.
struct TextCase {
  const char* name;
  std::string bytes;
  // Written the way TopLevelValues joins them, since the test compares the two strings directly.
  const char* values;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// The two rows with an embedded NUL pass their length, 19, because the plain const char*
// constructor would stop at the NUL and drop the part that must be ignored. In the first, 10 bytes
// of comment, the NUL and 8 bytes of a second comment make 19.
const TextCase kTexts[] = {
    {"LineFeedsKept", "<!--a\nb-->\n<!--c-->\n", "a\nb|c"},
    {"CrLfBecomesLf", "<!--a\r\nb-->\r\n<!--c-->\r\n", "a\nb|c"},
    {"LoneCrBecomesLf", "<!--a\rb\r-->\r<!--c-->", "a\nb\n|c"},
    {"CrCrLfBecomesTwoLfs", "<!--a\r\r\nb-->", "a\n\nb"},
    {"LfCrBecomesTwoLfs", "<!--a\n\rb-->", "a\n\nb"},
    {"CrAsLastByte", "<!--a\r-->\r", "a\n"},
    {"NulEndsTheText", std::string("<!--a\r\n-->\0<!--b-->", 19), "a\n"},
    {"NulAfterCr", std::string("<!--a-->\r\0\r<!--b-->", 19), "a"},
};

class LoadsText : public ::testing::TestWithParam<std::tuple<Loader, TextCase>> {
 protected:
  // GoogleTest builds a new fixture for each test, so each gets its own directory object and the
  // fixed file name can be reused.
  TempDir tmp_;
};

TEST_P(LoadsText, WithLineEndsFolded) {
  const Loader& loader = std::get<0>(GetParam());
  const TextCase& text = std::get<1>(GetParam());
  std::string path = tmp_.Path("in.xml");
  WriteFor(loader, path, text.bytes);

  KelpDocument doc;
  EXPECT_TRUE(loader.load(doc, path)) << doc.ErrorDesc();
  EXPECT_FALSE(doc.Error());
  EXPECT_EQ(TopLevelValues(doc), text.values);
}

// Each loader runs against each text, so a new row in either table adds tests without further
// code. Test names may hold only letters, digits and underscores and must be unique in the suite,
// hence the loader and case names joined by "_".
INSTANTIATE_TEST_SUITE_P(Files, LoadsText,
                         ::testing::Combine(::testing::ValuesIn(kLoaders),
                                            ::testing::ValuesIn(kTexts)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) + "_" +
                                  std::get<1>(row.param).name;
                         });

// Sizes around the 1 MiB chunks of the readers that cannot learn the size up front,
// and a CR LF split across two chunks.
struct SizeCase {
  const char* name;
  std::string bytes;
  // CommentOfSize spends 7 of its bytes on markup, so this is the file size less 7, and one less
  // again where a CR LF folds into a single line feed.
  size_t body;  // expected length of the comment body
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

// Byte 0xFFFFF is the last of the first chunk and byte 0x100000 the first of the second. Both lie
// inside the comment body, so the markup stays whole. A reader that folded each chunk by itself
// would see a lone CR and then a line feed and produce two line ends. The right body length is
// 0x100000 + 100 - 7 - 1 = 1048668.
std::string CrLfAcrossChunks() {
  std::string text = CommentOfSize(0x100000 + 100);
  text[0x100000 - 1] = '\r';
  text[0x100000] = '\n';
  return text;
}

// A size that is an exact multiple of the chunk needs its own row: a completely filled chunk does
// not tell whether the data has ended, so one more read has to find out.
const SizeCase kSizes[] = {
    {"OneByteShortOfAChunk", CommentOfSize(0xFFFFF), 0xFFFFF - 7},
    {"ExactlyOneChunk", CommentOfSize(0x100000), 0x100000 - 7},
    {"OneByteIntoTheSecondChunk", CommentOfSize(0x100001), 0x100001 - 7},
    {"ExactlyTwoChunks", CommentOfSize(0x200000), 0x200000 - 7},
    {"CrLfAcrossChunks", CrLfAcrossChunks(), 0x100000 + 100 - 7 - 1},
};

// Chosen by index, so reordering kFileLoaders changes which loaders are tested here without any
// compile error.
const Loader kChunkedLoaders[] = {kLoaders[3], kLoaders[4], kLoaders[0]};

class LoadsWholeText : public ::testing::TestWithParam<std::tuple<Loader, SizeCase>> {
 protected:
  TempDir tmp_;
};

TEST_P(LoadsWholeText, AtChunkBoundaries) {
  const Loader& loader = std::get<0>(GetParam());
  const SizeCase& size = std::get<1>(GetParam());
  std::string path = tmp_.Path("big.xml");
  WriteFor(loader, path, size.bytes);

  KelpDocument doc;
  ASSERT_TRUE(loader.load(doc, path)) << doc.ErrorDesc();
  // Fatal on failure, because the next line dereferences the first child.
  ASSERT_EQ(CountChildren(doc), 1);
  const std::string& body = doc.FirstChild()->ValueStr();
  EXPECT_EQ(body.size(), size.body);
  // Together with the exact length this shows that nothing was garbled where chunks meet: a stray
  // NUL or leftover buffer content would be neither filler nor a line feed.
  EXPECT_EQ(body.find_first_not_of("x\n"), std::string::npos);
  EXPECT_EQ(body.find('\r'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadsWholeText,
                         ::testing::Combine(::testing::ValuesIn(kChunkedLoaders),
                                            ::testing::ValuesIn(kSizes)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) + "_" +
                                  std::get<1>(row.param).name;
                         });

// Failures found before any parse: each records its code without a position on a clean
// document, and leaves an error the document already held exactly as it was.
struct EarlyFailure {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything. They get the
  // document and the directory for their files as arguments.
  bool (*run)(KelpDocument& doc, const TempDir& tmp);
  int id;
  bool keeps_children;  // fails before the document is emptied
};

void PrintTo(const EarlyFailure& c, std::ostream* os) { *os << c.name; }

// Starts from a valid gzip file and damages it according to `kind`. The layout is a 10-byte
// header, the deflate data, then an 8-byte trailer of CRC and length.
std::string DamagedGz(const TempDir& tmp, const char* name, int kind) {
  std::string path = tmp.Path(name);
  kelp_test::WriteGz(path, "<a>" + std::string(5000, 'y') + "</a>");
  // Reads the compressed bytes as they are on disk, without inflating them, so that they can be
  // altered.
  std::string bytes = kelp_test::ReadPlain(path);
  // The CRC is the first half of the trailer, so its first byte is 8 from the end. XOR with a
  // nonzero value is certain to change it, while the deflate data still inflates correctly.
  if (kind == 0) bytes[bytes.size() - 8] ^= 0x55;  // CRC of the trailer
  // Takes the 8 trailer bytes and the last 4 bytes of deflate data, so the stream breaks off
  // before its end marker.
  if (kind == 1) bytes.resize(bytes.size() - 12);  // stream cut short
  // The genuine header has to stay: zlib's gz functions hand through a file without the gzip magic
  // as plain text, and the garbage would then reach the parser instead of failing as compressed
  // data.
  if (kind == 2) bytes = bytes.substr(0, 10) + "not deflate data at all";
  if (kind == 3) bytes.resize(10);  // the header alone: cut before any data
  kelp_test::WritePlain(path, bytes);
  return path;
}

// The error code alone does not tell whether the children survive. A missing file or a null handle
// fails before the document is touched. A directory or a write-only stream can be opened or is
// already open, so the failure shows only on reading, after the document was emptied, yet the code
// is the same KELP_ERROR_OPENING_FILE. The casts on nullptr select the handle overload over the
// file name one.
const EarlyFailure kEarlyFailures[] = {
    {"MissingFile",
     [](KelpDocument& doc, const TempDir& tmp) { return doc.LoadFile(tmp.Path("none").c_str()); },
     KELP_ERROR_OPENING_FILE, true},
    {"MissingDirectory",
     [](KelpDocument& doc, const TempDir& tmp) {
       return doc.LoadFile(tmp.Path("no/such/dir/a.xml").c_str());
     },
     KELP_ERROR_OPENING_FILE, true},
    {"NullStream",
     [](KelpDocument& doc, const TempDir&) { return doc.LoadFile(static_cast<FILE*>(nullptr)); },
     KELP_ERROR_OPENING_FILE, true},
    {"EmptyFile",
     [](KelpDocument& doc, const TempDir& tmp) {
       kelp_test::WritePlain(tmp.Path("empty.xml"), "");
       return doc.LoadFile(tmp.Path("empty.xml").c_str());
     },
     KELP_ERROR_DOCUMENT_EMPTY, false},
    {"EmptyPipe",
     [](KelpDocument& doc, const TempDir&) {
       // The feeder must outlive the load, since it provides the stream being read.
       kelp_test::PipeFeeder feeder("");
       return doc.LoadFile(feeder.stream());
     },
     KELP_ERROR_DOCUMENT_EMPTY, false},
    {"WriteOnlyStream",
     [](KelpDocument& doc, const TempDir& tmp) {
       kelp_test::WritePlain(tmp.Path("w.xml"), "<a/>");
       // Append mode gives a stream that cannot be read but leaves "<a/>" in the file. "wb" would
       // truncate it, and the case could then be mistaken for an empty file.
       FILE* file = fopen(tmp.Path("w.xml").c_str(), "ab");
       bool ok = doc.LoadFile(file);
       fclose(file);
       return ok;
     },
     KELP_ERROR_OPENING_FILE, false},
    {"Directory",
     [](KelpDocument& doc, const TempDir& tmp) { return doc.LoadFile(tmp.path().c_str()); },
     KELP_ERROR_OPENING_FILE, false},
    {"GzDirectory",
     [](KelpDocument& doc, const TempDir& tmp) { return doc.LoadFileGZ(tmp.path().c_str()); },
     KELP_ERROR_OPENING_FILE, false},
    {"GzMissingFile",
     [](KelpDocument& doc, const TempDir& tmp) {
       return doc.LoadFileGZ(tmp.Path("none.gz").c_str());
     },
     KELP_ERROR_OPENING_FILE, true},
    {"GzNullHandle",
     [](KelpDocument& doc, const TempDir&) { return doc.LoadFileGZ(static_cast<void*>(nullptr)); },
     KELP_ERROR_OPENING_FILE, true},
    {"GzBadCrc",
     [](KelpDocument& doc, const TempDir& tmp) {
       return doc.LoadFileGZ(DamagedGz(tmp, "crc.gz", 0).c_str());
     },
     KELP_ERROR_COMPRESSED_DATA, false},
    {"GzTruncated",
     [](KelpDocument& doc, const TempDir& tmp) {
       return doc.LoadFileGZ(DamagedGz(tmp, "cut.gz", 1).c_str());
     },
     KELP_ERROR_COMPRESSED_DATA, false},
    {"GzGarbageAfterHeader",
     [](KelpDocument& doc, const TempDir& tmp) {
       return doc.LoadFileGZ(DamagedGz(tmp, "junk.gz", 2).c_str());
     },
     KELP_ERROR_COMPRESSED_DATA, false},
    {"GzHeaderOnly",
     [](KelpDocument& doc, const TempDir& tmp) {
       return doc.LoadFileGZ(DamagedGz(tmp, "head.gz", 3).c_str());
     },
     KELP_ERROR_COMPRESSED_DATA, false},
    {"GzWriteHandle",
     [](KelpDocument& doc, const TempDir& tmp) {
       // The handle is not null, so this gets past the check that stops GzNullHandle. zlib refuses
       // to read from a handle opened for writing.
       gzFile file = gzopen(tmp.Path("out.gz").c_str(), "wb");
       bool ok = doc.LoadFileGZ(static_cast<void*>(file));
       gzclose(file);
       return ok;
     },
     KELP_ERROR_OPENING_FILE, false},
};

class FailsEarly : public ::testing::TestWithParam<EarlyFailure> {
 protected:
  TempDir tmp_;
};

TEST_P(FailsEarly, RecordsItsCodeWithoutPosition) {
  const EarlyFailure& failure = GetParam();
  KelpDocument doc;
  // Gives the document one child and the position 1, 1, so that both outcomes of `keeps_children`
  // are visible afterwards.
  ASSERT_NE(doc.Parse("<old/>"), nullptr);
  ASSERT_EQ(doc.Row(), 1);

  EXPECT_FALSE(failure.run(doc, tmp_));
  ASSERT_TRUE(doc.Error());
  EXPECT_EQ(doc.ErrorId(), failure.id) << doc.ErrorDesc();
  EXPECT_EQ(doc.ErrorRow(), 0);
  EXPECT_EQ(doc.ErrorCol(), 0);
  EXPECT_EQ(CountChildren(doc), failure.keeps_children ? 1 : 0);
  // Emptying the document also forgets where it was parsed from.
  EXPECT_EQ(doc.Row(), failure.keeps_children ? 1 : 0);
  EXPECT_EQ(doc.Column(), failure.keeps_children ? 1 : 0);
}

TEST_P(FailsEarly, KeepsAnEarlierError) {
  KelpDocument doc;
  // `<b>` is still open when `</a>` arrives on the second line, which leaves an error with a
  // position to compare.
  doc.Parse("<a>\n  <b></a>");
  ASSERT_TRUE(doc.Error());
  int id = doc.ErrorId();
  // Held as a std::string, so the comparison below is of text and not of pointers.
  std::string desc = doc.ErrorDesc();
  int row = doc.ErrorRow();
  int col = doc.ErrorCol();

  // The rows that empty the document run here too: losing the children does not lose the first
  // error. Only a load that gets as far as the parse replaces it, as
  // EmptyGzipTextIsReportedByTheParse shows.
  EXPECT_FALSE(GetParam().run(doc, tmp_));
  EXPECT_TRUE(doc.Error());
  EXPECT_EQ(doc.ErrorId(), id);
  EXPECT_EQ(doc.ErrorDesc(), desc);
  EXPECT_EQ(doc.ErrorRow(), row);
  EXPECT_EQ(doc.ErrorCol(), col);
}

// One instantiation serves both FailsEarly tests, so each row must hold for a clean document and
// for one already in error.
INSTANTIATE_TEST_SUITE_P(Files, FailsEarly, ::testing::ValuesIn(kEarlyFailures),
                         [](const auto& row) { return std::string(row.param.name); });

class LoadFileTest : public ::testing::Test {
 protected:
  TempDir tmp_;
};

// The name is set before the open is tried, so a caller cannot rely on the old name after a failed
// load.
TEST_F(LoadFileTest, MissingFileStillRenamesTheDocument) {
  KelpDocument doc("before.xml");
  std::string path = tmp_.Path("missing.xml");
  EXPECT_FALSE(doc.LoadFile(path.c_str()));
  EXPECT_EQ(doc.ValueStr(), path);
  EXPECT_FALSE(doc.LoadFileGZ((path + ".gz").c_str()));
  EXPECT_EQ(doc.ValueStr(), path + ".gz");
}

TEST_F(LoadFileTest, ParseErrorIsReportedWithItsPosition) {
  std::string path = tmp_.Path("bad.xml");
  kelp_test::WritePlain(path, "<a>\r\n  <b></a>");
  // Parses the text as line-end folding leaves it, so equal positions show that the CR in the file
  // did not shift the reported row or column.
  KelpDocument reference;
  reference.Parse("<a>\n  <b></a>");

  KelpDocument doc;
  // Planted to show that a failing parse puts its own error in place of an older one, unlike the
  // failures in kEarlyFailures.
  doc.SetError(KELP_ERROR_EMPTY_TAG, nullptr, nullptr, KELP_ENCODING_UNKNOWN);
  EXPECT_FALSE(doc.LoadFile(path.c_str()));
  EXPECT_EQ(doc.ErrorId(), reference.ErrorId());
  EXPECT_EQ(doc.ErrorRow(), reference.ErrorRow());
  EXPECT_EQ(doc.ErrorCol(), reference.ErrorCol());
  // Without this the test would also pass if both documents reported no position, which is row 0.
  EXPECT_NE(doc.ErrorRow(), 0);
}

TEST_F(LoadFileTest, StreamInTheMiddleLoadsFromTheFirstByte) {
  std::string path = tmp_.Path("mid.xml");
  const std::string text = "<!--first--><!--second-->";
  kelp_test::WritePlain(path, text);
  FILE* file = fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // The first comment is 12 bytes long, so offset 15 lies within the opening markup of the second.
  // A load from there could not give two comments, so the result proves that the stream was
  // rewound.
  ASSERT_EQ(fseek(file, 15, SEEK_SET), 0);

  KelpDocument doc;
  EXPECT_TRUE(doc.LoadFile(file));
  EXPECT_EQ(TopLevelValues(doc), "first|second");
  // Left open, after the data read.
  EXPECT_EQ(ftell(file), static_cast<long>(text.size()));
  fclose(file);
}

TEST_F(LoadFileTest, PipeLoadsFromWhereItStands) {
  kelp_test::PipeFeeder feeder("<!--skipped--><!--rest-->");
  // "<!--skipped-->" is exactly 14 bytes, so the pipe stands at the start of the second comment.
  // It cannot be rewound, and fread may already have buffered the rest inside the FILE, so the
  // load has to go on through the same stream.
  char skipped[14];
  ASSERT_EQ(fread(skipped, 1, sizeof skipped, feeder.stream()), sizeof skipped);

  KelpDocument doc;
  EXPECT_TRUE(doc.LoadFile(feeder.stream()));
  EXPECT_EQ(TopLevelValues(doc), "rest");
}

TEST_F(LoadFileTest, FifoLoadsByName) {
  std::string path = tmp_.Path("fifo");
  // Checked before the thread starts: a fatal assertion returns from the test, and destroying a
  // thread that was not joined ends the program.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader opens it, so the writer needs a thread of its
  // own while LoadFile opens the other end here.
  std::thread writer([&path] {
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return;
    fputs("<!--a\r\nb-->\r\n<!--c-->", out);
    fclose(out);
  });
  KelpDocument doc;
  // Not fatal on failure, so that the join below is still reached.
  EXPECT_TRUE(doc.LoadFile(path.c_str()));
  writer.join();
  EXPECT_EQ(TopLevelValues(doc), "a\nb|c");
}

TEST_F(LoadFileTest, GzHandleLoadsFromItsCurrentPosition) {
  std::string path = tmp_.Path("mid.xml.gz");
  kelp_test::WriteGz(path, "<!--skipped--><!--rest-->");
  gzFile file = gzopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char skipped[14];
  // Positions in a gzFile count uncompressed bytes, so these 14 are the whole first comment.
  // Unlike a seekable FILE, the handle is not taken back to the start.
  ASSERT_EQ(gzread(file, skipped, sizeof skipped), static_cast<int>(sizeof skipped));

  KelpDocument doc;
  EXPECT_TRUE(doc.LoadFileGZ(static_cast<void*>(file)));
  EXPECT_EQ(TopLevelValues(doc), "rest");
  // The load leaves the handle open, and closing it stays with the caller.
  gzclose(file);
}

TEST_F(LoadFileTest, EmptyGzipTextIsReportedByTheParse) {
  std::string path = tmp_.Path("empty.xml.gz");
  kelp_test::WriteGz(path, "");
  KelpDocument doc;
  // An empty plain file keeps such an earlier error, as the EmptyFile row shows. Here the same
  // KELP_ERROR_DOCUMENT_EMPTY comes out of the parse and takes its place.
  doc.SetError(KELP_ERROR_PARSING_ELEMENT, nullptr, nullptr, KELP_ENCODING_UNKNOWN);
  doc.LinkEndChild(new KelpElement("old"));

  EXPECT_FALSE(doc.LoadFileGZ(path.c_str()));
  // The parse clears the earlier error before it finds the text empty.
  EXPECT_EQ(doc.ErrorId(), KELP_ERROR_DOCUMENT_EMPTY);
  EXPECT_STREQ(doc.ErrorDesc(), "Error document empty.");
  EXPECT_EQ(doc.FirstChild(), nullptr);
}

TEST_F(LoadFileTest, SuccessfulLoadClearsAnEarlierError) {
  std::string path = tmp_.Path("ok.xml");
  kelp_test::WritePlain(path, "<a/>");
  KelpDocument doc;
  doc.SetError(KELP_ERROR_PARSING_ELEMENT, nullptr, nullptr, KELP_ENCODING_UNKNOWN);
  EXPECT_TRUE(doc.LoadFile(path.c_str()));
  EXPECT_FALSE(doc.Error());
  EXPECT_EQ(doc.ErrorId(), KELP_NO_ERROR);
}

TEST_F(LoadFileTest, LoadReplacesTheChildren) {
  std::string path = tmp_.Path("new.xml");
  kelp_test::WritePlain(path, "<new/>");
  for (bool gzip : {false, true}) {
    KelpDocument doc;
    doc.LinkEndChild(new KelpElement("old"));
    // The file is not compressed in either pass. LoadFileGZ can read it because zlib hands through
    // data without a gzip header unchanged.
    EXPECT_TRUE(gzip ? doc.LoadFileGZ(path.c_str()) : doc.LoadFile(path.c_str()));
    EXPECT_EQ(TopLevelValues(doc), "new");
  }
}

TEST_F(LoadFileTest, ByteOrderMarkIsDetectedOnlyWhenTheEncodingIsOpen) {
  std::string path = tmp_.Path("bom.xml");
  // The '<' ends the last escape. A hex digit in that place would be taken as part of it.
  kelp_test::WritePlain(path, "\xEF\xBB\xBF<a/>");

  KelpDocument open;
  EXPECT_TRUE(open.LoadFile(path.c_str()));
  EXPECT_TRUE(open.UseBom());

  // Otherwise the three bytes are text before the root element.
  KelpDocument legacy;
  EXPECT_TRUE(legacy.LoadFile(path.c_str(), KELP_ENCODING_LEGACY)) << legacy.ErrorDesc();
  EXPECT_FALSE(legacy.UseBom());
  // Fatal if the first child is not a text node, before its value is compared with the three
  // bytes.
  ASSERT_NE(legacy.FirstChild()->ToText(), nullptr);
  EXPECT_STREQ(legacy.FirstChild()->Value(), "\xEF\xBB\xBF");
}

// UseBom is not reset by a load: after a file with the mark, it stays set even though the next
// file has none. It therefore does not describe the latest file when a document is reused.
TEST_F(LoadFileTest, ByteOrderMarkFlagSurvivesLaterLoads) {
  std::string with = tmp_.Path("bom.xml");
  std::string without = tmp_.Path("plain.xml");
  kelp_test::WritePlain(with, "\xEF\xBB\xBF<a/>");
  kelp_test::WritePlain(without, "<b/>");

  KelpDocument doc;
  ASSERT_TRUE(doc.LoadFile(with.c_str()));
  // An uncompressed file through the gzip loader, so the flag is seen to survive a change of
  // loader as well.
  ASSERT_TRUE(doc.LoadFileGZ(without.c_str()));
  EXPECT_TRUE(doc.UseBom());
  EXPECT_EQ(TopLevelValues(doc), "b");
}

}  // namespace
