// Print and PrintGZ: the reference layout through a seekable temporary file, a memory
// stream and a gzip file, and the same layout through KelpNode::Write into a host's
// writer; pieces longer than any internal buffer.
#include "support/print.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "output/layout_samples.h"
#include "support/file_io.h"
#include "support/temp_dir.h"
#include "support/trees.h"

namespace {

using namespace kelp_test::trees;
using kelp_test::LayoutCase;

enum Channel { kTmpFile, kMemStream, kGzip, kWriter };

template <typename Write>
std::string Capture(Channel channel, Write write) {
  switch (channel) {
    case kTmpFile: {
      FILE* f = tmpfile();
      if (!f) return "<no tmpfile>";
      write(f, nullptr);
      std::string s = kelp_test::ReadStream(f);
      fclose(f);
      return s;
    }
    case kMemStream: {
      char* data = nullptr;
      size_t size = 0;
      FILE* f = open_memstream(&data, &size);
      if (!f) return "<no memstream>";
      write(f, nullptr);
      fclose(f);
      std::string s(data, size);
      free(data);
      return s;
    }
    case kWriter:
      return "<no stream>";
    case kGzip: {
      kelp_test::TempDir dir;
      const std::string path = dir.Path("print.gz");
      gzFile gz = gzopen(path.c_str(), "wb1");
      if (!gz) return "<no gzip>";
      write(nullptr, gz);
      gzclose(gz);
      return kelp_test::ReadGz(path);
    }
  }
  return "";
}

// What node.Print (or PrintGZ, for the gzip channel; Write with the indented layout
// at `depth`, for the writer) writes at `depth`.
std::string Printed(Channel channel, const KelpBase& node, int depth) {
  if (channel == kWriter) {
    const KelpNode* asNode = dynamic_cast<const KelpNode*>(&node);
    if (!asNode) return "<not a node>";
    return kelp_test::Written(*asNode, [depth](KelpWriter& w) { w.SetIndented(depth); });
  }
  return Capture(channel, [&](FILE* f, gzFile gz) {
    if (f)
      node.Print(f, depth);
    else
      node.PrintGZ(gz, depth);
  });
}

const char* ChannelName(Channel c) {
  switch (c) {
    case kTmpFile:
      return "TmpFile";
    case kMemStream:
      return "MemStream";
    case kGzip:
      return "Gzip";
    case kWriter:
      return "Writer";
  }
  return "";
}

// Each parameter pairs a channel with a sample, so every sample runs once per channel.
class Layout : public ::testing::TestWithParam<std::tuple<Channel, LayoutCase>> {};

TEST_P(Layout, WritesExactBytes) {
  const Channel channel = std::get<0>(GetParam());
  const LayoutCase& c = std::get<1>(GetParam());
  std::unique_ptr<KelpNode> node(c.build());
  EXPECT_EQ(Printed(channel, *node, c.depth), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Print, Layout,
                         ::testing::Combine(::testing::Values(kTmpFile, kMemStream, kGzip, kWriter),
                                            ::testing::ValuesIn(kelp_test::LayoutSamples())),
                         [](const auto& row) {
                           return std::string(ChannelName(std::get<0>(row.param))) + "_" +
                                  std::get<1>(row.param).name;
                         });

class Channels : public ::testing::TestWithParam<Channel> {};

// Every piece that can grow without bound must arrive whole; the formatted gzip write
// would drop anything longer than its internal buffer.
TEST_P(Channels, LongPiecesArriveWhole) {
  const std::string big(100000, 'x');
  std::unique_ptr<KelpNode> doc(Doc({El(big, {{big, big}}, {Tx(big)}), Comment(big), Unknown(big),
                                     El("c", {Cdata(big)}), Decl(big.c_str(), big.c_str())}));
  const std::string expected = "<" + big + " " + big + "=\"" + big + "\">" + big + "</" + big +
                               ">\n<!--" + big + "-->\n<" + big + ">\n<c><![CDATA[" + big +
                               "]]></c>\n<?xml version=\"" + big + "\" encoding=\"" + big +
                               "\" ?>\n";
  EXPECT_EQ(Printed(GetParam(), *doc, 0), expected);
}

TEST_P(Channels, EscapedTextLongerThanAnyBuffer) {
  std::string text;
  // Each 3 input bytes become 11, so 90,000 bytes of text grow to 330,000 while being escaped.
  for (int i = 0; i < 30000; ++i) text += "a<\n";
  std::string expected;
  for (int i = 0; i < 30000; ++i) expected += "a&lt;&#x0A;";
  std::unique_ptr<KelpNode> e(El("e", {Tx(text)}));
  EXPECT_EQ(Printed(GetParam(), *e, 0), "<e>" + expected + "</e>");
}

INSTANTIATE_TEST_SUITE_P(Print, Channels, ::testing::Values(kTmpFile, kMemStream, kGzip, kWriter),
                         [](const auto& row) { return std::string(ChannelName(row.param)); });

// An attribute prints itself to a stream, with no layout around it.
class Streams : public ::testing::TestWithParam<Channel> {};

TEST_P(Streams, AttributePrintsAloneWithoutIndentation) {
  KelpAttribute a("n", "v<");
  EXPECT_EQ(Printed(GetParam(), a, 3), "n=\"v&lt;\"");
}

// The three-argument forms write to the stream and to the string, whichever is given.
TEST_P(Streams, ThreeArgumentFormsWriteBothChannels) {
  KelpAttribute a("q", "say \"hi\"");
  KelpDeclaration d("1.0", "", "no");
  std::string fromAttribute = "keep:", fromDeclaration = "keep:";
  const std::string written = Capture(GetParam(), [&](FILE* f, gzFile gz) {
    if (f) {
      a.Print(f, 0, &fromAttribute);
      d.Print(f, 5, &fromDeclaration);
    } else {
      a.PrintGZ(gz, 0, &fromAttribute);
      d.PrintGZ(gz, 5, &fromDeclaration);
    }
  });
  EXPECT_EQ(written, "q='say &quot;hi&quot;'<?xml version=\"1.0\" standalone=\"no\" ?>");
  EXPECT_EQ(fromAttribute, "keep:q='say &quot;hi&quot;'");
  EXPECT_EQ(fromDeclaration, "keep:<?xml version=\"1.0\" standalone=\"no\" ?>");
}

INSTANTIATE_TEST_SUITE_P(Print, Streams, ::testing::Values(kTmpFile, kMemStream, kGzip),
                         [](const auto& row) { return std::string(ChannelName(row.param)); });

TEST(PrintToString, ThreeArgumentFormsWithoutStream) {
  KelpAttribute a("a", "1");
  KelpDeclaration d("1.0", "UTF-8", "");
  std::string out;
  a.Print(nullptr, 0, &out);
  a.PrintGZ(nullptr, 0, &out);
  d.Print(nullptr, 0, &out);
  d.PrintGZ(nullptr, 0, &out);
  EXPECT_EQ(out,
            "a=\"1\"a=\"1\"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
  a.Print(nullptr, 0, nullptr);  // no channel at all: nothing to do, nothing to crash
  d.PrintGZ(nullptr, 0, nullptr);
}

// Prints a chain of 2000 nested elements on a thread whose small stack could not hold
// one frame per level.
struct DeepPrints {
  std::string printed, compressed, written;
};

void* PrintDeepChain(void* arg) {
  auto* result = static_cast<DeepPrints*>(arg);
  const int kDepth = 2000;
  KelpDocument doc;
  KelpNode* node = &doc;
  for (int i = 0; i < kDepth; ++i) node = node->LinkEndChild(new KelpElement("a"));
  node->LinkEndChild(new KelpText("x"));
  result->printed = Capture(kTmpFile, [&](FILE* f, gzFile) { doc.Print(f, 0); });
  result->compressed = Capture(kGzip, [&](FILE*, gzFile gz) { doc.PrintGZ(gz, 0); });
  result->written = kelp_test::Written(doc, [](KelpWriter&) {});
  return nullptr;
}

TEST(PrintDeep, TreeDeeperThanTheStackAllows) {
  DeepPrints result;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 64 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, PrintDeepChain, &result), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);

  const std::string& printed = result.printed;
  const std::string innermost = std::string(1999 * 4, ' ') + "<a>x</a>\n";
  EXPECT_EQ(printed.compare(0, 4, "<a>\n"), 0);
  EXPECT_NE(printed.find(innermost), std::string::npos);
  // Each outer element at depth d writes 8d + 9 bytes, the innermost its indentation
  // and <a>x</a>, the document one line break.
  EXPECT_EQ(printed.size(), 8u * (1998 * 1999 / 2) + 9 * 1999 + 4 * 1999 + 8 + 1);
  EXPECT_EQ(printed.substr(printed.size() - 6), "\n</a>\n");
  EXPECT_TRUE(printed == result.compressed);
  EXPECT_TRUE(printed == result.written);
}

}  // namespace
