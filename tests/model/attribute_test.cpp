// Attributes and their set: order, the end-of-list rule, lookup and value conversions.
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelpdll.h"
#include "model/run_on.h"

namespace {

// A set that owns what it holds, as an element does, so tests do not leak.
class OwnedSet : public ::testing::Test {
 protected:
  // This body runs before the member set is destroyed, and in a build with assertions the set must
  // be empty by then. First is asked anew each round because a walk by Next would stop early at an
  // attribute whose name and value are both empty. Removing comes before deleting, so the set
  // never links to a freed attribute.
  ~OwnedSet() override {
    while (KelpAttribute* first = set.First()) {
      set.Remove(first);
      delete first;
    }
  }
  // The attribute belongs to the fixture from here on. A test that removes it must delete it or
  // add it again.
  KelpAttribute* Add(const char* name, const char* value) {
    KelpAttribute* attribute = new KelpAttribute(name, value);
    set.Add(attribute);
    return attribute;
  }
  std::string Forward() const {
    std::string names;
    for (const KelpAttribute* a = set.First(); a; a = a->Next()) names += a->Name();
    return names;
  }
  // Follows the back links separately from Forward, so a removal that mended one direction alone
  // would show up.
  std::string Backward() const {
    std::string names;
    for (const KelpAttribute* a = set.Last(); a; a = a->Previous()) names += a->Name();
    return names;
  }

