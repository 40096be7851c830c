/*
 * Builds the message for a failed load and prints it with the source line. ExplainError maps the
 * reported row and column to an offset in the window, then either treats the input as cut short or
 * looks at the markup at that offset. Both ways walk the tags from trail_from with TraceTags to
 * learn which elements are open and what construct the offset lies in, and add a sentence only
 * when the walk supports one. PrintDiagnostic works separately from a row and column, so it can
 * quote a line from a partial window too.
 */
#include "diagnostic.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "tag_trail.h"
#include "text_position.h"

namespace kelp_tool {

namespace {

std::string Where(const TextWindow& w, size_t offset) {
  TextPosition at = PositionFrom(*w.text, offset, w.start);
  return std::to_string(at.row) + ":" + std::to_string(at.col);
}

std::string Where(const TextWindow& w, const TrailTag& tag) {
  // A tag with no offset in the text is reported by the row and column stored with it.
  if (tag.at != std::string::npos) return Where(w, tag.at);
  return std::to_string(tag.row) + ":" + std::to_string(tag.col);
}

// The name that starts at `offset`, as far as the library reads names.
std::string NameAt(const std::string& text, size_t offset) {
  // The name also ends at a NUL byte, because strchr matches the terminator of its own list. From
  // the offset just after "</" in "</ab>" this gives "ab".
  size_t end = offset;
  while (end < text.size() && !strchr(" \t\n\r/>=<", text[end])) ++end;
  return text.substr(offset, end - offset);
}

void AddSentence(std::string* message, const std::string& sentence) {
  *message += message->empty() || message->back() == '.' ? " " : ". ";
  *message += sentence;
}

// Markup that the end of the input cuts off is reported at its start.
bool IsCutOffMarkup(int id) {
  return id == KELP_ERROR_PARSING_COMMENT || id == KELP_ERROR_PARSING_CDATA ||
         id == KELP_ERROR_PARSING_DECLARATION || id == KELP_ERROR_PARSING_UNKNOWN;
}

TagTrail Trace(const TextWindow& w, size_t offset) {
  // The empty trail has no open elements and no construct, so callers add nothing.
  if (offset < w.trail_from) return TagTrail();  // before the walk can start: nothing known
  return TraceTags(*w.text, offset, w.trail_from, w.open);
}

void ExplainAtPosition(const TextWindow& w, int id, size_t offset, std::string* message) {
  const std::string& text = *w.text;
  if (IsCutOffMarkup(id)) {
    // More input may follow the window, so its end proves nothing about the markup.
    if (!w.at_end) return;
    TagTrail end = Trace(w, text.size());
    // The sentence is added only if the walk finds itself, at the end of the text, in a construct
    // that began exactly where the error was reported.
    if (end.inside && end.inside_at == offset) {
      // The trail sees the XML declaration as the processing instruction it looks like.
      const char* what = id == KELP_ERROR_PARSING_DECLARATION ? "XML declaration" : end.inside;
      std::string sentence = std::string("The input ends inside this ") + what;
      if (!end.open.empty()) sentence += ", in <" + end.open.back().name + ">";
      AddSentence(message, sentence + ".");
    }
    return;
  }
  if (offset < w.trail_from) return;
  TagTrail trail = Trace(w, offset);
  if (id == KELP_ERROR_READING_END_TAG && text.compare(offset, 2, "</") == 0 &&
      !trail.open.empty()) {
    // The innermost open element is the one the end tag should have closed: in <a><b></a>, with
    // the error at </a>, the sentence names </a> and <b>.
    const TrailTag& open = trail.open.back();
    AddSentence(message, "The end tag </" + NameAt(text, offset + 2) + "> does not match <" +
                             open.name + ">, opened at " + Where(w, open) + ".");
  } else if (trail.inside && std::string(trail.inside) == "start tag") {
    // The walk stops at the offset, so its attribute list holds those before it. With the error at
    // the second x of <a x="1" x="2">, the name x is already listed.
    std::string name = NameAt(text, offset);
    if (!name.empty() &&
        std::find(trail.attributes.begin(), trail.attributes.end(), name) != trail.attributes.end())
      AddSentence(message, "The attribute " + name + " is repeated in <" + trail.tag + ">.");
  }
}

// Input that ends too soon: says what it ends inside and moves the error to the end.
void ExplainTruncation(const TextWindow& w, LoadReport* report) {
  const std::string& text = *w.text;
  TagTrail trail = Trace(w, text.size());
  std::string sentence;
  if (trail.inside) {
    sentence = std::string("The input ends inside the ") + trail.inside + " begun at " +
               Where(w, trail.inside_at);
    if (!trail.open.empty()) sentence += ", in <" + trail.open.back().name + ">";
  } else if (!trail.open.empty()) {
    sentence = "The input ends inside <" + trail.open.back().name + ">, opened at " +
               Where(w, trail.open.back());
  } else {
    // Nothing is open at the end, so the message and the position stay as reported.
    return;
  }
  AddSentence(&report->message, sentence + ".");
  // The position moves only once a sentence has been added, so the caret then points at the place
  // the sentence speaks of.
  TextPosition end = PositionFrom(text, text.size(), w.start);
  report->row = end.row;
  report->col = end.col;
}

}  // namespace

// The window keeps the pointer and not a copy, so the string must outlive it. The other defaults
// already describe a whole input: start at 1:1, at its end, walk from offset 0.
TextWindow WholeText(const std::string* text) {
  TextWindow window;
  window.text = text;
  return window;
}

LoadReport ExplainLoadError(const KelpDocument& doc, const std::string* text) {
  // A parse that stopped without an error has no position either.
  int row = doc.Error() ? doc.ErrorRow() : 0, col = doc.Error() ? doc.ErrorCol() : 0;
  const char* desc = *doc.ErrorDesc() ? doc.ErrorDesc() : "the document could not be loaded";
  // Without text there is nothing to trace, so the report carries just the library's message and
  // position.
  if (!text) {
    LoadReport report;
    report.row = row, report.col = col, report.message = desc;
    return report;
  }
  return ExplainError(doc.ErrorId(), desc, row, col, WholeText(text));
}

LoadReport ExplainError(int id, const char* desc, int row, int col, const TextWindow& window) {
  LoadReport report;
  report.row = row;
  report.col = col;
  report.message = desc;
  if (!window.text) return report;
  const std::string& text = *window.text;
  size_t offset =
      report.row > 0 ? OffsetFrom(text, report.row, report.col, window.start) : std::string::npos;
  // Without a position, or at the very end: the input ended too soon.
  if (report.row <= 0 || (offset == text.size() && window.at_end)) {
    // A window that stops short of the input's end cannot show a truncation, so the report is
    // returned unchanged.
    if (window.at_end) ExplainTruncation(window, &report);
    return report;
  }
  // A position that has no offset in the window leaves the message as it was.
  if (offset != std::string::npos) ExplainAtPosition(window, id, offset, &report.message);
  return report;
}

void PrintDiagnostic(const std::string& display, int row, int col, const char* message,
                     const std::string* text) {
  if (!text) {
    // A default window has a null text, which limits the output to the message line.
    PrintDiagnostic(display, row, col, message, TextWindow());
    return;
  }
  PrintDiagnostic(display, row, col, message, WholeText(text));
}

void PrintDiagnostic(const std::string& display, int row, int col, const char* message,
                     const TextWindow& window) {
  if (row <= 0) {
    fprintf(stderr, "%s: error: %s\n", display.c_str(), message);
    return;
  }
  fprintf(stderr, "%s:%d:%d: error: %s\n", display.c_str(), row, col, message);
  if (!window.text) return;
  const std::string& text = *window.text;
  if (row < window.start.row) return;  // the line is no longer at hand
  size_t begin = 0;
  // Skips one line feed per row between the window's start and the wanted row: from row 10 to row
  // 12, two. If the text runs out first, the quoted line stays empty.
  for (int r = window.start.row; r < row && begin != std::string::npos; ++r) {
    begin = text.find('\n', begin);
    if (begin != std::string::npos) ++begin;
  }
  const char* line = "";
  size_t length = 0;
  int first_col = 1;
  if (begin != std::string::npos) {
    size_t end = text.find('\n', begin);
    line = text.data() + begin;
    length = (end == std::string::npos ? text.size() : end) - begin;
    // The window may begin in the middle of its first row, so the excerpt is told which column its
    // first byte has; later rows begin at column 1.
    if (row == window.start.row) first_col = window.start.col;
  }
  // The byte-order mark takes no column; showing it would only shift the caret.
  if (row == 1 && first_col == 1 && length >= 3 && memcmp(line, "\xEF\xBB\xBF", 3) == 0)
    line += 3, length -= 3;
  SourceExcerpt excerpt = ExcerptAround(line, length, col, first_col);
  fprintf(stderr, "%s\n%s^\n", excerpt.line.c_str(), excerpt.caret_indent.c_str());
}

}  // namespace kelp_tool
