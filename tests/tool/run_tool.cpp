#include "tool/run_tool.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void WriteGzFile(const std::string& path, const std::string& bytes) {
  gzFile gz = gzopen(path.c_str(), "wb9");
  if (!gz) return;
  gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(gz);
}

std::string ReadGzFile(const std::string& path) {
  std::string text;
  gzFile gz = gzopen(path.c_str(), "rb");
  if (!gz) return text;
  char buf[4096];
  int n;
  while ((n = gzread(gz, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  gzclose(gz);
  return text;
}

ToolRun RunTool(const std::vector<std::string>& args, const std::string& cwd,
                const std::string& input, const std::string& output) {
  char out_template[] = "/tmp/kelp-tool-out-XXXXXX";
  char err_template[] = "/tmp/kelp-tool-err-XXXXXX";
  int out_fd = output.empty() ? mkstemp(out_template) : -1;
  int err_fd = mkstemp(err_template);
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string tool = KELP_TOOL_PATH;
    argv.push_back(&tool[0]);
    std::vector<std::string> copies(args);
    for (std::string& arg : copies) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    int in_fd = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    if (!output.empty()) out_fd = open(output.c_str(), O_WRONLY);
    if (chdir(cwd.c_str()) != 0 || in_fd < 0 || out_fd < 0 || dup2(in_fd, 0) < 0 ||
        dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0)
      _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ToolRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (output.empty()) {
    run.out = ReadFile(out_template);
    close(out_fd);
    unlink(out_template);
  }
  run.err = ReadFile(err_template);
  close(err_fd);
  unlink(err_template);
  return run;
}
