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

// True when the tests that drop to the unprivileged user (nobody) can start the tool as
// that user: always when they do not run as root; as root only when every folder on the
// way to the build is open to others (a checkout below a private folder, such as one
// made by mktemp -d, is not).
bool ToolRunsAsNobody();

#endif  // KELP_TESTS_TOOL_RUN_TOOL_H_
