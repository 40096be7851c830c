// Numbers as attribute text, always as in the C locale: a host that called setlocale
// with a decimal-comma locale still reads and writes "2.5".
#ifndef KELP_MODEL_NUMBERS_H_
#define KELP_MODEL_NUMBERS_H_

#include <cstddef>

namespace kelp {

// Room for any int and for any double in fixed notation with six decimals (the longest,
// -DBL_MAX, takes 317 characters), plus the terminating NUL.
const size_t kIntTextSize = 16;
const size_t kDoubleTextSize = 512;

// "%d" and "%f" as printf writes them in the C locale. Returns `buf`.
const char* FormatInt(int value, char (&buf)[kIntTextSize]);
const char* FormatDouble(double value, char (&buf)[kDoubleTextSize]);

// As sscanf("%d"): white space skipped, a sign, at least one digit, the rest ignored.
// False when no number starts there or it does not fit in an int.
bool ScanInt(const char* text, int* out);
// As atoi, without its undefined behaviour: 0 when no number starts there, INT_MIN or
// INT_MAX when it does not fit.
int TextToInt(const char* text);
// As sscanf("%lf") and atof in the C locale.
bool ScanDouble(const char* text, double* out);
double TextToDouble(const char* text);

}  // namespace kelp

#endif  // KELP_MODEL_NUMBERS_H_
