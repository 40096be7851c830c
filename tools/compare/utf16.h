// The UTF-16 cases of the W3C XML conformance suite, checked against Kelp:
//   - every valid (and every invalid, that is well-formed) UTF-16 case loads to the
//     tree of its conversion to UTF-8 by iconv, loaded as UTF-8;
//   - every not-well-formed one is refused by `kelp check --strict`;
//   - a UTF-16 case loaded and saved (plain, gzip, and through the tool's format and
//     compact commands) comes back in UTF-16 with the byte order of the source and its
//     mark, and reads back to the same tree.
#ifndef KELP_TOOLS_COMPARE_UTF16_H_
#define KELP_TOOLS_COMPARE_UTF16_H_

#include <cstdio>
#include <string>

namespace compare {

// Checks the suite in `suite` (the folder of xmlconf.xml) with the library this tool
// is linked with and the command-line tool `kelpTool`. Prints one line a case to
// `out`, then the totals; returns the number of cases that failed, or -1 when the
// suite cannot be read.
int CheckUtf16Cases(const std::string& suite, const std::string& kelpTool, FILE* out);

}  // namespace compare

#endif  // KELP_TOOLS_COMPARE_UTF16_H_
