// kelp-compare: loads real XML files with Kelp and with libxml2, saves each with Kelp,
// and reports per file whether the trees agree, whether the saved text is well-formed
// and whether it loads back equal. `tools/compare/run` drives it over a corpus.
//
//   kelp-compare check LIST      one record a line (check.h) for every "package<TAB>path"
//                                line of LIST, on standard output
//   kelp-compare summary FILE... counts the records of FILEs by kind of difference
//   kelp-compare utf16 SUITE KELP checks the UTF-16 cases of the W3C suite in SUITE
//                                (utf16.h), with KELP the command-line tool
//
// Each file is checked in a child process, so that a crash or a hang (more than 60 s)
// of either reader costs that file's record and nothing else.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "check.h"
#include "summary.h"
#include "utf16.h"

#include <sys/wait.h>

namespace {

int Usage() {
  fprintf(stderr,
          "usage: kelp-compare check LIST | kelp-compare summary FILE... |\n"
          "       kelp-compare utf16 SUITE KELP\n");
  return 2;
}

std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

// Runs CheckFile in a child and returns its record, or a crash record.
std::string CheckInChild(const std::string& package, const std::string& path,
                         const std::string& savePath) {
  int fds[2];
  if (pipe(fds) != 0) return compare::FormatRecord(compare::CrashRecord(package, path, "no pipe"));
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    alarm(60);
    std::string line = compare::FormatRecord(compare::CheckFile(package, path, savePath));
    size_t done = 0;
    while (done < line.size()) {
      ssize_t n = write(fds[1], line.data() + done, line.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string line = pid > 0 ? ReadAll(fds[0]) : "";
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !line.empty()) return line;
  std::string why = pid < 0               ? "no fork"
                    : WIFSIGNALED(status) ? std::string("signal ") + strsignal(WTERMSIG(status))
                                          : "exit " + std::to_string(WEXITSTATUS(status));
  return compare::FormatRecord(compare::CrashRecord(package, path, why));
}

int Check(const char* list) {
  std::ifstream in(list);
  if (!in) {
    fprintf(stderr, "kelp-compare: cannot read %s\n", list);
    return 2;
  }
  char dir[] = "/tmp/kelp-compare-XXXXXX";
  if (!mkdtemp(dir)) {
    perror("kelp-compare: mkdtemp");
    return 2;
  }
  std::string savePath = std::string(dir) + "/saved.xml";
  std::string line;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string record = CheckInChild(line.substr(0, tab), line.substr(tab + 1), savePath);
    fwrite(record.data(), 1, record.size(), stdout);
    fflush(stdout);
  }
  unlink(savePath.c_str());
  unlink((savePath + ".pugixml").c_str());
  unlink((savePath + ".kept").c_str());
  rmdir(dir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "check") == 0) return Check(argv[2]);
  if (argc >= 3 && strcmp(argv[1], "summary") == 0)
    return compare::Summarise(std::vector<std::string>(argv + 2, argv + argc), stdout) ? 0 : 2;
  if (argc == 4 && strcmp(argv[1], "utf16") == 0) {
    int failed = compare::CheckUtf16Cases(argv[2], argv[3], stdout);
    return failed < 0 ? 2 : failed > 0 ? 1 : 0;
  }
  return Usage();
}
