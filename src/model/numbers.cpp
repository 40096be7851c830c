// The C library's number conversions follow the process locale (LC_NUMERIC), which a
// host may change at any time; these follow the C locale always. Integers are scanned
// by hand so that out-of-range text has a defined result.
#include "model/numbers.h"

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

#include <charconv>
#include <climits>

namespace kelp {

namespace {

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads [space][sign]digits. Returns false when there are no digits; *overflow tells
// whether the magnitude left the int range, *value is then saturated.
bool ScanIntText(const char* p, int* value, bool* overflow) {
  while (IsCSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  if (*p < '0' || *p > '9') return false;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  *overflow = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (!*overflow) {
      magnitude = magnitude * 10 + (*p - '0');
      if (magnitude > limit) {
        *overflow = true;
        magnitude = limit;
      }
    }
  }
  *value = static_cast<int>(negative ? -magnitude : magnitude);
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

const char* FormatDouble(double value, char (&buf)[kDoubleTextSize]) {
  std::to_chars_result end =
      std::to_chars(buf, buf + kDoubleTextSize - 1, value, std::chars_format::fixed, 6);
  *end.ptr = '\0';
  return buf;
}

bool ScanInt(const char* text, int* out) {
  int value = 0;
  bool overflow = false;
  if (!ScanIntText(text, &value, &overflow) || overflow) return false;
  *out = value;
  return true;
}

int TextToInt(const char* text) {
  int value = 0;
  bool overflow = false;
  return ScanIntText(text, &value, &overflow) ? value : 0;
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

}  // namespace kelp
