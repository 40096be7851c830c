// kelp format and kelp compact: read a file and write it back in one of the library's
// two layouts; format from the loaded tree, compact from the reader's events as they
// come. The indented layout is the library's own save, byte for byte; the compact
// layout is its stream output, ended with a line feed so the result is a proper text
// file. Both start with a byte-order mark when the input did, and both are written in
// the encoding the input was read in (UTF-16 always after its mark).
#include <stdio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "compact_events.h"
#include "input.h"
#include "kelpdll.h"
#include "model/text_encode.h"
#include "output.h"
#include "streamed_input.h"

namespace kelp_tool {

namespace {

const char kBom[] = "\xEF\xBB\xBF";

bool GzWriteAll(gzFile gz, const std::string& text) {
  const size_t kPiece = 1u << 20;  // gzwrite takes an unsigned length
  for (size_t at = 0; at < text.size(); at += kPiece) {
    size_t n = std::min(kPiece, text.size() - at);
    if (gzwrite(gz, text.data() + at, static_cast<unsigned>(n)) != static_cast<int>(n))
      return false;
  }
  return true;
}

ssize_t GzCookieWrite(void* cookie, const char* buf, size_t size) {
  gzFile gz = static_cast<gzFile>(cookie);
  const size_t kPiece = 1u << 20;
  for (size_t at = 0; at < size; at += kPiece) {
    unsigned n = static_cast<unsigned>(std::min(kPiece, size - at));
    if (gzwrite(gz, buf + at, n) != static_cast<int>(n)) return -1;
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

Emitter IndentedEmitter(const KelpDocument& doc) {
  Emitter emitter;
  emitter.plain = [&doc](FILE* f) { return doc.SaveFile(f); };
  // The save's own bytes, the mark and the file's encoding included, into zlib.
  emitter.gz = [&doc](gzFile gz) {
    cookie_io_functions_t io = {nullptr, GzCookieWrite, nullptr, nullptr};
    FILE* stream = fopencookie(gz, "w", io);
    if (!stream) return false;
    bool ok = doc.SaveFile(stream);
    if (fclose(stream) != 0) ok = false;
    return ok;
  };
  return emitter;
}

Emitter CompactEmitter(const KelpDocument& doc, std::string* compact_text) {
  std::string& text = *compact_text;
  text.clear();
  if (doc.FileEncoding() == KELP_FILE_UTF8) {
    if (doc.UseBom()) text = kBom;
    text << doc;
    text += '\n';
  } else {
    // Written in the encoding the input was read in, as a save writes it.
    std::string utf8 = kelp::SavedMark(doc.FileEncoding(), doc.FileEncodingMark());
    utf8 << doc;
    utf8 += '\n';
    kelp::TextEncoder encoder(doc.FileEncoding(), doc.FileCodePage());
    if (!encoder.Encode(utf8.data(), utf8.size(), &text) || !encoder.Finish()) text.clear();
  }
  Emitter emitter;
  emitter.plain = [&text](FILE* f) {
    return fwrite(text.data(), 1, text.size(), f) == text.size();
  };
  emitter.gz = [&text](gzFile gz) { return GzWriteAll(gz, text); };
  return emitter;
}

int RunFormat(const Arguments& args) {
  const std::vector<std::string>& operands = args.operands;
  // The indented layout writes line breaks and indentation of its own between nodes, so
  // white space kept from the input would pile up on every run.
  if (args.Has("--keep-space")) {
    return UsageError(*FindCommand("format"),
                      "--keep-space works with compact only: the indented layout adds white "
                      "space of its own");
  }
  int status = kExitOk;
  if (!ExpectOperands("format", operands, {"FILE"}, &status)) return status;
  KelpDocument doc;
  LoadInfo info;
  status = LoadDocument(operands[0], &doc, &info);
  if (status != kExitOk) return status;
  status = RefuseUnencodable(info.display, doc);
  if (status != kExitOk) return status;
  return Emit(args.output, IndentedEmitter(doc));
}

namespace {

const char* EncodingName(KelpFileEncoding encoding, const char* code_page) {
  return encoding == KELP_FILE_CODE_PAGE ? code_page
         : encoding <= KELP_FILE_UTF16BE ? "UTF-16"
                                         : "UTF-32";
}

int ReportUnencodable(const std::string& display, KelpFileEncoding encoding,
                      const char* code_page) {
  fprintf(stderr, "%s: error: the document holds text that %s cannot encode\n", display.c_str(),
          EncodingName(encoding, code_page));
  return kExitFailed;
}

bool GzWriteBytes(gzFile gz, const char* p, size_t n) {
  const size_t kPiece = 1u << 20;  // gzwrite takes an unsigned length
  for (size_t at = 0; at < n; at += kPiece) {
    unsigned piece = static_cast<unsigned>(std::min(kPiece, n - at));
    if (gzwrite(gz, p + at, piece) != static_cast<int>(piece)) return false;
  }
  return true;
}

}  // namespace

// The compact layout is written as the input is read: each event's piece as it comes,
// so that any size of input takes the same memory.
int RunCompact(const Arguments& args) {
  const std::vector<std::string>& operands = args.operands;
  int status = kExitOk;
  if (!ExpectOperands("compact", operands, {"FILE"}, &status)) return status;
  KelpReader reader;
  reader.SetKeepWhiteSpace(args.Has("--keep-space"));
  StreamedInput in;
  // Output on a terminal shows its own progress.
  bool terminal = (args.output.empty() || args.output == "-") && isatty(fileno(stdout));
  status = in.Open(operands[0], &reader, !terminal);
  if (status != kExitOk) return status;
  const kelp::TextForm form = in.text().form();
  const std::string start = in.text().window().substr(0, 3);
  const KelpEncoding encoding = in.text().decoded() ? KELP_ENCODING_UTF8 : InputEncoding();

  int input_status = kExitOk;
  bool ran = false;
  auto run = [&](const CompactEvents::Put& put) {
    if (ran) return false;  // the input is read once
    ran = true;
    try {
      CompactEvents out(form, start, encoding, put);
      // The mark goes out with the first node, so that input that fails before it
      // writes nothing at all.
      bool ok = true, begun = false;
      while (ok && in.Next()) {
        if (!begun) ok = out.Begin(), begun = true;
        if (ok) ok = out.Write(reader);
      }
      if (ok) {
        input_status = in.Finish();
        if (input_status != kExitOk) return false;
        if (!begun) ok = out.Begin();
        ok = ok && out.WriteTail(in.Tail()) && out.End();
      }
      if (!ok && !out.encodable()) {
        input_status = ReportUnencodable(in.display(), form.encoding, form.codePage.c_str());
      }
      return ok;
    } catch (const std::bad_alloc&) {
      input_status = OutOfMemory(in.display());
      return false;
    }
  };
  Emitter emitter;
  emitter.plain = [&run](FILE* f) {
    return run([f](const char* p, size_t n) { return fwrite(p, 1, n, f) == n; });
  };
  emitter.gz = [&run](gzFile gz) {
    return run([gz](const char* p, size_t n) { return GzWriteBytes(gz, p, n); });
  };
  emitter.input_failure = [&input_status] { return input_status; };
  return Emit(args.output, emitter);
}

int RefuseUnencodable(const std::string& display, const KelpDocument& doc) {
  if (doc.FileEncoding() == KELP_FILE_UTF8) return kExitOk;
  // The layouts add only spaces and line breaks to the compact text.
  std::string utf8, encoded;
  utf8 << doc;
  kelp::TextEncoder encoder(doc.FileEncoding(), doc.FileCodePage());
  if (encoder.Encode(utf8.data(), utf8.size(), &encoded) && encoder.Finish()) return kExitOk;
  return ReportUnencodable(display, doc.FileEncoding(), doc.FileCodePage());
}

}  // namespace kelp_tool
