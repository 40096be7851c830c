/*
 * Forks a child, ties its standard streams to files, runs the tool there and waits for it. Output
 * goes to temporary files rather than pipes, so a large output cannot block the child while the
 * parent waits; the parent reads them back and unlinks them once the child has ended.
 */
#include "tool/run_tool.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/file_io.h"

#include <sys/resource.h>
#include <sys/wait.h>

using kelp_test::ReadPlain;

ToolRun RunTool(const std::vector<std::string>& args, const std::string& cwd,
                const std::string& input, const std::string& output,
                const std::function<void()>& in_child) {
  char out_template[] = "/tmp/kelp-tool-out-XXXXXX";
  char err_template[] = "/tmp/kelp-tool-err-XXXXXX";
  int out_fd = output.empty() ? mkstemp(out_template) : -1;
  int err_fd = mkstemp(err_template);
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string tool = KELP_TOOL_PATH;
    argv.push_back(&tool[0]);
    // execv takes pointers to writable characters, so the arguments are copied; argv points into
    // these copies, which must not change afterwards.
    std::vector<std::string> copies(args);
    for (std::string& arg : copies) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    // Both files are opened before chdir, so relative names count from the caller's directory, not
    // from `cwd`. With no O_CREAT, `output` must already exist.
    int in_fd = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    if (!output.empty()) out_fd = open(output.c_str(), O_WRONLY);
    if (chdir(cwd.c_str()) != 0 || in_fd < 0 || out_fd < 0 || dup2(in_fd, 0) < 0 ||
        dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0)
      _exit(127);
    if (in_child) in_child();
    execv(argv[0], argv.data());
    _exit(127);
  }
  int wstatus = 0;
  struct rusage usage = {};
  wait4(pid, &wstatus, 0, &usage);
  ToolRun run;
  run.peak_rss_kb = usage.ru_maxrss;
  // A child killed by signal 9 gives 137, as in a shell.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (output.empty()) {
    run.out = ReadPlain(out_template);
    close(out_fd);
    unlink(out_template);
  }
  run.err = ReadPlain(err_template);
  close(err_fd);
  unlink(err_template);
  return run;
}

bool ToolRunsAsNobody() {
  if (geteuid() != 0) return true;
  pid_t pid = fork();
  if (pid == 0) {
    // The group goes first: once the user is no longer root, setgid would be refused.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    _exit(access(KELP_TOOL_PATH, X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
