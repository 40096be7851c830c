// kelp: check, reformat, query and edit XML files from the shell, on top of libkelp's public
// interface. This file only dispatches; each command lives in its own file.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "cli.h"
#include "input.h"
#include "kelpdll.h"

using kelp_tool::Arguments;
using kelp_tool::Command;
using kelp_tool::kExitOk;
using kelp_tool::kExitTrouble;

namespace {

int ToolUsageError(const std::string& message) {
  fprintf(stderr, "kelp: %s\nTry 'kelp --help'.\n", message.c_str());
  return kExitTrouble;
}

int Dispatch(int argc, char** argv) {
  if (argc < 2) return ToolUsageError("no command given");
  std::string first = argv[1];
  if (first == "-h" || first == "--help") {
    kelp_tool::PrintToolHelp();
    return kExitOk;
  }
  if (first == "--version") {
    printf("kelp %d.%d.%d\n", KELP_VERSION_MAJOR, KELP_VERSION_MINOR, KELP_VERSION_PATCH);
    return kExitOk;
  }
  if (first == "help") {
    if (argc == 2) {
      kelp_tool::PrintToolHelp();
      return kExitOk;
    }
    const Command* command = kelp_tool::FindCommand(argv[2]);
    if (!command) return ToolUsageError("unknown command '" + std::string(argv[2]) + "'");
    kelp_tool::PrintCommandHelp(*command);
    return kExitOk;
  }
  const Command* command = kelp_tool::FindCommand(first);
  if (!command) {
    if (first.size() > 1 && first[0] == '-')
      return ToolUsageError("unknown option '" + first + "'");
    return ToolUsageError("unknown command '" + first + "'");
  }

  Arguments args;
  std::string error;
  if (!kelp_tool::ParseArguments(*command, std::vector<std::string>(argv + 2, argv + argc), &args,
                                 &error))
    return kelp_tool::UsageError(*command, error);
  if (args.help) {
    kelp_tool::PrintCommandHelp(*command);
    return kExitOk;
  }
  kelp_tool::SetInputEncoding(args.encoding);
  kelp_tool::SetInputLimit(args.max_size);
  return command->run(args);
}

}  // namespace

int main(int argc, char** argv) {
  int status;
  // The readers catch running out of memory where they know the file; anything that
  // runs out elsewhere (a result built in memory, a diagnostic) ends here, not in abort.
  try {
    status = Dispatch(argc, argv);
  } catch (const std::bad_alloc&) {
    status = kelp_tool::OutOfMemory("kelp");
  }
  // Output to a closed or full standard output must not pass for success.
  errno = 0;
  if ((fflush(stdout) != 0 || ferror(stdout)) && status != kExitTrouble)
    status = kelp_tool::IoError("<stdout>", errno ? strerror(errno) : "write error");
  return status;
}