  KelpAttributeSet set;
};

TEST_F(OwnedSet, ANewSetIsEmpty) {
  EXPECT_EQ(set.First(), nullptr);
  EXPECT_EQ(set.Last(), nullptr);
  EXPECT_EQ(set.Find("a"), nullptr);
  EXPECT_EQ(set.Find(std::string("")), nullptr);
}

TEST_F(OwnedSet, KeepsTheOrderOfAdding) {
  KelpAttribute* a = Add("a", "1");
  KelpAttribute* b = Add("b", "2");
  KelpAttribute* c = Add("c", "3");
  EXPECT_EQ(set.First(), a);
  EXPECT_EQ(set.Last(), c);
  EXPECT_EQ(a->Next(), b);
  EXPECT_EQ(b->Next(), c);
  EXPECT_EQ(c->Next(), nullptr);
  EXPECT_EQ(c->Previous(), b);
  EXPECT_EQ(b->Previous(), a);
  EXPECT_EQ(a->Previous(), nullptr);
}

TEST_F(OwnedSet, RemovingRelinksTheNeighboursAndFreesTheAttribute) {
  Add("a", "1");
  KelpAttribute* b = Add("b", "2");
  Add("c", "3");
  set.Remove(b);
  EXPECT_EQ(Forward(), "ac");
  EXPECT_EQ(Backward(), "ca");
  // Removal clears both links of b but leaves its name and value alone. Added again it goes to the
  // end, not to its old place, hence "acb". From then on the fixture's destructor deletes it, so
  // the test does not.
  EXPECT_EQ(b->Next(), nullptr);
  EXPECT_EQ(b->Previous(), nullptr);
  EXPECT_STREQ(b->Name(), "b");
  EXPECT_STREQ(b->Value(), "2");
  // Free again, it can join a set anew.
  set.Add(b);
  EXPECT_EQ(Forward(), "acb");
}

TEST_F(OwnedSet, RemovingTheOnlyAttributeEmptiesTheSet) {
  KelpAttribute* a = Add("a", "1");
  set.Remove(a);
  // Once removed, the attribute is out of reach of the fixture's destructor, so the test deletes
  // it.
  delete a;
  EXPECT_EQ(set.First(), nullptr);
  EXPECT_EQ(set.Last(), nullptr);
}

// The check is made on the neighbour, not on the attribute asked. With x, blank, y in the set, x
// sees nothing after it and y nothing before it, while blank itself still reaches both.
TEST_F(OwnedSet, AnEmptyNameAndValueEndsTheWalk) {
  KelpAttribute* x = Add("x", "1");
  KelpAttribute* blank = Add("", "");
  KelpAttribute* y = Add("y", "2");
  EXPECT_EQ(x->Next(), nullptr);
  EXPECT_EQ(y->Previous(), nullptr);
  EXPECT_EQ(blank->Next(), y);
  EXPECT_EQ(blank->Previous(), x);
}

// Either part being filled is enough to keep the walk going, so it passes through both half-empty
// attributes in each direction.
TEST_F(OwnedSet, OnlyBothEmptyTogetherMarkTheEnd) {
  KelpAttribute* x = Add("x", "1");
  KelpAttribute* valued = Add("", "v");
  KelpAttribute* named = Add("n", "");
  KelpAttribute* y = Add("y", "2");
  EXPECT_EQ(x->Next(), valued);
  EXPECT_EQ(valued->Next(), named);
  EXPECT_EQ(named->Next(), y);
  EXPECT_EQ(y->Previous(), named);
  EXPECT_EQ(named->Previous(), valued);
}

TEST_F(OwnedSet, AValueOfOneNulByteIsNotEmpty) {
  KelpAttribute* x = Add("x", "1");
  // The length is given explicitly: built from a plain C string, the value would stop at the 0 and
  // be empty. The walk must look at the string's size, which is 1.
  KelpAttribute* nul = new KelpAttribute(std::string(""), std::string("\0", 1));
  set.Add(nul);
  KelpAttribute* y = Add("y", "2");
  EXPECT_EQ(x->Next(), nul);
  EXPECT_EQ(y->Previous(), nul);
}

TEST(AttributeTest, AFreeAttributeHasNoNeighbours) {
  KelpAttribute free("a", "1");
  EXPECT_EQ(free.Next(), nullptr);
  EXPECT_EQ(free.Previous(), nullptr);
  KelpAttribute blank;
  EXPECT_EQ(blank.Next(), nullptr);
  EXPECT_EQ(blank.Previous(), nullptr);
}

// "a" is a prefix of "ab", so a comparison that stopped early could return the wrong one.
TEST_F(OwnedSet, FindMatchesTheWholeNameCaseSensitively) {
  KelpAttribute* a = Add("a", "1");
  KelpAttribute* ab = Add("ab", "2");
  EXPECT_EQ(set.Find("a"), a);
  EXPECT_EQ(set.Find(std::string("ab")), ab);
  EXPECT_EQ(set.Find("A"), nullptr);
  EXPECT_EQ(set.Find(std::string("A")), nullptr);
  EXPECT_EQ(set.Find("b"), nullptr);
  // The const reference makes the call choose the const overload of Find.
  const KelpAttributeSet& constSet = set;
  EXPECT_EQ(constSet.Find(std::string("a")), a);
}

TEST_F(OwnedSet, AddingADuplicateNameIsCaughtOrAppended) {
  KelpAttribute* first = Add("a", "1");
  // Owned here until the set takes it: where the assertion stops the addition (in a
  // child process), this process still holds it.
  std::unique_ptr<KelpAttribute> duplicate(new KelpAttribute("a", "2"));
  KELP_MISUSE(set.Add(duplicate.get()), "!Find( KELP_STRING( addMe->Name() ) )");
  // Add has linked the duplicate by now, so release gives up the pointer; otherwise both the
  // unique_ptr and the fixture's destructor would delete it.
  EXPECT_EQ(first->Next(), duplicate.release());
  // With two attributes of one name, Find gives the one added first.
  EXPECT_EQ(set.Find("a"), first);
}

TEST_F(OwnedSet, RemovingAnAttributeOfNoSetChangesNothing) {
  Add("a", "1");
  Add("b", "2");
  // Has the same name and value as the first attribute in the set, so Remove has to recognise
  // members by address and not by content.
  KelpAttribute stranger("a", "1");
  KELP_MISUSE(set.Remove(&stranger), "0");
  EXPECT_EQ(Forward(), "ab");
  EXPECT_EQ(stranger.Next(), nullptr);
}

TEST(AttributeTest, ConstructorsAndSettersStoreTheTexts) {
  KelpAttribute empty;
  EXPECT_STREQ(empty.Name(), "");
  EXPECT_STREQ(empty.Value(), "");
  EXPECT_EQ(empty.Row(), 0);
  EXPECT_EQ(empty.GetUserData(), nullptr);
  KelpAttribute fromStrings(std::string("n"), std::string("v"));
  EXPECT_EQ(fromStrings.NameString(), "n");
  EXPECT_STREQ(fromStrings.Value(), "v");
  fromStrings.SetValue("w");
  EXPECT_STREQ(fromStrings.Value(), "w");
  fromStrings.SetValue(std::string("x"));
  EXPECT_EQ(fromStrings.ValueStr(), "x");
}

struct IntCase {
  const char* name;
  const char* value;
  int result;  // of QueryIntValue
  int out;     // what it writes, or what the output held before (7) when it writes nothing
  int atoi;    // IntValue
};

// Reading skips leading space and stops at the first character that does not fit, so "12abc" gives
// 12 and "3.9" gives 3. Without a digit the query reports the wrong type and writes nothing, while
// the plain read gives 0.
const IntCase kIntCases[] = {
    {"Plain", "42", KELP_SUCCESS, 42, 42},
    {"LeadingSpace", " 42", KELP_SUCCESS, 42, 42},
    {"Negative", "-17", KELP_SUCCESS, -17, -17},
    {"Plus", "+5", KELP_SUCCESS, 5, 5},
    {"TrailingText", "12abc", KELP_SUCCESS, 12, 12},
    {"Fraction", "3.9", KELP_SUCCESS, 3, 3},
    {"Letters", "abc", KELP_WRONG_TYPE, 7, 0},
    {"Empty", "", KELP_WRONG_TYPE, 7, 0},
    {"OnlySign", "-", KELP_WRONG_TYPE, 7, 0},
    {"Max", "2147483647", KELP_SUCCESS, INT_MAX, INT_MAX},
    {"Min", "-2147483648", KELP_SUCCESS, INT_MIN, INT_MIN},
    // Out of range: the query refuses, the plain read saturates.
    {"AboveMax", "2147483648", KELP_WRONG_TYPE, 7, INT_MAX},
    {"FarAboveMax", "99999999999999999999999", KELP_WRONG_TYPE, 7, INT_MAX},
    {"BelowMin", "-2147483649", KELP_WRONG_TYPE, 7, INT_MIN},
};

class IntConversion : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntConversion, QueryAndPlainRead) {
  const IntCase& c = GetParam();
  KelpAttribute attribute("n", c.value);
  // No successful row expects 7, so an output left unwritten cannot pass for a written one.
  int out = 7;
  EXPECT_EQ(attribute.QueryIntValue(&out), c.result);
  EXPECT_EQ(out, c.out);
  EXPECT_EQ(attribute.IntValue(), c.atoi);
}

