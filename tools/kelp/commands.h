// The kelp commands. Each takes its parsed arguments (operands, the -o target if it
// accepts one, its flags) and returns an ExitStatus.
#ifndef KELP_TOOLS_KELP_COMMANDS_H_
#define KELP_TOOLS_KELP_COMMANDS_H_

namespace kelp_tool {

struct Arguments;

int RunCheck(const Arguments& args);
int RunFormat(const Arguments& args);
int RunCompact(const Arguments& args);
int RunGet(const Arguments& args);
int RunEdit(const Arguments& args);
int RunStats(const Arguments& args);
int RunSplit(const Arguments& args);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_COMMANDS_H_
