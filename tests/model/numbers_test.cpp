// Numbers as attribute text: very large doubles, and independence from the host's locale.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"

namespace {

const double kHuge[] = {1e300, -1e260,       1.7976931348623157e308, -1.7976931348623157e308,
                        1e248, 123456789e250};

TEST(HugeDoubleTest, AttributeValueReadsBackAsTheSameNumber) {
  for (double v : kHuge) {
    KelpAttribute attribute("d", "");
    attribute.SetDoubleValue(v);
    EXPECT_EQ(attribute.DoubleValue(), v) << attribute.Value();
    double out = 0;
    EXPECT_EQ(attribute.QueryDoubleValue(&out), KELP_SUCCESS);
    EXPECT_EQ(out, v);
  }
}

TEST(HugeDoubleTest, ElementAttributeReadsBackAsTheSameNumber) {
  for (double v : kHuge) {
    KelpElement e("e");
    e.SetDoubleAttribute("d", v);
    double out = 0;
    EXPECT_EQ(e.QueryDoubleAttribute("d", &out), KELP_SUCCESS) << e.Attribute("d");
    EXPECT_EQ(out, v) << e.Attribute("d");
  }
}

TEST(HugeDoubleTest, ANumberThatFitsKeepsItsFixedForm) {
  // Large magnitudes whose fixed text still fits are written exactly as "%f" writes them.
  for (double v : {1e200, -3.5e240}) {
    char expected[400];
    std::snprintf(expected, sizeof expected, "%f", v);
    KelpAttribute attribute("d", "");
    attribute.SetDoubleValue(v);
    EXPECT_STREQ(attribute.Value(), expected);
  }
}

// Numbers must be written and read as in the C locale even when the host has switched to
// a locale whose decimal separator is a comma.
class CommaLocale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"};
    for (const char* name : names)
      if (TryLocale(name)) return;
    // None installed: build one for this run, if the locale sources are there.
    char dir[] = "/tmp/kelp-locale-XXXXXX";
    if (!mkdtemp(dir)) return;
    localeDir = dir;
    std::string command =
        "localedef -i de_DE -f UTF-8 " + localeDir + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) return;
    setenv("LOCPATH", localeDir.c_str(), 1);
    TryLocale("de_DE.UTF-8");
  }
  static void TearDownTestSuite() {
    if (!localeDir.empty()) {
      unsetenv("LOCPATH");
      std::system(("rm -rf " + localeDir).c_str());
    }
  }
  static bool TryLocale(const char* name) {
    if (!std::setlocale(LC_ALL, name)) return false;
    bool comma = std::localeconv()->decimal_point[0] == ',';
    std::setlocale(LC_ALL, "C");
    if (comma) localeName = name;
    return comma;
  }

  void SetUp() override {
    if (localeName.empty()) GTEST_SKIP() << "no locale with a decimal comma can be had";
    ASSERT_NE(std::setlocale(LC_ALL, localeName.c_str()), nullptr);
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }

  static std::string localeName;
  static std::string localeDir;
};

std::string CommaLocale::localeName;
std::string CommaLocale::localeDir;

TEST_F(CommaLocale, DoublesAreWrittenWithAPoint) {
  KelpAttribute attribute("d", "");
  attribute.SetDoubleValue(2.5);
  EXPECT_STREQ(attribute.Value(), "2.500000");
  KelpElement e("e");
  e.SetDoubleAttribute("d", -0.25);
  EXPECT_STREQ(e.Attribute("d"), "-0.250000");
  e.SetDoubleAttribute("h", 1e300);
  double out = 0;
  EXPECT_EQ(e.QueryDoubleAttribute("h", &out), KELP_SUCCESS);
  EXPECT_EQ(out, 1e300);
}

TEST_F(CommaLocale, DoublesAreReadWithAPoint) {
  KelpAttribute attribute("d", "1.5");
  double out = 0;
  EXPECT_EQ(attribute.QueryDoubleValue(&out), KELP_SUCCESS);
  EXPECT_EQ(out, 1.5);
  EXPECT_EQ(attribute.DoubleValue(), 1.5);
  KelpElement e("e");
  e.SetAttribute("d", "3.25");
  double d = 0;
  e.Attribute("d", &d);
  EXPECT_EQ(d, 3.25);
  EXPECT_EQ(e.QueryDoubleAttribute(std::string("d"), &d), KELP_SUCCESS);
  EXPECT_EQ(d, 3.25);
  // A comma is no decimal separator in XML text.
  KelpAttribute comma("d", "1,5");
  EXPECT_EQ(comma.DoubleValue(), 1.0);
}

TEST_F(CommaLocale, IntegersAreUnaffected) {
  KelpElement e("e");
  e.SetAttribute("i", 1234567);
  e.SetAttribute(std::string("s"), -1234567);
  EXPECT_STREQ(e.Attribute("i"), "1234567");
  EXPECT_STREQ(e.Attribute("s"), "-1234567");
}

}  // namespace
