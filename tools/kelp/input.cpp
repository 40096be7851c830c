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
#include "diagnostic.h"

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
  if (!text) {
    std::string reason;
    if (ReadFileText(name, &source, nullptr, nullptr, &reason)) {
      source = NormaliseLineEnds(source.data(), source.size());
      text = &source;
    }
  }
  LoadReport report = ExplainLoadError(doc, text);
  PrintDiagnostic(info.display, report.row, report.col, report.message.c_str(), text);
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

int LoadDocument(const std::string& name, KelpDocument* doc, LoadInfo* info) {
  if (name == "-") {
    info->display = "<stdin>";
    std::string raw, reason;
    if (!ReadStdin(&raw, &reason)) return IoError(info->display, reason);
    info->stdin_size = raw.size();
    std::string text = NormaliseLineEnds(raw.data(), raw.size());
    auto start = std::chrono::steady_clock::now();
    // A parse can stop without recording an error (input that ends in white space inside
    // an element); a file load then reports a failure, and so does this.
    bool parsed = doc->Parse(text.c_str()) != nullptr;
    info->seconds = SecondsSince(start);
    if (doc->Error() || !parsed) return ReportLoadError(name, *doc, *info, &text);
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
