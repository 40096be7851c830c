// A repeated attribute name is found however many attributes an element has: the later
// value wins and the element parse ends, exactly as for an element with a few.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/errors.h"

namespace {

// "<e a0='0' a1='1' ... a{count-1}='{count-1}'" followed by `tail`.
std::string StartTag(int count, const std::string& tail) {
  std::string xml = "<e";
  for (int i = 0; i < count; ++i) xml += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
  return xml + tail;
}

struct RepeatCase {
  const char* name;
  int count;     // attributes before the repeated one
  int repeated;  // the index whose name comes again
};

class RepeatedName : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedName, KeepsTheLaterValueAndEndsTheParse) {
  const RepeatCase& c = GetParam();
  const std::string again = " a" + std::to_string(c.repeated) + "='new'";
  const std::string xml = StartTag(c.count, again + "/><next/>");
  KelpDocument doc;
  EXPECT_EQ(doc.Parse(xml.c_str()), nullptr);
  // Reported at the repeated name, on the first row.
  const int col = static_cast<int>(xml.find(again)) + 2;
  EXPECT_TRUE(kelp_test::HasError(doc, KELP_ERROR_READING_ATTRIBUTES, 1, col));
  const KelpElement* e = doc.RootElement();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->NextSibling(), nullptr);  // the parse stopped there
  int attributes = 0;
  for (const KelpAttribute* a = e->FirstAttribute(); a; a = a->Next()) ++attributes;
  EXPECT_EQ(attributes, c.count);
  EXPECT_STREQ(e->Attribute(("a" + std::to_string(c.repeated)).c_str()), "new");
}

const RepeatCase kRepeats[] = {
    {"AmongFew", 3, 1},        {"JustBelowTheIndex", 7, 6}, {"FirstOnceIndexed", 8, 0},
    {"LastOnceIndexed", 8, 7}, {"EarlyAmongMany", 300, 2},  {"LateAmongMany", 300, 299},
};

INSTANTIATE_TEST_SUITE_P(ManyAttributes, RepeatedName, ::testing::ValuesIn(kRepeats),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ManyAttributes, DistinctNamesAreAllKept) {
  const std::string xml = StartTag(5000, "/>");
  KelpDocument doc;
  ASSERT_NE(doc.Parse(xml.c_str()), nullptr) << doc.ErrorDesc();
  const KelpElement* e = doc.RootElement();
  EXPECT_STREQ(e->Attribute("a0"), "0");
  EXPECT_STREQ(e->Attribute("a4999"), "4999");
  EXPECT_STREQ(e->LastAttribute()->Name(), "a4999");
}

TEST(ManyAttributes, NamesAlikeButForOneByteAreDistinct) {
  // Names of every length around the hash's eight-byte blocks, differing in one byte.
  std::string xml = "<e";
  for (int length = 1; length <= 20; ++length)
    for (char last : {'a', 'b'}) xml += " " + std::string(length - 1, 'n') + last + "=''";
  KelpDocument doc;
  ASSERT_NE(doc.Parse((xml + "/>").c_str()), nullptr) << doc.ErrorDesc();
  int attributes = 0;
  for (const KelpAttribute* a = doc.RootElement()->FirstAttribute(); a; a = a->Next()) ++attributes;
  EXPECT_EQ(attributes, 40);
}

TEST(ManyAttributes, ARepeatOfAnAttributeTheElementHadBeforeItsParse) {
  // An element parsed directly keeps the attributes it had; a name read again among
  // many new ones still finds the old attribute.
  KelpElement e("old");
  e.SetAttribute("kept", "before");
  const std::string xml = StartTag(20, " kept='after'/>");
  EXPECT_EQ(e.Parse(xml.c_str()), nullptr);
  EXPECT_STREQ(e.Attribute("kept"), "after");
  EXPECT_STREQ(e.FirstAttribute()->Name(), "kept");
}

}  // namespace
