// The reader's byte sources: every way in gives the input's bytes in the chunks asked
// for, gzip is told apart by content and inflated member after member exactly as zlib's
// gzip reader (and so LoadFileGZ) reads it, faults stop the input, and reading allocates
// nothing however long the input is.
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/byte_source.h"
#include "kelpdll.h"
#include "support/alloc_hook.h"
#include "support/file_io.h"
#include "support/gzip.h"
#include "support/repeated_source.h"
#include "support/temp_dir.h"

namespace {

using kelp::ByteSource;
using kelp::Inflater;
using kelp_test::Gzip;

// Text that compresses, but not to nothing: records with numbers that change, longer
// than the sources' input buffer once compressed.
std::string Records(size_t bytes) {
  std::string text = "<?xml version=\"1.0\"?>\r\n<list>\n";
  unsigned long x = 12345;
  while (text.size() < bytes) {
    x = x * 1103515245 + 12345;
    text += "  <item id=\"" + std::to_string(x % 100000) + "\" v=\"" +
            std::to_string((x >> 16) % 977) + "\">caf\xC3\xA9 " + std::to_string(x) + "</item>\n";
  }
  text += "</list>\n";
  return text;
}

struct Drained {
  std::string bytes;
  int fault = 0;
  bool chunksFull = true;  // every chunk but the last was as long as asked for
};

Drained Drain(ByteSource* source, size_t chunk) {
  Drained d;
  std::vector<char> buf(chunk);
  bool shortSeen = false;
  for (;;) {
    size_t got = source->Read(buf.data(), chunk);
    if (got == 0) break;
    if (shortSeen) d.chunksFull = false;
    if (got < chunk) shortSeen = true;
    d.bytes.append(buf.data(), got);
  }
  d.fault = source->Fault();
  // The end stays the end.
  EXPECT_EQ(source->Read(buf.data(), chunk), 0u);
  return d;
}

const size_t kChunks[] = {1, 7, 4096, 1 << 20};

// One way in, made over the given bytes; what it needs besides (a file, a stream) lives
// in the holder as long as the source.
struct Holder {
  kelp_test::TempDir dir;
  std::istringstream stream;
  FILE* file = nullptr;
  ~Holder() {
    if (file) fclose(file);
  }
};

struct Way {
  const char* name;
  bool detectsGzip;
  std::function<std::unique_ptr<ByteSource>(const std::string&, Holder*, Inflater)> make;
};

std::string WriteFile(Holder* h, const std::string& bytes) {
  std::string path = h->dir.Path("input");
  kelp_test::WritePlain(path, bytes);
  return path;
}

const Way kWays[] = {
    {"Memory", false,
     [](const std::string& bytes, Holder*, Inflater) {
       return kelp::MemorySource(bytes.data(), bytes.size());
     }},
    {"OpenFile", true,
     [](const std::string& bytes, Holder* h, Inflater inflater) {
       int error = 0;
       std::string path = WriteFile(h, bytes);
       if (inflater == Inflater::kDefault) return kelp::OpenFileSource(path.c_str(), &error);
       h->file = fopen(path.c_str(), "rb");
       return kelp::GzipDetectingSource(kelp::RawFileSource(h->file), inflater);
     }},
    {"CFile", true,
     [](const std::string& bytes, Holder* h, Inflater inflater) {
       h->file = fopen(WriteFile(h, bytes).c_str(), "rb");
       if (inflater == Inflater::kDefault) return kelp::FileSource(h->file);
       return kelp::GzipDetectingSource(kelp::RawFileSource(h->file), inflater);
     }},
    {"Stream", true,
     [](const std::string& bytes, Holder* h, Inflater inflater) {
       h->stream.str(bytes);
       if (inflater == Inflater::kDefault) return kelp::StreamSource(h->stream);
       return kelp::GzipDetectingSource(kelp::RawStreamSource(h->stream), inflater);
     }},
};

std::vector<Inflater> Inflaters() {
  std::vector<Inflater> all = {Inflater::kDefault, Inflater::kZlib};
  if (kelp::HaveIsal()) all.push_back(Inflater::kIsal);
  return all;
}

const char* InflaterName(Inflater inflater) {
  switch (inflater) {
    case Inflater::kZlib:
      return "zlib";
    case Inflater::kIsal:
      return "ISA-L";
    case Inflater::kDefault:
      break;
  }
  return "default";
}

Drained Through(const Way& way, const std::string& bytes, size_t chunk,
                Inflater inflater = Inflater::kDefault) {
  Holder holder;
  std::unique_ptr<ByteSource> source = way.make(bytes, &holder, inflater);
  EXPECT_NE(source, nullptr) << way.name;
  if (!source) return Drained();
  return Drain(source.get(), chunk);
}

TEST(ByteSources, GiveTheBytesInTheChunksAskedFor) {
  const std::string inputs[] = {"", "<", Records(300000), std::string("a\0b\r\n", 5)};
  for (const Way& way : kWays)
    for (const std::string& input : inputs)
      for (size_t chunk : kChunks) {
        SCOPED_TRACE(std::string(way.name) + " chunk " + std::to_string(chunk) + " size " +
                     std::to_string(input.size()));
        Drained d = Through(way, input, chunk);
        EXPECT_EQ(d.fault, 0);
        EXPECT_TRUE(d.chunksFull);
        EXPECT_TRUE(d.bytes == input);
      }
}

TEST(ByteSources, InflateGzipFoundByItsContent) {
  const std::string text = Records(400000);
  const std::string gz = Gzip(text);
  ASSERT_GT(gz.size(), 64u * 1024);  // more than one fill of the input buffer
  for (const Way& way : kWays) {
    if (!way.detectsGzip) continue;
    for (Inflater inflater : Inflaters())
      for (size_t chunk : kChunks) {
        SCOPED_TRACE(std::string(way.name) + " " + InflaterName(inflater) + " chunk " +
                     std::to_string(chunk));
        Drained d = Through(way, gz, chunk, inflater);
        EXPECT_EQ(d.fault, 0);
        EXPECT_TRUE(d.chunksFull);
        EXPECT_TRUE(d.bytes == text);
      }
  }
}

TEST(ByteSources, MemoryIsNeverTakenForGzip) {
  const std::string gz = Gzip("<a/>");
  Drained d = Through(kWays[0], gz, 4096);
  EXPECT_EQ(d.bytes, gz);
}

// gzip inputs whose reading zlib's gzip reader decides: the sources must give the same
// bytes, and fail exactly where it reports an error.
struct GzipCase {
  const char* name;
  std::function<std::string()> bytes;
};

std::string Cut(const std::string& s, size_t keep) { return s.substr(0, keep); }

// A member with every optional header field: name, comment, extra field, header check.
std::string GzipWithHeaderFields(const std::string& text) {
  static char name[] = "records.xml", comment[] = "made for a test";
  static unsigned char extra[] = {'K', 'L', 4, 0, 1, 2, 3, 4};
  gz_header header = {};
  header.name = reinterpret_cast<Bytef*>(name);
  header.comment = reinterpret_cast<Bytef*>(comment);
  header.extra = extra;
  header.extra_len = sizeof extra;
  header.hcrc = 1;
  return Gzip(text, 6, &header);
}

// A first member that ends `before` bytes short of the sources' 64 KiB input buffer, so
// that what follows it is split by the buffer's edge.
std::string MemberEndingAt(size_t before) {
  const size_t edge = 64 * 1024 - before;
  std::string text = Records(edge);
  // Stored blocks grow with the text byte for byte, apart from a header of five bytes
  // for each block: step the length until the member has the size wanted.
  for (size_t length = edge - 18; length > edge - 400; --length) {
    std::string member = Gzip(text.substr(0, length), 0);
    if (member.size() == edge) return member;
  }
  ADD_FAILURE() << "no member of " << edge << " bytes";
  return std::string();
}

std::string Flipped(std::string s, size_t at) {
  s[at] = static_cast<char>(s[at] ^ 0x55);
  return s;
}

const GzipCase kGzipCases[] = {
    {"OneMember", [] { return Gzip(Records(5000)); }},
    {"SeveralMembers",
     [] { return Gzip(Records(100000)) + Gzip("") + Gzip("<b/>\n") + Gzip(Records(3000), 1); }},
    {"StoredBlocks", [] { return Gzip(Records(70000), 0); }},
    {"EmptyMember", [] { return Gzip(""); }},
    {"TrailingGarbage", [] { return Gzip("<a/>") + "garbage after it"; }},
    {"TrailingZeros", [] { return Gzip("<a/>") + std::string(512, '\0'); }},
    {"OneMagicByteAfter", [] { return Gzip("<a/>") + "\x1f"; }},
    {"BadMemberAfter", [] { return Gzip("<a/>") + "\x1f\x8bnot a member"; }},
    {"HeaderFields", [] { return GzipWithHeaderFields(Records(70000)) + Gzip("<b/>"); }},
    {"MagicAcrossBufferEdge", [] { return MemberEndingAt(1) + Gzip(Records(3000)); }},
    {"MemberEndsAtBufferEdge", [] { return MemberEndingAt(0) + Gzip(Records(3000)); }},
    {"GarbageByteAtBufferEdge", [] { return MemberEndingAt(1) + "\x1f"; }},
    {"CutInHeader", [] { return Cut(Gzip("<a/>"), 5); }},
    {"MagicOnly", [] { return std::string("\x1f\x8b"); }},
    {"CutInData", [] { return Cut(Gzip(Records(200000)), 60000); }},
    {"CutInTrailer",
     [] {
       std::string g = Gzip(Records(2000));
       return Cut(g, g.size() - 3);
     }},
    {"SecondMemberCut", [] { return Gzip("<a/>") + Cut(Gzip(Records(9000)), 100); }},
    {"DamagedData",
     [] {
       std::string g = Gzip(Records(90000));
       return Flipped(g, g.size() / 2);
     }},
    {"WrongCheckValue",
     [] {
       std::string g = Gzip(Records(2000));
       return Flipped(g, g.size() - 6);
     }},
    {"WrongLength",
     [] {
       std::string g = Gzip(Records(2000));
       return Flipped(g, g.size() - 2);
     }},
    {"BadMethod", [] { return Flipped(Gzip("<a/>"), 2); }},
    {"NotGzip", [] { return std::string("\x1f<a/>"); }},
    {"OneByte", [] { return std::string("\x1f"); }},
};

TEST(ByteSources, ReadGzipAsZlibsGzipReaderDoes) {
  kelp_test::TempDir dir;
  for (const GzipCase& c : kGzipCases) {
    const std::string bytes = c.bytes();
    const std::string path = dir.Path(c.name);
    kelp_test::WritePlain(path, bytes);
    bool zlibOk = false;
    const std::string want = kelp_test::ReadGz(path, &zlibOk);
    for (const Way& way : kWays) {
      if (!way.detectsGzip) continue;
      for (Inflater inflater : Inflaters())
        for (size_t chunk : {size_t(1), size_t(4096), size_t(1) << 20}) {
          SCOPED_TRACE(std::string(c.name) + " " + way.name + " " + InflaterName(inflater) +
                       " chunk " + std::to_string(chunk));
          Drained d = Through(way, bytes, chunk, inflater);
          EXPECT_EQ(d.fault, zlibOk ? 0 : KELP_ERROR_COMPRESSED_DATA);
          // What comes before a fault is not promised; a whole input must be whole.
          if (zlibOk) {
            EXPECT_TRUE(d.bytes == want);
          }
        }
    }
  }
}

TEST(ByteSources, TheFirstFailureOfAGzipLoadIsTheSourcesFault) {
  // The tree's gzip load reports the same code for the same damaged file.
  kelp_test::TempFile file(Cut(Gzip(Records(50000)), 3000));
  KelpDocument doc;
  EXPECT_FALSE(doc.LoadFileGZ(file.name()));
  int error = 0;
  std::unique_ptr<ByteSource> source = kelp::OpenFileSource(file.name(), &error);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(Drain(source.get(), 4096).fault, doc.ErrorId());
}

TEST(ByteSources, ReportWhatCannotBeOpenedOrRead) {
  kelp_test::TempDir dir;
  int error = 0;
  EXPECT_EQ(kelp::OpenFileSource(dir.Path("missing").c_str(), &error), nullptr);
  EXPECT_EQ(error, KELP_ERROR_OPENING_FILE);
  error = 0;
  EXPECT_EQ(kelp::OpenFileSource(nullptr, &error), nullptr);
  EXPECT_EQ(error, KELP_ERROR_OPENING_FILE);

  // A directory opens, and its first read fails.
  error = 0;
  std::unique_ptr<ByteSource> directory = kelp::OpenFileSource(dir.path().c_str(), &error);
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(Drain(directory.get(), 64).fault, KELP_ERROR_OPENING_FILE);

  FILE* file = fopen(dir.path().c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::unique_ptr<ByteSource> cfile = kelp::FileSource(file);
  ASSERT_NE(cfile, nullptr);
  EXPECT_EQ(Drain(cfile.get(), 64).fault, KELP_ERROR_OPENING_FILE);
  fclose(file);

  std::unique_ptr<ByteSource> none = kelp::FileSource(nullptr);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(Drain(none.get(), 64).fault, KELP_ERROR_OPENING_FILE);
}

// A stream buffer that gives some bytes and then fails as a broken device would.
class FailingBuf : public std::streambuf {
 public:
  explicit FailingBuf(bool throws) : throws_(throws) {}

 protected:
  int_type underflow() override {
    if (given_ >= 100) {
      if (throws_) throw std::ios_base::failure("device gone");
      return traits_type::eof();
    }
    setg(buf_, buf_, buf_ + sizeof buf_);
    given_ += sizeof buf_;
    return traits_type::to_int_type(buf_[0]);
  }

 private:
  char buf_[10] = {'<', 'a', '>', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  int given_ = 0;
  bool throws_;
};

TEST(ByteSources, AStreamThatFailsIsAFaultNotAnException) {
  FailingBuf throwing(true);
  std::istream in(&throwing);
  in.exceptions(std::ios::badbit | std::ios::failbit | std::ios::eofbit);
  std::unique_ptr<ByteSource> source = kelp::StreamSource(in);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(Drain(source.get(), 7).fault, KELP_ERROR_OPENING_FILE);

  // A stream that merely ends is no fault, even when it is set to throw at its end.
  FailingBuf ending(false);
  std::istream quiet(&ending);
  quiet.exceptions(std::ios::badbit | std::ios::failbit | std::ios::eofbit);
  source = kelp::StreamSource(quiet);
  ASSERT_NE(source, nullptr);
  Drained d = Drain(source.get(), 7);
  EXPECT_EQ(d.fault, 0);
  EXPECT_EQ(d.bytes.size(), 100u);

  std::istringstream bad("<a/>");
  bad.setstate(std::ios::badbit);
  source = kelp::StreamSource(bad);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(Drain(source.get(), 7).fault, KELP_ERROR_OPENING_FILE);
}

// A stream buffer that hands out at most three bytes a call, as a device may.
class TrickleBuf : public std::streambuf {
 public:
  explicit TrickleBuf(std::string bytes) : bytes_(std::move(bytes)) {}

 protected:
  std::streamsize xsgetn(char* out, std::streamsize n) override {
    size_t take = std::min({static_cast<size_t>(n), size_t(3), bytes_.size() - at_});
    memcpy(out, bytes_.data() + at_, take);
    at_ += take;
    return static_cast<std::streamsize>(take);
  }
  int_type underflow() override { return traits_type::eof(); }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

TEST(ByteSources, AStreamThatGivesLittleAtATimeIsReadToItsEnd) {
  const std::string text = Records(100000);
  for (const std::string& bytes : {text, Gzip(text)}) {
    TrickleBuf trickle(bytes);
    std::istream in(&trickle);
    std::unique_ptr<ByteSource> source = kelp::StreamSource(in);
    ASSERT_NE(source, nullptr);
    Drained d = Drain(source.get(), 4096);
    EXPECT_EQ(d.fault, 0);
    EXPECT_TRUE(d.chunksFull);
    EXPECT_TRUE(d.bytes == text);
  }
}

TEST(ByteSources, ReadAPipeToItsEnd) {
  const std::string text = Records(200000);
  for (const std::string& bytes : {text, Gzip(text)}) {
    kelp_test::PipeFeeder pipe(bytes);
    std::unique_ptr<ByteSource> source = kelp::FileSource(pipe.stream());
    ASSERT_NE(source, nullptr);
    Drained d = Drain(source.get(), 5000);
    EXPECT_EQ(d.fault, 0);
    EXPECT_TRUE(d.chunksFull);
    EXPECT_TRUE(d.bytes == text);
  }
}

// A long compressed input that exists nowhere whole: one member of records, given again
// and again.
TEST(ByteSources, AllocateNothingWhileReading) {
  for (Inflater inflater : Inflaters()) {
    SCOPED_TRACE(InflaterName(inflater));
    std::unique_ptr<ByteSource> source = kelp::GzipDetectingSource(
        std::unique_ptr<ByteSource>(new kelp_test::RepeatedSource(Gzip(Records(1 << 20)), 40)),
        inflater);
    ASSERT_NE(source, nullptr);
    long counted = 0;
    size_t total = kelp_test::DrainCountingAllocations(source.get(), 65536, &counted);
    EXPECT_EQ(source->Fault(), 0);
    EXPECT_EQ(total, 40 * Records(1 << 20).size());
    EXPECT_EQ(counted, 0);
  }
}

TEST(ByteSources, MakingOneWithoutMemoryGivesNull) {
  const std::string gz = Gzip("<a/>");
  for (Inflater inflater : Inflaters()) {
    for (long nth = 1; nth < 8; ++nth) {
      SCOPED_TRACE(std::string(InflaterName(inflater)) + " allocation " + std::to_string(nth));
      long live = alloc_hook::Live();
      alloc_hook::Arm(nth, alloc_hook::kFailOnce);
      std::unique_ptr<ByteSource> source =
          kelp::GzipDetectingSource(kelp::MemorySource(gz.data(), gz.size()), inflater);
      bool failed = alloc_hook::Disarm();
      // Either no source, or one that works (ISA-L's state failing, zlib's stands in).
      if (source) {
        EXPECT_EQ(Drain(source.get(), 64).bytes, "<a/>");
      }
      source.reset();
      EXPECT_EQ(alloc_hook::Live(), live);
      if (!failed) break;
    }
  }
}

}  // namespace
