// Rows and columns in a document's text as the library counts them, and back: a line
// break is LF, CR or CR LF; a tab moves to the next stop of 4; a UTF-8 character (or, in
// a legacy encoding, a byte) is one column; a leading byte-order mark takes none. Both
// are counted from 1.
#ifndef KELP_TOOLS_KELP_TEXT_POSITION_H_
#define KELP_TOOLS_KELP_TEXT_POSITION_H_

#include <stddef.h>

#include <string>

namespace kelp_tool {

struct TextPosition {
  int row = 0, col = 0;
};

TextPosition PositionOf(const std::string& text, size_t offset, bool utf8 = true);
// The same for a text that begins at `start` of a larger one (such as a window over a
// long input): a mark is skipped only when `start` is 1:1.
TextPosition PositionFrom(const std::string& text, size_t offset, TextPosition start,
                          bool utf8 = true);

// The offset of the character at `row`, `col` in `text`; the end of the line when the
// column lies beyond it (or inside a tab), std::string::npos when there is no such row.
size_t OffsetOf(const std::string& text, int row, int col);
// The same for a text that begins at `start` of a larger one; std::string::npos too for
// a place before it.
size_t OffsetFrom(const std::string& text, int row, int col, TextPosition start);

// What to print before a caret that points at column `col` of `line`: a tab for each
// tab of the line before that column and a space for each other character, so the caret
// lines up at any tab width.
std::string CaretIndent(const std::string& line, int col);

// What a diagnostic shows of a source line: at most kExcerptBytes bytes of it around
// column `col`, cut at character boundaries, with "..." where the line goes on, and the
// caret's indent under that column (as CaretIndent gives it). A one-line file of a
// gigabyte shows no more than a short line. `line` may be the end of a longer line that
// began before the text at hand, its first byte at column `first_col`.
const size_t kExcerptBytes = 200;
struct SourceExcerpt {
  std::string line;
  std::string caret_indent;
};
SourceExcerpt ExcerptAround(const char* line, size_t length, int col, int first_col = 1);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_TEXT_POSITION_H_
