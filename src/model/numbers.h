// Numbers as attribute text, always as in the C locale: a host that called setlocale
// with a decimal-comma locale still reads and writes "2.5".
#ifndef KELP_MODEL_NUMBERS_H_
#define KELP_MODEL_NUMBERS_H_

#include <cstddef>
#include <cstdint>

namespace kelp {

// Room for any int and for any double in fixed notation with six decimals (the longest,
// -DBL_MAX, takes 317 characters), plus the terminating NUL; and for any integer up to
// 64 bits or any floating number in its shortest form (a long double takes up to 30).
const size_t kIntTextSize = 16;
const size_t kDoubleTextSize = 512;
const size_t kNumberTextSize = 48;

// "%d" and "%f" as printf writes them in the C locale. Returns `buf`.
const char* FormatInt(int value, char (&buf)[kIntTextSize]);
const char* FormatDouble(double value, char (&buf)[kDoubleTextSize]);
// An integer in decimal; a floating number in the shortest form that reads back as the
// same number ("9.5", "0.1", "1e+300"). Returns `buf`.
template <typename Number>
const char* FormatShortest(Number value, char (&buf)[kNumberTextSize]);

// As sscanf("%d"): white space skipped, a sign, at least one digit, the rest ignored.
// False when no number starts there or it does not fit in an int.
bool ScanInt(const char* text, int* out);
// The same for the other integer types; an unsigned type takes no minus sign at all,
// so "-1" is no unsigned number.
bool ScanUnsigned(const char* text, unsigned* out);
bool ScanInt64(const char* text, int64_t* out);
// As atoi, without its undefined behaviour: 0 when no number starts there, INT_MIN or
// INT_MAX when it does not fit.
int TextToInt(const char* text);
// As sscanf("%lf") and atof in the C locale.
bool ScanDouble(const char* text, double* out);
double TextToDouble(const char* text);
// "true", "yes", "on" or "1"; "false", "no", "off" or "0": the words in any ASCII case,
// nothing around them.
bool ScanBool(const char* text, bool* out);

}  // namespace kelp

#endif  // KELP_MODEL_NUMBERS_H_
