// The kelp commands. Each takes its operands (already split from the options) and the
// -o target, if it accepts one, and returns an ExitStatus.
#ifndef KELP_TOOLS_KELP_COMMANDS_H_
#define KELP_TOOLS_KELP_COMMANDS_H_

#include <string>
#include <vector>

namespace kelp_tool {

int RunCheck(const std::vector<std::string>& files, const std::string& output);
int RunFormat(const std::vector<std::string>& operands, const std::string& output);
int RunCompact(const std::vector<std::string>& operands, const std::string& output);
int RunGet(const std::vector<std::string>& operands, const std::string& output);
int RunStats(const std::vector<std::string>& operands, const std::string& output);

}  // namespace kelp_tool

#endif  // KELP_TOOLS_KELP_COMMANDS_H_
