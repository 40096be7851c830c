// kelp check: load every file and report each one that does not load. All files are
// tried even after a failure, so one run lists every broken file. With --strict a file
// that loads is also scanned for what XML 1.0 forbids and the library lets pass.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "diagnostic.h"
#include "input.h"
#include "kelpdll.h"
#include "streamed_input.h"
#include "wellformed.h"

namespace kelp_tool {

namespace {

// The scan reads the bytes as the library was told to read them.
WfEncoding StrictEncoding() {
  switch (InputEncoding()) {
    case KELP_ENCODING_UTF8:
      return WfEncoding::kUtf8;
    case KELP_ENCODING_LEGACY:
      return WfEncoding::kSingleByte;
    case KELP_ENCODING_UNKNOWN:
      break;
  }
  return WfEncoding::kByDeclaration;
}

int CheckStrictly(const LoadInfo& info) {
  WellFormedError error;
  if (CheckWellFormed(info.text, &error, StrictEncoding())) return kExitOk;
  std::string shown = TextAsUtf8(info.text, StrictEncoding());
  std::string lines = CopyWithNormalizedLineEnds(shown.data(), shown.size());
  PrintDiagnostic(info.display, error.row, error.col, error.message.c_str(), &lines);
  return kExitFailed;
}

// Reads the file through the reader, event by event: any size takes the same memory.
int CheckStreamed(const std::string& file) {
  KelpReader reader;
  StreamedInput in;
  try {
    int status = in.Open(file, &reader);
    if (status != kExitOk) return status;
    while (in.Next()) {
    }
    return in.Finish();
  } catch (const std::bad_alloc&) {
    return OutOfMemory(in.display());
  }
}

}  // namespace

int RunCheck(const Arguments& args) {
  if (args.operands.empty()) return UsageError(*FindCommand("check"), "missing FILE");
  bool strict = args.Has("--strict");
  int status = kExitOk;
  for (const std::string& file : args.operands) {
    if (!strict) {
      // An I/O error outranks a broken file in the exit status.
      status = std::max(status, CheckStreamed(file));
      continue;
    }
    KelpDocument doc;
    LoadInfo info;
    info.keep_text = strict;
    int file_status = LoadDocument(file, &doc, &info);
    if (file_status == kExitOk && strict) {
      try {
        file_status = CheckStrictly(info);
      } catch (const std::bad_alloc&) {
        file_status = OutOfMemory(info.display);  // and the next file may still fit
      }
    }
    // An I/O error outranks a broken file in the exit status.
    status = std::max(status, file_status);
  }
  return status;
}

}  // namespace kelp_tool
