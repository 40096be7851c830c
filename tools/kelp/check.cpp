// kelp check: load every file and report each one that does not load. All files are
// tried even after a failure, so one run lists every broken file.
#include <algorithm>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "input.h"
#include "kelpdll.h"

namespace kelp_tool {

int RunCheck(const Arguments& args) {
  const std::vector<std::string>& files = args.operands;
  if (files.empty()) return UsageError(*FindCommand("check"), "missing FILE");
  int status = kExitOk;
  for (const std::string& file : files) {
    KelpDocument doc;
    LoadInfo info;
    // An I/O error outranks a broken file in the exit status.
    status = std::max(status, LoadDocument(file, &doc, &info));
  }
  return status;
}

}  // namespace kelp_tool
