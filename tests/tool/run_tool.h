// Runs the kelp binary as a shell would and captures what it did.
#ifndef KELP_TESTS_TOOL_RUN_TOOL_H_
#define KELP_TESTS_TOOL_RUN_TOOL_H_

#include <functional>
#include <string>
#include <vector>

struct ToolRun {
  int status;  // exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
  long peak_rss_kb = 0;  // the largest resident size it reached
};

// Runs the tool with `args` in the directory `cwd`, standard input read from the file
// `input` (/dev/null when empty) and standard output written to `output` (captured
// when empty). `in_child` runs in the child just before the tool starts (limits).
ToolRun RunTool(const std::vector<std::string>& args, const std::string& cwd,
                const std::string& input = "", const std::string& output = "",
                const std::function<void()>& in_child = nullptr);

#endif  // KELP_TESTS_TOOL_RUN_TOOL_H_
