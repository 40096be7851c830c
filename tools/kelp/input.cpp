// Loading a command's input and explaining a failed load.
//
// Files go through the library's gzip loader, which reads plain files as they are, so one
// path serves both. Standard input is read whole and parsed as text, after the same
// line-end normalisation the loader applies, so that "-" and a file with the same bytes
// give the same tree and the same error positions. The raw text is read a second time
// only to show the line of an error, which keeps the common case (a file that loads) to
// one pass.
#include "input.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <utility>

#include "cli.h"

namespace kelp_tool {

namespace {

const unsigned kChunk = 1u << 20;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// zlib prefixes its messages with the file name, which our messages already carry.
std::string GzReason(gzFile gz, const std::string& name) {
  int errnum = Z_OK;
  const char* message = gzerror(gz, &errnum);
  if (errnum == Z_ERRNO) return strerror(errno);
  std::string reason = message ? message : "read error";
  std::string prefix = name + ": ";
  if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
  return reason;
}

bool ReadStdin(std::string* raw, std::string* reason) {
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, stdin)) > 0) raw->append(buf, n);
  if (ferror(stdin)) {
    *reason = strerror(errno);
    return false;
  }
  return true;
}

// Reports a failed load; `text` is the input as parsed when the caller still has it.
int ReportLoadError(const std::string& name, const KelpDocument& doc, const LoadInfo& info,
                    const std::string* text) {
  if (doc.ErrorId() == KELP_ERROR_OPENING_FILE) {
    // The loader only says it failed; ask the file system why.
    std::string reason;
    if (ReadFileText(name, nullptr, nullptr, nullptr, &reason)) reason = doc.ErrorDesc();
    return IoError(info.display, reason);
  }
  std::string source;
  if (!text && doc.ErrorRow() > 0) {
    std::string reason;
    if (ReadFileText(name, &source, nullptr, nullptr, &reason)) {
      source = NormaliseLineEnds(source.data(), source.size());
      text = &source;
    }
  }
  const char* message = *doc.ErrorDesc() ? doc.ErrorDesc() : "the document could not be loaded";
  PrintDiagnostic(info.display, doc.ErrorRow(), doc.ErrorCol(), message, text);
  return kExitFailed;
}

}  // namespace

std::string NormaliseLineEnds(const char* p, size_t n) {
  std::string out;
  out.reserve(n);
  const char* end = p + n;
  const char* run = p;
  for (; p < end && *p; ++p) {
    if (*p != '\r') continue;
    out.append(run, p);
    out += '\n';
    if (p + 1 < end && p[1] == '\n') ++p;
    run = p + 1;
  }
  out.append(run, p);
  return out;
}

bool ReadFileText(const std::string& name, std::string* text, size_t* size, bool* compressed,
                  std::string* reason) {
  errno = 0;
  gzFile gz = gzopen(name.c_str(), "rb");
  if (!gz) {
    *reason = errno ? strerror(errno) : "cannot open";
    return false;
  }
  std::string scratch;
  std::string& out = text ? *text : scratch;
  size_t total = 0;
  bool ok = true;
  for (;;) {
    size_t at = text ? out.size() : 0;
    out.resize(at + kChunk);
    int n = gzread(gz, &out[at], kChunk);
    if (n < 0) {
      *reason = GzReason(gz, name);
      ok = false;
      n = 0;
    }
    out.resize(at + static_cast<size_t>(n));
    total += static_cast<size_t>(n);
    if (!ok || n == 0) break;
  }
  if (ok) {
    // A truncated gzip stream ends the data without a read error; say so.
    int errnum = Z_OK;
    gzerror(gz, &errnum);
    if (errnum == Z_BUF_ERROR) {
      *reason = "unexpected end of compressed data";
      ok = false;
    }
  }
  if (compressed) *compressed = gzdirect(gz) == 0;
  if (size) *size = total;
  gzclose(gz);
  return ok;
}

void PrintDiagnostic(const std::string& display, int row, int col, const char* message,
                     const std::string* text) {
  if (row <= 0) {
    fprintf(stderr, "%s: error: %s\n", display.c_str(), message);
    return;
  }
  fprintf(stderr, "%s:%d:%d: error: %s\n", display.c_str(), row, col, message);
  if (!text) return;
  size_t begin = 0;
  for (int r = 1; r < row && begin != std::string::npos; ++r) {
    begin = text->find('\n', begin);
    if (begin != std::string::npos) ++begin;
  }
  std::string line;
  if (begin != std::string::npos) {
    size_t end = text->find('\n', begin);
    line = text->substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  }
  // The byte-order mark takes no column; showing it would only shift the caret.
  if (row == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  // Columns count tab stops of 4, as the library does, so the caret sits under the
  // column reported above.
  fprintf(stderr, "%s\n%s^\n", line.c_str(), std::string(col > 1 ? col - 1 : 0, ' ').c_str());
}

int LoadDocument(const std::string& name, KelpDocument* doc, LoadInfo* info) {
  if (name == "-") {
    info->display = "<stdin>";
    std::string raw, reason;
    if (!ReadStdin(&raw, &reason)) return IoError(info->display, reason);
    info->stdin_size = raw.size();
    std::string text = NormaliseLineEnds(raw.data(), raw.size());
    auto start = std::chrono::steady_clock::now();
    doc->Parse(text.c_str());
    info->seconds = SecondsSince(start);
    if (doc->Error()) return ReportLoadError(name, *doc, *info, &text);
    if (info->keep_text) info->text = std::move(raw);
    return kExitOk;
  }
  info->display = name;
  auto start = std::chrono::steady_clock::now();
  bool loaded = doc->LoadFileGZ(name.c_str());
  info->seconds = SecondsSince(start);
  if (!loaded) return ReportLoadError(name, *doc, *info, nullptr);
  std::string reason;
  if (info->keep_text && !ReadFileText(name, &info->text, nullptr, nullptr, &reason))
    return IoError(info->display, reason);
  return kExitOk;
}

}  // namespace kelp_tool
