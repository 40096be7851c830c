// How a failed load is reported: the library's own message, completed with what the text
// shows about it, and the offending line with a caret under the column.
#ifndef KELP_TOOLS_KELP_DIAGNOSTIC_H_
#define KELP_TOOLS_KELP_DIAGNOSTIC_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "kelpdll.h"
#include "tag_trail.h"
#include "text_position.h"

namespace kelp_tool {

// The text a report may quote: the whole input as parsed (line ends normalised), or for
// a streamed input the window of it still at hand.
struct TextWindow {
  const std::string* text = nullptr;
  TextPosition start{1, 1};  // where text[0] lies in the input
  bool at_end = true;        // the text runs to the end of the input read so far
  // Where a walk over the tags may begin (between two pieces of markup), and the
  // elements open there.
  size_t trail_from = 0;
  std::vector<TrailTag> open;
};

// The whole text: the window of a document loaded at once.
TextWindow WholeText(const std::string* text);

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
// The same for an error with the library's code `id`, message `desc` and position
// (`row`, `col`; 0 for none), as a reader reports one, over what `window` holds.
LoadReport ExplainError(int id, const char* desc, int row, int col, const TextWindow& window);

// Prints the diagnostic for an error at `row`, `col` (from 1; 0 means no position): the
// message line "FILE:ROW:COL: error: MESSAGE", then the line `row` of `text` (when given)
// and a caret under the column, indented with the line's own tabs.
void PrintDiagnostic(const std::string& display, int row, int col, const char* message,
                     const std::string* text);
// The same, quoting the line from what `window` holds (the part of it there is).
void PrintDiagnostic(const std::string& display, int row, int col, const char* message,
                     const TextWindow& window);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_DIAGNOSTIC_H_
