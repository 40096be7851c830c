#include "text_position.h"

#include <algorithm>

namespace kelp_tool {

namespace {

const int kTabSize = 4;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

size_t SkipBom(const std::string& text, bool utf8) {
  return utf8 && text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
}

// From column 0 or 3 a tab leads to 4, from 4 to 8.
int NextColumn(int col, char c) { return c == '\t' ? (col / kTabSize + 1) * kTabSize : col + 1; }

}  // namespace

TextPosition PositionOf(const std::string& text, size_t offset, bool utf8) {
  return PositionFrom(text, offset, TextPosition{1, 1}, utf8);
}

TextPosition PositionFrom(const std::string& text, size_t offset, TextPosition start, bool utf8) {
  int row = start.row - 1, col = start.col - 1;
  bool at_start = start.row == 1 && start.col == 1;
  for (size_t i = at_start ? SkipBom(text, utf8) : 0; i < offset && i < text.size(); ++i) {
    char c = text[i];
    if (IsLineBreak(c)) {
      ++row, col = 0;
      if (c == '\r' && i + 1 < offset && text[i + 1] == '\n') ++i;
    } else if (!utf8 || !IsContinuation(c)) {
      col = NextColumn(col, c);
    }
  }
  return {row + 1, col + 1};
}

size_t OffsetOf(const std::string& text, int row, int col) {
  return OffsetFrom(text, row, col, TextPosition{1, 1});
}

size_t OffsetFrom(const std::string& text, int row, int col, TextPosition start) {
  if (row < start.row) return std::string::npos;
  size_t i = start.row == 1 && start.col == 1 ? SkipBom(text, true) : 0;
  for (int r = start.row; r < row; ++r) {
    while (i < text.size() && !IsLineBreak(text[i])) ++i;
    if (i == text.size()) return std::string::npos;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++i;
  }
  int c = row == start.row ? start.col - 1 : 0;
  if (c > col - 1) return std::string::npos;  // before the text at hand
  while (i < text.size() && !IsLineBreak(text[i])) {
    if (c >= col - 1) break;
    c = NextColumn(c, text[i]);
    ++i;
    while (i < text.size() && IsContinuation(text[i])) ++i;
  }
  return i;
}

std::string CaretIndent(const std::string& line, int col) {
  std::string indent;
  int c = 0;
  for (size_t i = 0; i < line.size() && c < col - 1; ++i) {
    // Only a character's first byte adds to the indent.
    if (IsContinuation(line[i])) continue;
    indent += line[i] == '\t' ? '\t' : ' ';
    c = NextColumn(c, line[i]);
  }
  if (c < col - 1) indent.append(static_cast<size_t>(col - 1 - c), ' ');  // past the end
  return indent;
}

SourceExcerpt ExcerptAround(const char* line, size_t length, int col, int first_col) {
  // The byte under the caret, and the column it starts at.
  size_t at = 0;
  int c = first_col - 1;
  while (at < length && c < col - 1) {
    c = NextColumn(c, line[at]);
    ++at;
    while (at < length && IsContinuation(line[at])) ++at;
  }
  size_t begin = 0, end = length;
  if (length > kExcerptBytes) {
    // The caret a little left of the middle: what follows the fault tells most.
    begin = at > kExcerptBytes / 3 ? at - kExcerptBytes / 3 : 0;
    end = std::min(length, begin + kExcerptBytes);
    if (end - begin < kExcerptBytes) begin = end - kExcerptBytes;
    while (begin < at && IsContinuation(line[begin])) ++begin;
    while (end > begin && end < length && IsContinuation(line[end])) --end;
  }
  SourceExcerpt excerpt;
  bool cut_before = begin > 0 || first_col > 1;  // the line began before the text at hand
  if (cut_before) excerpt.line = "...";
  excerpt.line.append(line + begin, end - begin);
  if (end < length) excerpt.line += "...";
  if (cut_before) excerpt.caret_indent = "   ";
  // The caret's indent: the shown part's tabs and a space for every other character
  // before the caret, then spaces for the columns past the end of the line.
  for (size_t i = begin; i < at && i < end; ++i) {
    if (IsContinuation(line[i])) continue;
    excerpt.caret_indent += line[i] == '\t' ? '\t' : ' ';
  }
  if (at >= end && end < length) excerpt.caret_indent += "   ";  // under the "..."
  if (c < col - 1) excerpt.caret_indent.append(static_cast<size_t>(col - 1 - c), ' ');
  return excerpt;
}

}  // namespace kelp_tool
