// The value of a number as a path writes it: an optional '-', digits, an optional '.'
// and more digits, at least one digit in all. Shared by the literals of the compiler and
// the strings the evaluator converts.
#ifndef KELP_SRC_QUERY_NUMBER_H_
#define KELP_SRC_QUERY_NUMBER_H_

#include <math.h>
#include <stddef.h>

#include <charconv>
#include <string>
#include <system_error>

namespace kelp {
namespace query {

// `p` holds `n` bytes of that form, already checked.
inline double NumberValue(const char* p, size_t n) {
  // from_chars reads neither a leading '.' nor "-.5"; give it the digits with a zero.
  std::string text(p, n);
  size_t dot = text.find('.');
  if (dot == 0 || (dot == 1 && text[0] == '-')) text.insert(dot, "0");
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too long for a double: huge when a digit before the point is not zero, else too
    // small, as the nearest double has it. from_chars leaves the value alone then.
    bool negative = text[0] == '-';
    size_t integer_end = text.find('.');
    if (integer_end == std::string::npos) integer_end = text.size();
    bool huge = text.find_first_not_of('0', negative ? 1 : 0) < integer_end;
    value = huge ? HUGE_VAL : 0.0;
    if (negative) value = -value;
  }
  return value;
}

}  // namespace query
}  // namespace kelp

#endif  // KELP_SRC_QUERY_NUMBER_H_
