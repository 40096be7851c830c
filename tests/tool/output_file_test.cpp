// kelp's -o under failure and on unusual targets: a write that fails part-way, a full
// file system, a device, a FIFO, symbolic links, a read-only directory, and the tool
// killed by SIGINT, SIGTERM, SIGHUP or SIGPIPE while it writes. In every case the old file is whole
// or the new one complete, and no temporary file is left.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_io.h"
#include "support/temp_dir.h"
#include "tool/run_tool.h"

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

const char kInput[] = "<a><b x='1'/></a>";
const char kFormatted[] = "<a>\n    <b x=\"1\" />\n</a>\n";
const char kOld[] = "the previous content\n";

// A started kelp process; its standard error goes to a file read by Finish().
class Spawned {
 public:
  // `in_child` runs in the child just before exec (limits, signal dispositions).
  Spawned(const std::vector<std::string>& args, const std::string& cwd,
          const std::function<void()>& in_child = nullptr) {
    char err_template[] = "/tmp/kelp-tool-err-XXXXXX";
    int err_fd = mkstemp(err_template);
    err_path_ = err_template;
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<std::string> copies(args);
      std::string tool = KELP_TOOL_PATH;
      std::vector<char*> argv{&tool[0]};
      for (std::string& arg : copies) argv.push_back(&arg[0]);
      argv.push_back(nullptr);
      int null_fd = open("/dev/null", O_RDWR);
      if (chdir(cwd.c_str()) != 0 || null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(null_fd, 1) < 0 ||
          dup2(err_fd, 2) < 0)
        _exit(127);
      if (in_child) in_child();
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(err_fd);
  }
  pid_t pid() const { return pid_; }
  // Waits for the process; its exit status, or 128 + the signal that ended it.
  int Finish(std::string* err) {
    int wstatus = 0;
    waitpid(pid_, &wstatus, 0);
    *err = kelp_test::ReadPlain(err_path_);
    unlink(err_path_.c_str());
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }

 private:
  pid_t pid_;
  std::string err_path_;
};

class ToolOutput : public ::testing::Test {
 protected:
  void SetUp() override { kelp_test::WritePlain(Path("in.xml"), kInput); }

  std::string Path(const std::string& name) const { return tmp_.Path(name); }
  int Run(const std::vector<std::string>& args, std::string* err,
          const std::function<void()>& in_child = nullptr) {
    return Spawned(args, tmp_.path(), in_child).Finish(err);
  }
  std::vector<std::string> Names(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(tmp_.path()) / sub))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A document of about `size` bytes that compresses poorly, as the file `name`.
  void WriteLargeInput(const std::string& name, size_t size) {
    std::string text = "<root>\n";
    text.reserve(size + 100);
    unsigned long long x = 88172645463325252ull;
    while (text.size() < size) {
      text += "<item v='";
      for (int i = 0; i < 64; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        text += "0123456789abcdef"[x & 15];
      }
      text += "'/>\n";
    }
    text += "</root>\n";
    kelp_test::WritePlain(Path(name), text);
  }

  kelp_test::TempDir tmp_;
};

TEST_F(ToolOutput, WriteFailingPartWayLeavesTheOldFileWhole) {
  // A file size limit makes the tool's writes fail with EFBIG once 64 KiB are written.
  WriteLargeInput("big.xml", 1 << 20);
  for (const char* out : {"out.xml", "out.xml.gz"}) {
    SCOPED_TRACE(out);
    kelp_test::WritePlain(Path(out), kOld);
    std::string err;
    int status = Run({"format", "big.xml", "-o", out}, &err, [] {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {64 << 10, 64 << 10};
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "kelp: " + std::string(out) + ": File too large\n");
    EXPECT_EQ(kelp_test::ReadPlain(Path(out)), kOld);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"big.xml", "in.xml", "out.xml", "out.xml.gz"}));
}

TEST_F(ToolOutput, FullFileSystemLeavesTheOldFileWhole) {
  // A 64 KiB tmpfs in a mount namespace of the test's own, which the tool inherits.
  std::string small = Path("small");
  fs::create_directory(small);
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << strerror(errno);
  struct Unmount {
    std::string dir;
    ~Unmount() { umount(dir.c_str()); }
  } unmount{small};
  WriteLargeInput("big.xml", 1 << 20);
  kelp_test::WritePlain(Path("small/out.xml"), kOld);
  std::string err;
  EXPECT_EQ(Run({"compact", "big.xml", "-o", "small/out.xml"}, &err), 2);
  EXPECT_EQ(err, "kelp: small/out.xml: No space left on device\n");
  EXPECT_EQ(kelp_test::ReadPlain(Path("small/out.xml")), kOld);
  EXPECT_EQ(Names("small"), std::vector<std::string>{"out.xml"});
}

