// How a failed load is reported: the library's own message, completed with what the text
// shows about it, and the offending line with a caret under the column.
#ifndef KELP_TOOLS_KELP_DIAGNOSTIC_H_
#define KELP_TOOLS_KELP_DIAGNOSTIC_H_

#include <string>

#include "kelpdll.h"

namespace kelp_tool {

struct LoadReport {
  int row = 0, col = 0;  // from 1; 0: no position
  std::string message;
};

// The report of the error `doc` recorded while parsing `text` (the text as parsed, line
// ends normalised; null when it is not at hand). After the library's message come, when
// the text shows them, the names of a mismatched end tag and of the element it fails to
// close with where that one opened; the name of a repeated attribute; and for input that
// ends inside an element, that element and where it opened, the error then taking the
// position of the end of the input.
LoadReport ExplainLoadError(const KelpDocument& doc, const std::string* text);

// Prints the diagnostic for an error at `row`, `col` (from 1; 0 means no position): the
// message line "FILE:ROW:COL: error: MESSAGE", then the line `row` of `text` (when given)
// and a caret under the column, indented with the line's own tabs.
void PrintDiagnostic(const std::string& display, int row, int col, const char* message,
                     const std::string* text);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_DIAGNOSTIC_H_
