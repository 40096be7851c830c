// The C library's number conversions follow the process locale (LC_NUMERIC), which a
// host may change at any time; these follow the C locale always. Integers are scanned
// by hand so that out-of-range text has a defined result.
#include "model/numbers.h"

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <climits>
#include <limits>
#include <type_traits>

namespace kelp {

namespace {

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether `text` is `word` (lower case) in any ASCII case; never the locale's.
bool IsWordInAnyCase(const char* text, const char* word) {
  for (; *word; ++text, ++word) {
    const char c = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text - 'A' + 'a') : *text;
    if (c != *word) return false;
  }
  return *text == '\0';
}

// Reads [space][sign]digits into an integer of type Int. Returns false when there are
// no digits (or a minus sign before an unsigned number); *overflow tells whether the
// magnitude left the range of Int, *value is then saturated.
template <typename Int>
bool ScanIntegerText(const char* p, Int* value, bool* overflow) {
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  if (negative && !std::numeric_limits<Int>::is_signed) return false;
  if (*p < '0' || *p > '9') return false;
  // The largest magnitude allowed, taken in the unsigned type of the same width, where
  // the magnitude of the most negative number fits too.
  using Magnitude = std::make_unsigned_t<Int>;
  const Magnitude limit =
      negative ? Magnitude(0) - static_cast<Magnitude>(std::numeric_limits<Int>::min())
               : static_cast<Magnitude>(std::numeric_limits<Int>::max());
  Magnitude magnitude = 0;
  *overflow = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    if (*overflow) continue;
    if (magnitude > (limit - digit) / 10) {
      *overflow = true;
      magnitude = limit;
    } else {
      magnitude = magnitude * 10 + digit;
    }
  }
  *value = negative ? static_cast<Int>(Magnitude(0) - magnitude) : static_cast<Int>(magnitude);
  return true;
}

template <typename Int>
bool ScanInteger(const char* text, Int* out) {
  Int value = 0;
  bool overflow = false;
  if (!ScanIntegerText(text, &value, &overflow) || overflow) return false;
  *out = value;
  return true;
}

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

const char* FormatInt(int value, char (&buf)[kIntTextSize]) {
  std::to_chars_result end = std::to_chars(buf, buf + kIntTextSize - 1, value);
  *end.ptr = '\0';
  return buf;
}

template <typename Number>
const char* FormatShortest(Number value, char (&buf)[kNumberTextSize]) {
  std::to_chars_result end = std::to_chars(buf, buf + kNumberTextSize - 1, value);
  *end.ptr = '\0';
  return buf;
}

template const char* FormatShortest(int, char (&)[kNumberTextSize]);
template const char* FormatShortest(unsigned, char (&)[kNumberTextSize]);
template const char* FormatShortest(long, char (&)[kNumberTextSize]);
template const char* FormatShortest(unsigned long, char (&)[kNumberTextSize]);
template const char* FormatShortest(long long, char (&)[kNumberTextSize]);
template const char* FormatShortest(unsigned long long, char (&)[kNumberTextSize]);
template const char* FormatShortest(float, char (&)[kNumberTextSize]);
template const char* FormatShortest(double, char (&)[kNumberTextSize]);
template const char* FormatShortest(long double, char (&)[kNumberTextSize]);

const char* FormatDouble(double value, char (&buf)[kDoubleTextSize]) {
  std::to_chars_result end =
      std::to_chars(buf, buf + kDoubleTextSize - 1, value, std::chars_format::fixed, 6);
  *end.ptr = '\0';
  return buf;
}

bool ScanInt(const char* text, int* out) { return ScanInteger(text, out); }

bool ScanUnsigned(const char* text, unsigned* out) { return ScanInteger(text, out); }

bool ScanInt64(const char* text, int64_t* out) { return ScanInteger(text, out); }

int TextToInt(const char* text) {
  int value = 0;
  bool overflow = false;
  return ScanIntegerText(text, &value, &overflow) ? value : 0;
}

bool ScanDouble(const char* text, double* out) {
  // sscanf, not strtod: a text that starts like a longer number form and then stops
  // ("0x", "infinit") is no number to sscanf, while strtod takes the shorter number in
  // it. The C locale is set for this thread only, so other threads are not disturbed.
  const locale_t previous = uselocale(CLocale());
  double value = 0;
  const int converted = sscanf(text, "%lf", &value);
  uselocale(previous);
  if (converted != 1) return false;
  *out = value;
  return true;
}

double TextToDouble(const char* text) { return strtod_l(text, 0, CLocale()); }

bool ScanBool(const char* text, bool* out) {
  static const struct {
    const char* word;
    bool value;
  } kWords[] = {{"true", true},   {"1", true},  {"yes", true}, {"on", true},
                {"false", false}, {"0", false}, {"no", false}, {"off", false}};
  for (const auto& w : kWords) {
    if (IsWordInAnyCase(text, w.word)) {
      *out = w.value;
      return true;
    }
  }
  return false;
}

}  // namespace kelp
