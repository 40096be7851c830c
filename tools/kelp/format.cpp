// kelp format and kelp compact: load a file and write it back in one of the library's
// two layouts. The indented layout is the library's own save, byte for byte; the compact
// layout is its stream output, ended with a line feed so the result is a proper text
// file. Both start with a byte-order mark when the input did.
#include <stdio.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "input.h"
#include "kelpdll.h"
#include "output.h"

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

}  // namespace

Emitter IndentedEmitter(const KelpDocument& doc) {
  Emitter emitter;
  emitter.plain = [&doc](FILE* f) { return doc.SaveFile(f); };
  emitter.gz = [&doc](gzFile gz) {
    if (doc.UseBom() && gzwrite(gz, kBom, 3) != 3) return false;
    doc.PrintGZ(gz, 0);
    return true;  // the caller asks zlib whether any write failed
  };
  return emitter;
}

Emitter CompactEmitter(const KelpDocument& doc, std::string* compact_text) {
  std::string& text = *compact_text;
  text.clear();
  if (doc.UseBom()) text = kBom;
  text << doc;
  text += '\n';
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
  return Emit(args.output, IndentedEmitter(doc));
}

int RunCompact(const Arguments& args) {
  const std::vector<std::string>& operands = args.operands;
  int status = kExitOk;
  if (!ExpectOperands("compact", operands, {"FILE"}, &status)) return status;
  KelpDocument doc;
  doc.SetKeepWhiteSpace(args.Has("--keep-space"));
  LoadInfo info;
  status = LoadDocument(operands[0], &doc, &info);
  if (status != kExitOk) return status;
  std::string text;
  return Emit(args.output, CompactEmitter(doc, &text));
}

}  // namespace kelp_tool