TEST_F(ToolOutput, DeviceIsWrittenNotReplaced) {
  // As root, a "full" device node of our own, so that a tool that wrongly replaced it
  // would break nothing outside the test; otherwise the system's.
  std::string device = Path("full");
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) device = "/dev/full";
  for (const char* command : {"format", "compact"}) {
    SCOPED_TRACE(command);
    std::string err;
    EXPECT_EQ(Run({command, "in.xml", "-o", device}, &err), 2);
    EXPECT_EQ(err, "kelp: " + device + ": No space left on device\n");
    struct stat st;
    ASSERT_EQ(lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  // Only root could replace the system's null device, and root gets a node of its own.
  std::string null_device = Path("null");
  if (mknod(null_device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) null_device = "/dev/null";
  std::string err;
  EXPECT_EQ(Run({"format", "in.xml", "-o", null_device}, &err), 0);
  EXPECT_EQ(err, "");
  struct stat st;
  ASSERT_EQ(lstat(null_device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(ToolOutput, FifoIsWrittenNotReplaced) {
  std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  kelp_test::FifoReader reader(fifo);
  std::string err;
  int status = Run({"format", "in.xml", "-o", "fifo"}, &err);
  std::string got = reader.Finish();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(got, kFormatted);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ToolOutput, SymbolicLinksAreFollowedAndKept) {
  fs::create_directory(Path("real"));
  kelp_test::WritePlain(Path("real/doc.xml"), kOld);
  fs::create_symlink("real/doc.xml", Path("link.xml"));
  fs::create_symlink("real/new.xml.gz", Path("dangling.xml.gz"));
  std::string err;
  ASSERT_EQ(Run({"format", "in.xml", "-o", "link.xml"}, &err), 0) << err;
  ASSERT_EQ(Run({"format", "in.xml", "-o", "dangling.xml.gz"}, &err), 0) << err;
  EXPECT_EQ(fs::read_symlink(Path("link.xml")), "real/doc.xml");
  EXPECT_EQ(fs::read_symlink(Path("dangling.xml.gz")), "real/new.xml.gz");
  EXPECT_EQ(kelp_test::ReadPlain(Path("real/doc.xml")), kFormatted);
  EXPECT_EQ(kelp_test::ReadGz(Path("real/new.xml.gz")), kFormatted);
  EXPECT_EQ(Names("real"), (std::vector<std::string>{"doc.xml", "new.xml.gz"}));
}

TEST_F(ToolOutput, ReadOnlyDirectoryWritesAWritableFileInPlace) {
  if (!ToolRunsAsNobody()) GTEST_SKIP() << "the unprivileged user cannot reach the tool here";
  // Permissions hold only for an unprivileged user: as root the tool runs as nobody.
  bool root = geteuid() == 0;
  std::string ro = Path("ro");
  fs::create_directory(ro);
  kelp_test::WritePlain(ro + "/out.xml", kOld);
  if (root) {
    for (const std::string& p : {tmp_.path(), ro, ro + "/out.xml", Path("in.xml")})
      ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
  struct stat before, after;
  ASSERT_EQ(stat((ro + "/out.xml").c_str(), &before), 0);
  auto as_user = [root] {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
  };
  std::string err;
  EXPECT_EQ(Run({"format", "in.xml", "-o", "ro/out.xml"}, &err, as_user), 0) << err;
  EXPECT_EQ(Run({"format", "in.xml", "-o", "ro/new.xml"}, &err, as_user), 2);
  EXPECT_EQ(err, "kelp: ro/new.xml: Permission denied\n");
  ASSERT_EQ(stat((ro + "/out.xml").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place, not replaced";
  EXPECT_EQ(kelp_test::ReadPlain(ro + "/out.xml"), kFormatted);
  EXPECT_EQ(Names("ro"), std::vector<std::string>{"out.xml"});
  chmod(ro.c_str(), 0755);
}

TEST_F(ToolOutput, SignalsRemoveTheTemporaryFile) {
  // Large and poorly compressible, so that writing it at the highest level takes a while.
  WriteLargeInput("big.xml", 64 << 20);
  const std::string out = "out.xml.gz";
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(strsignal(sig));
    kelp_test::WritePlain(Path(out), kOld);
    Spawned tool({"format", "big.xml", "-o", out}, tmp_.path(), [] {
      for (int caught : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        signal(caught, SIG_DFL);  // whatever the test runner was started with
    });
    // The temporary file is the one name in the directory that was not there before.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      for (const std::string& name : Names())
        if (name != "big.xml" && name != "in.xml" && name != out) seen = true;
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(kill(tool.pid(), sig), 0);
    std::string err;
    int status = tool.Finish(&err);
    ASSERT_TRUE(seen) << "no temporary file appeared";
    if (status == 0) {
      ADD_FAILURE() << "the tool finished before the signal reached it";
      continue;
    }
    EXPECT_EQ(status, 128 + sig);
    EXPECT_EQ(err, "");
    EXPECT_EQ(kelp_test::ReadPlain(Path(out)), kOld);
    EXPECT_EQ(Names(), (std::vector<std::string>{"big.xml", "in.xml", out}));
  }
}

}  // namespace
