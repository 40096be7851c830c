// Numbers of every type as attribute values: SetAttribute has a form for each integer
// and floating type, so none is stored as another number, and the typed queries and
// getters read them back with the result codes of the existing queries.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "kelpdll.h"

namespace {

// Whether SetAttribute(name, value) picks exactly one overload for these argument types.
template <typename Name, typename Value, typename = void>
struct CanSet : std::false_type {};
// This specialisation is viable only if the call inside decltype compiles. An ambiguous or
// unmatched SetAttribute is a substitution failure, not an error, so the primary template answers
// false. Both arguments go through declval, so the value category of Name and Value counts: a
// plain type is tried as an rvalue, a reference type as what it refers to.
template <typename Name, typename Value>
struct CanSet<Name, Value,
              std::void_t<decltype(std::declval<KelpElement&>().SetAttribute(
                  std::declval<Name>(), std::declval<Value>()))>> : std::true_type {};

// Unscoped and without a fixed underlying type, so it reaches an integer overload only through
// promotion or conversion, never as an exact match. That makes it a separate case for overload
// resolution.
enum Plain { kPlainOne = 1 };

// The fixed-width and size aliases name the same types as some of the fundamental ones, but which
// ones depends on the platform, so both sets are listed. The last term, a const char* value,
// checks that the number overloads leave the text form callable.
template <typename Name>
constexpr bool kEveryNumberType = CanSet<Name, bool>::value&& CanSet<Name, char>::value&& CanSet<
    Name, signed char>::value&& CanSet<Name, unsigned char>::value&& CanSet<Name, wchar_t>::value&&
    CanSet<Name, char16_t>::value&& CanSet<Name, char32_t>::value&& CanSet<Name, short>::value&&
        CanSet<Name, unsigned short>::value&& CanSet<Name, int>::value&& CanSet<
            Name, unsigned>::value&& CanSet<Name, long>::value&& CanSet<Name,
                                                                        unsigned long>::value&&
            CanSet<Name, long long>::value&& CanSet<Name, unsigned long long>::value&& CanSet<
                Name, int8_t>::value&& CanSet<Name, uint8_t>::value&& CanSet<Name, int16_t>::value&&
                CanSet<Name, uint16_t>::value&& CanSet<Name, int32_t>::value&&
                    CanSet<Name, uint32_t>::value&& CanSet<Name, int64_t>::value&&
                        CanSet<Name, uint64_t>::value&& CanSet<Name, size_t>::value&&
                            CanSet<Name, ptrdiff_t>::value&& CanSet<Name, intmax_t>::value&& CanSet<
                                Name, uintmax_t>::value&& CanSet<Name, intptr_t>::value&&
                                CanSet<Name, Plain>::value&& CanSet<Name, float>::value&&
                                    CanSet<Name, double>::value&& CanSet<Name, long double>::value&&
                                        CanSet<Name, const int&>::value&&
                                            CanSet<Name, const char*>::value;

// Checked while compiling: one ambiguous pair stops the build of these tests instead of failing at
// run time.
static_assert(kEveryNumberType<const char*>, "SetAttribute(const char*, number) is ambiguous");
// The reference keeps the argument an array, as a four-letter literal is. It needs an
// array-to-pointer conversion to match const char* and a user-defined one to match std::string, so
// it is ranked separately from a plain pointer.
static_assert(kEveryNumberType<const char (&)[5]>, "SetAttribute(literal, number) is ambiguous");
static_assert(kEveryNumberType<std::string>, "SetAttribute(std::string, number) is ambiguous");
static_assert(kEveryNumberType<const std::string&>,
              "SetAttribute(const std::string&, number) is ambiguous");

// One SetAttribute call of each name form, and the text it must store.
struct Stored {
  // Also becomes part of the generated test name, so it must be unique in its table and hold only
  // letters, digits or underscores.
  const char* name;
  // The number is fixed inside the callable, which lets rows with values of different types share
  // one struct and one array.
  std::function<void(KelpElement&, const char* name)> byPointer;
  std::function<void(KelpElement&, const std::string& name)> byString;
  const char* text;
};

// A macro because the value expression must be pasted into both calls with its own static type:
// 0.1f has to arrive as a float and 'A' as a char, where a struct field would convert them all to
// one type. The lambdas capture nothing, so a value may not refer to a local variable.
#define KELP_STORED(label, value, text)                                              \
  {                                                                                  \
    label, [](KelpElement& e, const char* n) { e.SetAttribute(n, value); },          \
        [](KelpElement& e, const std::string& n) { e.SetAttribute(n, value); }, text \
  }

// The expected texts fix several rules. Characters are stored as their code, so 'A' gives "65". A
// float is written with the digits it needs as a float: 0.1f gives "0.1", though widened to double
// it would need 0.10000000149011612. The Long and SizeT rows assume 64-bit long and size_t.
const Stored kStored[] = {
    KELP_STORED("Int", -5, "-5"),
    KELP_STORED("IntMin", std::numeric_limits<int>::min(), "-2147483648"),
    KELP_STORED("Unsigned", 4000000000u, "4000000000"),
    KELP_STORED("Long", -9000000000L, "-9000000000"),
    KELP_STORED("SizeT", std::numeric_limits<size_t>::max(), "18446744073709551615"),
    KELP_STORED("Int64Min", std::numeric_limits<int64_t>::min(), "-9223372036854775808"),
    KELP_STORED("UInt64Max", std::numeric_limits<uint64_t>::max(), "18446744073709551615"),
    KELP_STORED("LongLong", 1234567890123LL, "1234567890123"),
    KELP_STORED("True", true, "1"),
    KELP_STORED("False", false, "0"),
    KELP_STORED("Char", 'A', "65"),
    KELP_STORED("Short", static_cast<short>(-7), "-7"),
    KELP_STORED("Enum", kPlainOne, "1"),
    KELP_STORED("DoubleFraction", 9.5, "9.5"),
    KELP_STORED("DoubleTenth", 0.1, "0.1"),
    KELP_STORED("DoubleWhole", 2.0, "2"),
    KELP_STORED("DoubleHuge", 1e300, "1e+300"),
    KELP_STORED("DoubleTiny", 5e-324, "5e-324"),
    KELP_STORED("DoubleNegativeZero", -0.0, "-0"),
    KELP_STORED("DoubleThird", 1.0 / 3, "0.3333333333333333"),
    KELP_STORED("FloatTenth", 0.1f, "0.1"),
    KELP_STORED("LongDoubleHalf", 0.5L, "0.5"),
};

#undef KELP_STORED

// Test output names the row, not its bytes.
void PrintTo(const Stored& row, std::ostream* out) { *out << row.name; }

class StoredText : public ::testing::TestWithParam<Stored> {};

// The two name forms write to separate attributes, so neither result can hide a failure of the
// other.
TEST_P(StoredText, IsTheNumberItselfThroughBothNameForms) {
  KelpElement e("e");
  GetParam().byPointer(e, "p");
  GetParam().byString(e, "s");
  EXPECT_STREQ(e.Attribute("p"), GetParam().text);
  EXPECT_STREQ(e.Attribute("s"), GetParam().text);
  // Setting again replaces the value in place.
  e.SetAttribute("p", "old");
  GetParam().byPointer(e, "p");
  EXPECT_STREQ(e.Attribute("p"), GetParam().text);
  // "p" was added before "s", so it is still first only if the second call changed the existing
  // attribute. Removing it and appending a new one would leave "s" in front.
  EXPECT_EQ(e.FirstAttribute()->NameString(), "p");
}

INSTANTIATE_TEST_SUITE_P(TypedAttributeTest, StoredText, ::testing::ValuesIn(kStored),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(TypedAttributeTest, DoublesReadBackExactly) {
  // The list covers repeating fractions, the largest finite double, a value near 1e-300 and the
  // neighbour of 1.0. That neighbour, 1.0000000000000002, needs 17 significant digits; with 16 it
  // would read back as 1.
  for (double v : {0.1, 1.0 / 3, 2.0 / 3 * 1e-300, 1.7976931348623157e308, -123.456e-7,
                   std::nextafter(1.0, 2.0)}) {
    KelpElement e("e");
    e.SetAttribute("d", v);
    double out = 0;
    ASSERT_EQ(e.QueryDoubleAttribute("d", &out), KELP_SUCCESS) << e.Attribute("d");
    // Exact equality is intended: the stored text must identify this very double, not a close one.
    EXPECT_EQ(out, v) << e.Attribute("d");
  }
}

// SetDoubleAttribute writes six decimals, so 0.5 becomes "0.500000", whereas SetAttribute stores
// the same number as "0.5". Callers may depend on either text, so the two must not be merged.
TEST(TypedAttributeTest, SetDoubleAttributeKeepsItsFixedForm) {
  KelpElement e("e");
  e.SetDoubleAttribute("d", 0.5);
  EXPECT_STREQ(e.Attribute("d"), "0.500000");
}

// Each typed query on one stored text: its result code and, on success, the number.
struct Query {
  const char* name;
  const char* text;
  // When this is not KELP_SUCCESS the number field is ignored, and the tables put 0 there.
  int result;
  long double number;  // wide enough for every type queried
};

const Query kBoolQueries[] = {
    {"True", "true", KELP_SUCCESS, 1},
    {"One", "1", KELP_SUCCESS, 1},
    {"Yes", "yes", KELP_SUCCESS, 1},
    {"On", "on", KELP_SUCCESS, 1},
    {"False", "false", KELP_SUCCESS, 0},
    {"Zero", "0", KELP_SUCCESS, 0},
    {"No", "no", KELP_SUCCESS, 0},
    {"Off", "off", KELP_SUCCESS, 0},
    {"Capitalised", "True", KELP_SUCCESS, 1},
    {"UpperCase", "OFF", KELP_SUCCESS, 0},
    {"MixedCase", "yEs", KELP_SUCCESS, 1},
    {"SpaceBefore", " true", KELP_WRONG_TYPE, 0},
    {"SpaceAfter", "no ", KELP_WRONG_TYPE, 0},
    {"LineBreakAfter", "on\n", KELP_WRONG_TYPE, 0},
    {"Prefix", "tru", KELP_WRONG_TYPE, 0},
    {"Longer", "yess", KELP_WRONG_TYPE, 0},
    {"OnlyTheFirstLetter", "y", KELP_WRONG_TYPE, 0},
    {"Two", "2", KELP_WRONG_TYPE, 0},
    {"ZeroOne", "01", KELP_WRONG_TYPE, 0},
    // Case folding is ASCII: a dotless capital I (U+0130 in UTF-8) is no "i".
    {"NotAsciiCase", "\xC4\xB0", KELP_WRONG_TYPE, 0},
    {"Empty", "", KELP_WRONG_TYPE, 0},
};

// The limit is 2^32 - 1: 4294967295 is read and 4294967296 is refused. A minus sign is refused
// even for "-0", whose value would fit. Leading space and trailing text are tolerated, so " 12abc"
// gives 12.
const Query kUnsignedQueries[] = {
    {"Large", "4000000000", KELP_SUCCESS, 4000000000.0L},
    {"Max", "4294967295", KELP_SUCCESS, 4294967295.0L},
    {"Plus", "+7", KELP_SUCCESS, 7},
    {"TrailingText", " 12abc", KELP_SUCCESS, 12},
    {"MinusOne", "-1", KELP_WRONG_TYPE, 0},
    {"MinusZero", "-0", KELP_WRONG_TYPE, 0},
    {"TooLarge", "4294967296", KELP_WRONG_TYPE, 0},
    {"NoDigits", "abc", KELP_WRONG_TYPE, 0},
};

// The minimum is built as -9223372036854775807.0L - 1. The comparison is exact only where long
// double has at least 63 bits of precision; with fewer, the maximum would round up to 2^63 and its
// cast to int64_t would be out of range.
const Query kInt64Queries[] = {
    {"Min", "-9223372036854775808", KELP_SUCCESS, -9223372036854775807.0L - 1},
    {"Max", "9223372036854775807", KELP_SUCCESS, 9223372036854775807.0L},
    {"TrailingText", "12abc", KELP_SUCCESS, 12},
    {"TooLarge", "9223372036854775808", KELP_WRONG_TYPE, 0},
    {"TooSmall", "-9223372036854775809", KELP_WRONG_TYPE, 0},
    {"NoDigits", "-", KELP_WRONG_TYPE, 0},
};

void PrintTo(const Query& row, std::ostream* out) { *out << row.name; }

// Runs the query of type Number through both name forms on an element holding the text,
// and expects the row's result; the output is written only on success.
template <typename Number>
void ExpectQuery(const Query& row, int (KelpElement::*byPointer)(const char*, Number*) const,
                 int (KelpElement::*byString)(const std::string&, Number*) const) {
  SCOPED_TRACE(row.text);
  KelpElement e("e");
  e.SetAttribute("v", row.text);
  // A marker that shows whether the query wrote its output. For bool the cast gives true, so a
  // refused query that stored false would be noticed.
  const Number untouched = static_cast<Number>(3);
  Number out = untouched;
  EXPECT_EQ((e.*byPointer)("v", &out), row.result);
  EXPECT_EQ(out, row.result == KELP_SUCCESS ? static_cast<Number>(row.number) : untouched);
  // Reset before each call, or the result of the previous query could pass for that of the next.
  out = untouched;
  EXPECT_EQ((e.*byString)(std::string("v"), &out), row.result);
  EXPECT_EQ(out, row.result == KELP_SUCCESS ? static_cast<Number>(row.number) : untouched);
  out = untouched;
  // A missing attribute has its own code, distinct from text that cannot be read, and it too
  // leaves the output alone.
  EXPECT_EQ((e.*byPointer)("missing", &out), KELP_NO_ATTRIBUTE);
  EXPECT_EQ(out, untouched);
  // With a null output the answer is KELP_WRONG_TYPE even on rows whose text is readable.
  EXPECT_EQ((e.*byPointer)("v", nullptr), KELP_WRONG_TYPE);
}

class BoolQuery : public ::testing::TestWithParam<Query> {};
TEST_P(BoolQuery, ReadsTheEightWordsInAnyCase) {
  // QueryBoolAttribute is overloaded on the name type. Naming bool explicitly fixes both parameter
  // types of ExpectQuery, and each parameter then selects its own overload from the same
  // expression.
  ExpectQuery<bool>(GetParam(), &KelpElement::QueryBoolAttribute, &KelpElement::QueryBoolAttribute);
}
INSTANTIATE_TEST_SUITE_P(TypedAttributeTest, BoolQuery, ::testing::ValuesIn(kBoolQueries),
                         [](const auto& row) { return std::string(row.param.name); });

class UnsignedQuery : public ::testing::TestWithParam<Query> {};
TEST_P(UnsignedQuery, ReadsAsTheIntQueryDoesWithoutASign) {
  ExpectQuery<unsigned>(GetParam(), &KelpElement::QueryUnsignedAttribute,
                        &KelpElement::QueryUnsignedAttribute);
}
INSTANTIATE_TEST_SUITE_P(TypedAttributeTest, UnsignedQuery, ::testing::ValuesIn(kUnsignedQueries),
                         [](const auto& row) { return std::string(row.param.name); });

class Int64Query : public ::testing::TestWithParam<Query> {};
TEST_P(Int64Query, ReadsAsTheIntQueryDoesInTheWiderRange) {
  ExpectQuery<int64_t>(GetParam(), &KelpElement::QueryInt64Attribute,
                       &KelpElement::QueryInt64Attribute);
}
INSTANTIATE_TEST_SUITE_P(TypedAttributeTest, Int64Query, ::testing::ValuesIn(kInt64Queries),
                         [](const auto& row) { return std::string(row.param.name); });

// Setter and query are joined here without a hand-written text between them. 4000000000 lies above
// the int maximum of 2147483647, and each output starts at a value other than the expected one, so
// a query that wrote nothing would fail.
TEST(TypedAttributeTest, AStoredNumberOfEachTypeReadsBackThroughItsQuery) {
  KelpElement e("e");
  e.SetAttribute("u", 4000000000u);
  e.SetAttribute("i", std::numeric_limits<int64_t>::min());
  e.SetAttribute("b", true);
  unsigned u = 0;
  int64_t i = 0;
  bool b = false;
  EXPECT_EQ(e.QueryUnsignedAttribute("u", &u), KELP_SUCCESS);
  EXPECT_EQ(u, 4000000000u);
  EXPECT_EQ(e.QueryInt64Attribute("i", &i), KELP_SUCCESS);
  EXPECT_EQ(i, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(e.QueryBoolAttribute("b", &b), KELP_SUCCESS);
  EXPECT_TRUE(b);
}

// The getters with a fallback give the value exactly when their query succeeds.
struct Fallback {
  const char* name;
  const char* text;  // null: no such attribute
  int asInt;
  double asDouble;
  bool asBool;
};

// Each column is judged on its own: "99999999999" is too large for int and gives -1, yet it reads
// as a double, and "1.5kg" gives 1 as an int because reading stops at the point. Numbers other
// than 0 and 1 are not bool words, so "7" yields the fallback true. Only the "0" row succeeds in
// all three columns.
const Fallback kFallbacks[] = {
    {"Number", "7", 7, 7.0, true /* fallback */},
    {"NumberWithUnit", "7px", 7, 7.0, true},
    {"Fraction", "1.5kg", 1, 1.5, true},
    {"NoNumber", "abc", -1, -0.5, true},
    {"IntOutOfRange", "99999999999", -1, 99999999999.0, true},
    {"WordTrue", "true", -1, -0.5, true},
    {"WordFalse", "false", -1, -0.5, false},
    {"WordNo", "No", -1, -0.5, false},
    {"WordOff", "off", -1, -0.5, false},
    {"Zero", "0", 0, 0.0, false},
    {"Missing", nullptr, -1, -0.5, true},
};

void PrintTo(const Fallback& row, std::ostream* out) { *out << row.name; }

class FallbackGetter : public ::testing::TestWithParam<Fallback> {};

TEST_P(FallbackGetter, GivesTheValueOrTheFallback) {
  KelpElement e("e");
  // For the Missing row the attribute is not set at all, so the getters meet an absent name rather
  // than an empty value.
  if (GetParam().text) e.SetAttribute("v", GetParam().text);
  const std::string name = "v";
  // The fallbacks -1 and -0.5 match no number in the table, so a returned fallback cannot be
  // mistaken for a parsed value.
  EXPECT_EQ(e.IntAttribute("v", -1), GetParam().asInt);
  EXPECT_EQ(e.IntAttribute(name, -1), GetParam().asInt);
  EXPECT_EQ(e.DoubleAttribute("v", -0.5), GetParam().asDouble);
  EXPECT_EQ(e.DoubleAttribute(name, -0.5), GetParam().asDouble);
  EXPECT_EQ(e.BoolAttribute("v", true), GetParam().asBool);
  EXPECT_EQ(e.BoolAttribute(name, true), GetParam().asBool);
  // A null name yields the fallback, whatever the element holds. The cast pins the call to the
  // const char* form.
  EXPECT_EQ(e.IntAttribute(static_cast<const char*>(nullptr), -1), -1);
}

INSTANTIATE_TEST_SUITE_P(TypedAttributeTest, FallbackGetter, ::testing::ValuesIn(kFallbacks),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
