// Loading a command's input and explaining a failed load.
//
// Files and standard input are read alike, through zlib's reader, which undoes gzip and
// passes any other bytes through unchanged; so a compressed stream on standard input
// loads as a compressed file does. The text is then folded to line feeds in place, as the
// library's loader folds it, and parsed; "-" and a file with the same bytes give the same
// tree and the same error positions, and the text is at hand to show the line of an
// error. Reading here rather than in the library is also what lets a long read show its
// progress.
#include "input.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "cli.h"
#include "diagnostic.h"
#include "files/normalize.h"
#include "model/text_form.h"
#include "progress.h"
#include "text_position.h"

#include <sys/stat.h>

namespace kelp_tool {

namespace {

const unsigned kChunk = 1u << 20;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

KelpEncoding g_encoding = KELP_ENCODING_UNKNOWN;
size_t g_max_size = 0;  // --max-size; 0: none

// The reason a read gives for damaged or cut compressed data: the library's message,
// which a load reports as the library's loads report it.
const char kDamagedData[] = "Error in compressed data.";

// zlib prefixes its messages with the file name (or "<fd:N>" for a descriptor), which
// our messages already carry.
std::string GzReason(gzFile gz, const std::string& name) {
  int errnum = Z_OK;
  const char* message = gzerror(gz, &errnum);
  if (errnum == Z_ERRNO) return strerror(errno);
  std::string reason = message ? message : "read error";
  std::string prefix = name + ": ";
  if (reason.compare(0, prefix.size(), prefix) == 0) {
    reason.erase(0, prefix.size());
  } else if (reason.compare(0, 4, "<fd:") == 0 && reason.find(">: ") != std::string::npos) {
    reason.erase(0, reason.find(">: ") + 3);
  }
  return reason;
}

// Reads `gz` to its end: into `out` when it is given, or only counted, a chunk at a time;
// `*total` gets the length of the text. With `progress`, each chunk moves the progress
// line, the stream's compressed bytes out of `size` (0 when unknown) making the percent.
// A text longer than `max` stops the read one byte past it, with `*too_large` set.
bool ReadGz(gzFile gz, const std::string& name, std::string* out, size_t* total, Progress* progress,
            uint64_t size, std::string* reason, size_t max = SIZE_MAX, bool* too_large = nullptr) {
  std::string scratch;
  std::string& buf = out ? *out : scratch;
  *total = 0;
  bool ok = true;
  for (;;) {
    size_t at = out ? buf.size() : 0;
    unsigned want = max - *total < kChunk ? static_cast<unsigned>(max - *total) + 1 : kChunk;
    buf.resize(at + want);
    int n = gzread(gz, &buf[at], want);
    if (n < 0) {
      int errnum = Z_OK;
      gzerror(gz, &errnum);
      *reason = errnum == Z_DATA_ERROR ? kDamagedData : GzReason(gz, name);
      ok = false;
      n = 0;
    }
    buf.resize(at + static_cast<size_t>(n));
    *total += static_cast<size_t>(n);
    if (*total > max) {
      *too_large = true;
      return false;
    }
    if (!ok || n == 0) break;
    if (progress) progress->Advance(size ? static_cast<uint64_t>(gzoffset(gz)) : *total, *total);
  }
  if (ok) {
    // A truncated gzip stream ends the data without a read error; say so.
    int errnum = Z_OK;
    gzerror(gz, &errnum);
    if (errnum == Z_BUF_ERROR) {
      *reason = kDamagedData;
      ok = false;
    }
  }
  return ok;
}

// Reads the file `name`, or standard input for "-", whole, unless its text is longer
// than the --max-size limit (`*too_large` then tells).
bool ReadInput(const std::string& name, const std::string& display, std::string* raw,
               std::string* reason, bool* too_large) {
  uint64_t size = 0;
  gzFile gz = OpenInput(name, &size, reason);
  if (!gz) return false;
  // The stored size is the text's for a plain file and a floor for a compressed one:
  // reserved up front, it spares the copies of a growing buffer.
  if (size > 0 && (!g_max_size || size <= g_max_size))
    raw->reserve(static_cast<size_t>(size) + kChunk);
  // Closed however the read ends: running out of memory midway throws.
  std::unique_ptr<gzFile_s, int (*)(gzFile)> closer(gz, gzclose);
  Progress& progress = Progress::Tool();
  progress.BeginInput(display, size);
  size_t total = 0;
  bool ok = ReadGz(gz, display, raw, &total, &progress, size, reason,
                   g_max_size ? g_max_size : SIZE_MAX, too_large);
  progress.Clear();
  return ok;
}

// Reports a failed load of `text`, the input as parsed.
int ReportLoadError(const KelpDocument& doc, const LoadInfo& info, const std::string& text) {
  LoadReport report = ExplainLoadError(doc, &text);
  PrintDiagnostic(info.display, report.row, report.col, report.message.c_str(), &text);
  return kExitFailed;
}

}  // namespace

gzFile OpenInput(const std::string& name, uint64_t* stored_size, std::string* reason) {
  int fd = name == "-" ? dup(0) : open(name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    *reason = strerror(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    *reason = strerror(EISDIR);
    return nullptr;
  }
  errno = 0;
  gzFile gz = gzdopen(fd, "rb");
  if (!gz) {
    *reason = errno ? strerror(errno) : "cannot open";
    close(fd);
    return nullptr;
  }
  *stored_size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  return gz;
}

void SetInputEncoding(const std::string& name) {
  g_encoding = name == "utf8"     ? KELP_ENCODING_UTF8
               : name == "legacy" ? KELP_ENCODING_LEGACY
                                  : KELP_ENCODING_UNKNOWN;
}

void SetInputLimit(size_t max_size) { g_max_size = max_size; }

KelpEncoding InputEncoding() { return g_encoding; }

size_t InputLimit() { return g_max_size; }

std::string CopyWithNormalizedLineEnds(const char* p, size_t n) {
  std::string out(p, n);
  out.resize(kelp::NormalizeLineEnds(&out[0], out.size()));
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
  size_t total = 0;
  bool ok = ReadGz(gz, name, text, &total, nullptr, 0, reason);
  if (compressed) *compressed = gzdirect(gz) == 0;
  if (size) *size = total;
  gzclose(gz);
  return ok;
}

namespace {

int LoadOrThrow(const std::string& name, KelpDocument* doc, LoadInfo* info) {
  bool from_stdin = name == "-";
  auto start = std::chrono::steady_clock::now();
  std::string text, reason;
  bool too_large = false;
  if (!ReadInput(name, info->display, &text, &reason, &too_large)) {
    if (reason == kDamagedData) {
      doc->SetError(KELP_ERROR_COMPRESSED_DATA, nullptr, nullptr, KELP_ENCODING_UNKNOWN);
      return ReportLoadError(*doc, *info, std::string());
    }
    if (!too_large) return IoError(info->display, reason);
    // Refused as the library refuses such a load, with its message.
    doc->SetLoadLimit(g_max_size);
    doc->SetError(KELP_ERROR_LOAD_LIMIT, nullptr, nullptr, KELP_ENCODING_UNKNOWN);
    return ReportLoadError(*doc, *info, std::string());
  }
  if (from_stdin) info->stdin_size = text.size();
  if (info->keep_text) info->text = text;
  // UTF-16, UTF-32 and the code pages of several bytes a character are decoded to UTF-8
  // as the library's loads decode them, and the document records the form for the
  // outputs, which write it back.
  KelpEncoding encoding = g_encoding;
  bool folded = false;
  kelp::TextForm form = kelp::DetectTextForm(text.data(), text.size(), g_encoding);
  if (form.encoding != KELP_FILE_UTF8) {
    std::string decoded;
    kelp::DecodeResult result = kelp::DecodeToUtf8(text.data() + form.markLength,
                                                   text.size() - form.markLength, form, &decoded);
    if (result == kelp::kDecodeNoCodec) {
      form = kelp::TextForm();  // read as a code page of one byte a character
    } else {
      decoded.resize(kelp::NormalizeLineEnds(&decoded[0], decoded.size()));
      if (result == kelp::kDecodeFault) {
        doc->SetError(KELP_ERROR_ENCODING, nullptr, nullptr, KELP_ENCODING_UNKNOWN);
        TextPosition at = PositionOf(decoded, decoded.size(), true);
        PrintDiagnostic(info->display, at.row, at.col, doc->ErrorDesc(), &decoded);
        return kExitFailed;
      }
      text.swap(decoded);
      encoding = KELP_ENCODING_UTF8;
      folded = true;
    }
  }
  if (form.encoding == KELP_FILE_UTF8) form.mark = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  doc->SetFileEncoding(form.encoding, form.mark, form.codePage.c_str());
  // Folded in place, as the library's loader does, so the text is held only once.
  if (!folded) text.resize(kelp::NormalizeLineEnds(&text[0], text.size()));
  Progress::Tool().Phase("parsing", info->display);
  if (!from_stdin) doc->SetValue(name);  // the name a load by name gives the document
  // Every failed parse records its error, so the report gives the library's own message.
  bool parsed = doc->Parse(text.c_str(), nullptr, encoding) != nullptr;
  info->seconds = SecondsSince(start);
  Progress::Tool().Clear();
  if (doc->Error() || !parsed) return ReportLoadError(*doc, *info, text);
  return kExitOk;
}

}  // namespace

int LoadDocument(const std::string& name, KelpDocument* doc, LoadInfo* info) {
  info->display = name == "-" ? "<stdin>" : name;
  // A text larger than memory throws while it is read, decoded or copied; it is reported
  // as the library reports a parse that runs out, and the next file may still fit.
  try {
    return LoadOrThrow(name, doc, info);
  } catch (const std::bad_alloc&) {
    Progress::Tool().Clear();
    info->text = std::string();
    return OutOfMemory(info->display);
  }
}

}  // namespace kelp_tool