INSTANTIATE_TEST_SUITE_P(Values, IntConversion, ::testing::ValuesIn(kIntCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct DoubleCase {
  const char* name;
  const char* value;
  int result;
  double out;  // written, or the 0.25 held before
  double atof;
};

// The expected numbers have exact binary forms, so they can be compared without a tolerance.
// "0x1p3" is 1 times 2 to the power 3, which is 8, and "1,5" stops at the comma and gives 1.
const DoubleCase kDoubleCases[] = {
    {"Fraction", "3.25", KELP_SUCCESS, 3.25, 3.25},
    {"TrailingUnit", "1.5kg", KELP_SUCCESS, 1.5, 1.5},
    {"LeadingSpace", "  -2", KELP_SUCCESS, -2.0, -2.0},
    {"Exponent", "1e3", KELP_SUCCESS, 1000.0, 1000.0},
    {"Integer", "42", KELP_SUCCESS, 42.0, 42.0},
    {"Letters", "abc", KELP_WRONG_TYPE, 0.25, 0.0},
    {"Empty", "", KELP_WRONG_TYPE, 0.25, 0.0},
    {"CommaIsNoPoint", "1,5", KELP_SUCCESS, 1.0, 1.0},
    {"HexFloat", "0x1p3", KELP_SUCCESS, 8.0, 8.0},
    // A scan that reads a prefix of a longer number form and then finds no number there
    // converts nothing, though atof still gives the shorter number it saw.
    {"HexPrefixWithoutDigits", "0x", KELP_WRONG_TYPE, 0.25, 0.0},
    {"SignedHexPrefixWithoutDigits", " -0xg", KELP_WRONG_TYPE, 0.25, -0.0},
    {"CutShortInfinity", "infinit", KELP_WRONG_TYPE, 0.25, HUGE_VAL},
};

class DoubleConversion : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleConversion, QueryAndPlainRead) {
  const DoubleCase& c = GetParam();
  KelpAttribute attribute("d", c.value);
  // No successful row expects 0.25, so it shows that a failed query left the output alone.
  double out = 0.25;
  EXPECT_EQ(attribute.QueryDoubleValue(&out), c.result);
  EXPECT_EQ(out, c.out);
  // -0.0 and 0.0 compare equal, so the sign of a zero result is not checked here.
  EXPECT_EQ(attribute.DoubleValue(), c.atof);
}

INSTANTIATE_TEST_SUITE_P(Values, DoubleConversion, ::testing::ValuesIn(kDoubleCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Doubles are stored with six decimals, so the text can lose precision: 1.0 / 3.0 becomes
// "0.333333" and 1e-9 becomes "0.000000".
TEST(AttributeTest, SetNumbersStoresTheirDecimalText) {
  KelpAttribute attribute("n", "");
  const struct {
    int value;
    const char* text;
  } ints[] = {{-17, "-17"}, {0, "0"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& c : ints) {
    // One attribute serves all rows, so each call must replace the previous text completely.
    attribute.SetIntValue(c.value);
    EXPECT_STREQ(attribute.Value(), c.text);
  }
  const struct {
    double value;
    const char* text;
  } doubles[] = {{2.5, "2.500000"},       {-0.5, "-0.500000"}, {0.0, "0.000000"},
                 {1.0 / 3.0, "0.333333"}, {1e-9, "0.000000"},  {123456789.0, "123456789.000000"}};
  for (const auto& c : doubles) {
    attribute.SetDoubleValue(c.value);
    EXPECT_STREQ(attribute.Value(), c.text);
  }
}

TEST(AttributeSetTest, DestroyingANonEmptySetDeletesNothing) {
  // Lives on the stack, so the set must not delete it.
  KelpAttribute held("a", "1");
  KelpAttributeSet* set = new KelpAttributeSet;
  set->Add(&held);
#ifdef NDEBUG
  delete set;
  EXPECT_STREQ(held.Name(), "a");  // still alive: the set never deletes
#else
  // The assertion stops the deletion in a child process; this one empties the set first.
  EXPECT_DEATH(delete set, kelp_test::Literal("sentinel.next == &sentinel"));
  // The set has to be empty before the deletion in this process, or the same assertion would stop
  // the test itself.
  set->Remove(&held);
  delete set;
#endif
}

}  // namespace
