// KelpNode::Write into a host's KelpWriter: the choice of layout, the byte-order mark,
// and a writer that says stop or throws. That each layout gives the very bytes of its
// other channels is checked with those channels (print_test, printer_test, save_test).
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/print.h"
#include "support/trees.h"

namespace {

using namespace kelp_test::trees;
using kelp_test::Printed;
using kelp_test::StringWriter;
using kelp_test::Written;

// A document that prints to well over one of the writer's pieces.
KelpNode* LargeDocument() {
  KelpNode* root = El("r");
  for (int i = 0; i < 3000; ++i)
    root->LinkEndChild(El("item", {{"n", std::to_string(i)}}, {Tx("x")}));
  return Doc({root});
}

TEST(Writer, DefaultIsPrintAtDepthZero) {
  std::unique_ptr<KelpNode> doc(LargeDocument());
  StringWriter writer;
  EXPECT_TRUE(doc->Write(writer));
  EXPECT_EQ(writer.text, Printed(*doc));
  EXPECT_GT(writer.pieces, 1);
  EXPECT_FALSE(writer.emptyPiece);
}

TEST(Writer, LastLayoutSetHolds) {
  std::unique_ptr<KelpNode> e(El("e", {El("f")}));
  EXPECT_EQ(Written(*e,
                    [](KelpWriter& w) {
                      w.SetCompact();
                      w.SetIndented(1);
                    }),
            "    <e>\n        <f />\n    </e>");
  EXPECT_EQ(Written(*e,
                    [](KelpWriter& w) {
                      w.SetIndented(3);
                      w.SetCompact();
                    }),
            "<e><f /></e>");
}

TEST(Writer, NothingToWriteIsNoPiece) {
  KelpDocument empty;
  StringWriter writer;
  EXPECT_TRUE(empty.Write(writer));
  EXPECT_EQ(writer.pieces, 0);
}

// The mark comes only before a document that asks for one, and only when the writer
// asks for it, in every layout; it is the first thing SaveFile writes.
TEST(Writer, ByteOrderMarkOnRequest) {
  KelpDocument doc;
  doc.Parse("\xEF\xBB\xBF<a><b/></a>");
  ASSERT_TRUE(doc.UseBom());
  const std::string mark = "\xEF\xBB\xBF";
  EXPECT_EQ(Written(doc, [](KelpWriter&) {}), "<a>\n    <b />\n</a>\n");
  EXPECT_EQ(Written(doc, [](KelpWriter& w) { w.SetByteOrderMark(true); }),
            mark + "<a>\n    <b />\n</a>\n");
  EXPECT_EQ(Written(doc,
                    [](KelpWriter& w) {
                      w.SetByteOrderMark(true);
                      w.SetCompact();
                    }),
            mark + "<a><b /></a>");
  EXPECT_EQ(Written(*doc.RootElement(), [](KelpWriter& w) { w.SetByteOrderMark(true); }),
            "<a>\n    <b />\n</a>");

  KelpDocument plain;
  plain.Parse("<a/>");
  EXPECT_EQ(Written(plain, [](KelpWriter& w) { w.SetByteOrderMark(true); }), "<a />\n");
}

// Says stop on its `stopAt`th piece; counts every call.
class StoppingWriter : public KelpWriter {
 public:
  explicit StoppingWriter(int stopAt) : stopAt_(stopAt) {}
  bool Put(const char* bytes, size_t length) override {
    ++calls;
    if (calls == stopAt_) return false;
    text.append(bytes, length);
    return true;
  }
  int calls = 0;
  std::string text;

 private:
  int stopAt_;
};

TEST(Writer, FalseStopsTheWrite) {
  std::unique_ptr<KelpNode> doc(LargeDocument());
  StringWriter whole;
  ASSERT_TRUE(doc->Write(whole));
  ASSERT_GE(whole.pieces, 3);
  for (int stopAt : {1, 2, whole.pieces}) {
    StoppingWriter writer(stopAt);
    EXPECT_FALSE(doc->Write(writer)) << stopAt;
    EXPECT_EQ(writer.calls, stopAt) << "no piece after the one refused";
    EXPECT_EQ(whole.text.compare(0, writer.text.size(), writer.text), 0);
  }
}

class ThrowingWriter : public KelpWriter {
 public:
  bool Put(const char*, size_t) override {
    ++calls;
    throw std::runtime_error("disk on fire");
  }
  int calls = 0;
};

TEST(Writer, ExceptionPassesThrough) {
  std::unique_ptr<KelpNode> doc(LargeDocument());
  ThrowingWriter writer;
  EXPECT_THROW(doc->Write(writer), std::runtime_error);
  EXPECT_EQ(writer.calls, 1);
  writer.SetCompact();
  std::unique_ptr<KelpNode> small(El("e"));
  EXPECT_THROW(small->Write(writer), std::runtime_error);
  EXPECT_EQ(writer.calls, 2);
}

}  // namespace
