// Text written in UTF-16 and UTF-32, for the tests of documents read and saved in them.
#ifndef KELP_TESTS_SUPPORT_WIDE_TEXT_H_
#define KELP_TESTS_SUPPORT_WIDE_TEXT_H_

#include <string>

#include "kelpdll.h"

namespace kelp_test {

// `utf8` (well-formed UTF-8) in `encoding`, a wide form, after its byte-order mark when
// `mark`. For KELP_FILE_UTF8 the text itself, after EF BB BF when `mark`.
std::string Encode(const std::string& utf8, KelpFileEncoding encoding, bool mark);

// One code unit of a wide form holding `value` as it is, whatever it is: a lone
// surrogate, a value past Unicode's last.
std::string Unit(unsigned long value, KelpFileEncoding encoding);

// The byte-order mark of `encoding`.
std::string Mark(KelpFileEncoding encoding);

}  // namespace kelp_test

#endif  // KELP_TESTS_SUPPORT_WIDE_TEXT_H_
