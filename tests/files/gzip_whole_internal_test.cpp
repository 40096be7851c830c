// Whole-text gzip compression: what it makes inflates back to the text, and it is never
// larger than zlib's level 9 where the two are compared.
#include <stdlib.h>
#include <zlib.h>

#include <string>

#include <gtest/gtest.h>

#include "files/gzip_whole.h"
#include "support/gzip.h"

namespace {

std::string Inflated(const std::string& gz) {
  z_stream z = {};
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  std::string out;
  char buf[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  int r;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  } while (r == Z_OK);
  EXPECT_EQ(r, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);  // one member, nothing after it
  inflateEnd(&z);
  return out;
}

size_t ZlibLevel9Size(const std::string& text) { return kelp_test::Gzip(text, 9).size(); }

std::string Compressed(const std::string& text) {
  char* out = nullptr;
  size_t length = 0;
  EXPECT_TRUE(kelp::GzipWhole(text.data(), text.size(), &out, &length));
  std::string gz(out ? out : "", length);
  free(out);
  return gz;
}

// Small icon-like texts, where either library can win by a few bytes.
std::string Icon(int seed) {
  std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">\n";
  for (int i = 0; i < 3 + seed % 40; ++i)
    text += "    <path d=\"m " + std::to_string((seed * 37 + i * 11) % 97) + " " +
            std::to_string((seed * 13 + i * 7) % 89) + " h 3 v " + std::to_string(i % 9) +
            " z\" fill=\"#" + std::to_string(100000 + (seed * i) % 899999) + "\"/>\n";
  return text + "</svg>\n";
}

TEST(GzipWhole, InflatesBackToTheText) {
  if (!kelp::CompressesWhole()) GTEST_SKIP() << "built without libdeflate";
  std::string varied;
  for (int i = 0; i < 200000; ++i) varied += "<e n=\"" + std::to_string(i * 7919 % 100003) + "\"/>";
  for (const std::string& text :
       {std::string(), std::string("<a/>\n"), std::string(3u << 20, ' '), Icon(1), varied}) {
    EXPECT_EQ(Inflated(Compressed(text)), text) << text.size() << " bytes";
  }
}

// zlib's writer names the system Unix; so do large texts, which zlib does not make.
TEST(GzipWhole, HeaderNamesTheSystemAsZlibDoes) {
  if (!kelp::CompressesWhole()) GTEST_SKIP() << "built without libdeflate";
  std::string gz = Compressed(std::string(1u << 20, 'x'));
  ASSERT_GT(gz.size(), 10u);
  EXPECT_EQ(gz.substr(0, 4), std::string("\x1f\x8b\x08\x00", 4));  // no name, no extra
  EXPECT_EQ(gz[9], 3);
}

// Where libdeflate would come out larger by a few bytes (37 of these 300 icons), small
// texts take zlib's level 9.
TEST(GzipWhole, SmallTextsAreNeverLargerThanZlibsLevel9) {
  if (!kelp::CompressesWhole()) GTEST_SKIP() << "built without libdeflate";
  for (int seed = 0; seed < 300; ++seed) {
    std::string text = Icon(seed);
    std::string gz = Compressed(text);
    EXPECT_LE(gz.size(), ZlibLevel9Size(text)) << "seed " << seed;
    EXPECT_EQ(Inflated(gz), text);
  }
}

// Past the size where zlib takes over, both make a valid file of the text, of about
// the size zlib's level 9 makes.
TEST(GzipWhole, TextsAroundTheHandOverInflateBack) {
  if (!kelp::CompressesWhole()) GTEST_SKIP() << "built without libdeflate";
  std::string text;
  for (int i = 0; text.size() < (40u << 10); ++i) text += Icon(i);
  for (size_t size :
       {size_t(16u << 10) - 1, size_t(16u << 10), size_t(16u << 10) + 1, size_t(40u << 10)}) {
    std::string part = text.substr(0, size);
    std::string gz = Compressed(part);
    EXPECT_EQ(Inflated(gz), part) << size;
    EXPECT_EQ(gz[9], 3) << size;
    EXPECT_LE(gz.size(), ZlibLevel9Size(part) + ZlibLevel9Size(part) / 50) << size;
  }
}

TEST(GzipWhole, WithoutLibdeflateSavesStream) {
  if (kelp::CompressesWhole()) GTEST_SKIP() << "built with libdeflate";
  char* out = nullptr;
  size_t length = 0;
  EXPECT_FALSE(kelp::GzipWhole("<a/>", 4, &out, &length));
  EXPECT_EQ(out, nullptr);
}

}  // namespace
