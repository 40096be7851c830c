// Parse, print, parse and print again: the two printed texts are identical, in the
// indented layout of Print and in the compact layout of the output operators. The
// documents cover every node kind, escaping, both quote characters and the encodings.
#include <string>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "support/print.h"

namespace {

const char* const kDocuments[] = {
    "<a/>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<root><child/></root>",
    "<a x='1' y=\"two words\" z='say \"hi\"' w=\"it's\"/>",
    "<a x='&lt;&amp;&gt;&quot;&apos;'>a &lt; b &amp; c &gt; d</a>",
    "<a>  lots   of\n\n white\tspace  </a>",
    "<a>x<b/>y<c>z</c><!-- between --></a>",
    "<r><![CDATA[ <raw> & ]]><![CDATA[]]></r>",
    "<!-- top --><!DOCTYPE r [ <!ENTITY e 'v'> ]><r/><?pi data?>",
    "<r><a><b><c><d>deep</d></c></b></a><e/></r>",
    "<?xml version='1.0'?><r attr='\xC3\xA9'>caf\xC3\xA9 &#x20AC;</r>",
    "<?xml version='1.0' encoding='ISO-8859-1'?><r>\xE9t\xE9 &#xE9;</r>",
    "\xEF\xBB\xBF<r>marked</r>",
    "<r>&#65;&#x42;&#x43;</r>",
    "<r x=unquoted y=a&lt;b></r>",
    "<r>\n  <item id='1'>one</item>\n  <item id='2'>two</item>\n  <empty></empty>\n</r>",
};

class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, PrintsTheSameAfterAReparse) {
  KelpDocument first;
  ASSERT_NE(first.Parse(GetParam()), nullptr) << first.ErrorDesc();

  for (bool compact : {false, true}) {
    auto print = [compact](const KelpDocument& doc) {
      return compact ? kelp_test::Compact(doc) : kelp_test::Printed(doc);
    };
    std::string once = print(first);
    KelpDocument second;
    ASSERT_NE(second.Parse(once.c_str()), nullptr) << second.ErrorDesc() << "\n" << once;
    EXPECT_EQ(print(second), once);
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, RoundTrip, ::testing::ValuesIn(kDocuments));

}  // namespace
