// Saves by name never destroy the previous file: a save that fails half-way (a write
// error, a full file system) leaves the old file whole and no temporary file behind;
// links, FIFOs, devices, permissions and read-only directories get what a user of the
// file expects.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "files/replace.h"
#include "kelpdll.h"
#include "support/file_io.h"
#include "support/temp_dir.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using kelp_test::ReadGz;
using kelp_test::ReadPlain;
using kelp_test::TempDir;
using kelp_test::WritePlain;

// Every test writes this text plain, even in the gzip runs, so comparing it through ReadPlain
// shows whether the old bytes themselves are still there.
const char kOld[] = "<old>the previous content, which must survive</old>\n";

// A document of about `size` bytes of text that compresses poorly, so that it is large
// in either format.
KelpDocument LargeDocument(size_t size) {
  KelpDocument doc;
  KelpElement* root = new KelpElement("root");
  doc.LinkEndChild(root);
  // The xorshift state must start non-zero, because zero would stay zero. The fixed seed makes
  // each call repeat the same digits, so two documents differ only in how many items they hold.
  unsigned long long x = 88172645463325252ull;
  std::string value;
  // Each item counts as 80 bytes, 64 digits plus 16 for its markup, so a size of 50000 gives 625
  // items. A hex digit carries four bits, which lets gzip shrink the digits only to about half.
  for (size_t done = 0; done < size; done += value.size() + 16) {
    value.clear();
    for (int i = 0; i < 64; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      value += "0123456789abcdef"[x & 15];
    }
    KelpElement* item = new KelpElement("item");
    item->SetAttribute("v", value);
    root->LinkEndChild(item);
  }
  return doc;
}

KelpDocument SmallDocument() {
  KelpDocument doc;
  doc.LinkEndChild(new KelpElement("new"));
  return doc;
}

// Sorting is needed because a directory is listed in no set order. Hidden names are listed too, so
// a temporary file left behind shows up whatever it is called.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Both saves by name, run alike: plain and gzip.
struct Format {
  const char* name;
  bool (KelpDocument::*save)(const char*) const;
  // Must undo what `save` writes. The FIFO test also compares this pointer with ReadGzText to tell
  // which format it is running.
  std::string (*read)(const std::string& path);
};

// ReadGz takes a further optional argument, so its address does not fit Format::read; this wrapper
// has the exact signature.
std::string ReadGzText(const std::string& path) { return ReadGz(path); }

void PrintTo(const Format& format, std::ostream* os) { *os << format.name; }

const Format kFormats[] = {
    {"Plain", &KelpDocument::SaveFile, ReadPlain},
    {"Gzip", &KelpDocument::SaveFileGZ, ReadGzText},
};

class SafeSave : public ::testing::TestWithParam<Format> {
 protected:
  // The inner parentheses matter: a call binds tighter than `.*`, so the member pointer has to be
  // joined to `doc` before it is called.
  bool Save(const KelpDocument& doc, const std::string& path) {
    return (doc.*GetParam().save)(path.c_str());
  }
  std::string Read(const std::string& path) { return GetParam().read(path); }

  TempDir tmp_;
};

// ---- a write that fails in the middle of a large save ----------------------------------

// The seam points each temporary file at a pipe whose reader takes the first MiB and
// then hangs up, so the save's later writes fail.
int g_pipe_write_end = -1;

// dup2 closes the temporary file behind `fd` and puts the pipe under the same number, so the save
// keeps writing without noticing. The seam passes nothing but the descriptor, hence the global for
// the pipe's end.
void WriteIntoPipe(int fd) { dup2(g_pipe_write_end, fd); }

TEST_P(SafeSave, WriteFailingMidwayLeavesTheOldFileWhole) {
  // Without this, the first write after the reader hangs up would kill the process; ignored, the
  // signal turns into an EPIPE error that the save can report.
  signal(SIGPIPE, SIG_IGN);
  std::string path = tmp_.Path("doc.xml");
  WritePlain(path, kOld);
  // Even halved by gzip, 8 MiB is far more than the 1 MiB the reader takes plus what a pipe
  // buffers, so both formats must hit the failing write.
  KelpDocument doc = LargeDocument(8 << 20);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  g_pipe_write_end = fds[1];
  size_t taken = 0;
  // The pipe has to be drained while the save runs, or the save would block once the pipe is full.
  // `taken` is a plain variable, so it is looked at only after the join.
  std::thread reader([&] {
    char buf[65536];
    ssize_t n;
    while (taken < (1u << 20) && (n = read(fds[0], buf, sizeof buf)) > 0)
      taken += static_cast<size_t>(n);
    close(fds[0]);
  });
  kelp::SetTempFileSeamForTesting(WriteIntoPipe);
  bool saved = Save(doc, path);
  kelp::SetTempFileSeamForTesting(nullptr);
  // Has to come before the join: if the save stopped before the reader had its MiB, only the end
  // of file caused by closing the write end lets the reader finish.
  close(fds[1]);
  reader.join();

  EXPECT_FALSE(saved);
  EXPECT_GE(taken, 1u << 20) << "the save failed before it had written much";
  EXPECT_EQ(ReadPlain(path), kOld);
  EXPECT_EQ(Names(tmp_.path()), std::vector<std::string>{"doc.xml"});
}

// ---- a file system that fills up ---------------------------------------------------------

// A tmpfs of 64 KiB, mounted in a mount namespace of this process's own so that nothing
// outside sees it. Needs CAP_SYS_ADMIN.
class SmallFileSystem {
 public:
  // The order counts. The directory must exist as a mount point, and the new namespace must be
  // made private before the tmpfs is mounted, since inherited shared propagation would pass the
  // mount on outside. The first step that fails ends the chain, so errno belongs to it.
  explicit SmallFileSystem(const std::string& dir) : dir_(dir) {
    fs::create_directory(dir_);
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      reason_ = strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallFileSystem() {
    // The object is local to the test and so goes before the fixture's tmp_, which frees the mount
    // point before the temporary directory is cleaned up.
    if (mounted_) umount(dir_.c_str());
  }
  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string reason_;
};

TEST_P(SafeSave, FullFileSystemLeavesTheOldFileWhole) {
  SmallFileSystem small(tmp_.Path("small"));
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << small.reason();
  std::string path = tmp_.Path("small/doc.xml");
  WritePlain(path, kOld);
  // About 1 MiB of text, or roughly half that as gzip, cannot fit in 64 KiB beside the old file.
  // The small save further down also needs the space of this failed one to be free again.
  EXPECT_FALSE(Save(LargeDocument(1 << 20), path));
  EXPECT_EQ(ReadPlain(path), kOld);
  EXPECT_EQ(Names(tmp_.Path("small")), std::vector<std::string>{"doc.xml"});
  // What fits still saves.
  EXPECT_TRUE(Save(SmallDocument(), path));
  EXPECT_EQ(Read(path), "<new />\n");
}

// ---- what the target is ------------------------------------------------------------------

TEST_P(SafeSave, ReplacesARegularFileLeavingNothingElse) {
  std::string path = tmp_.Path("doc.xml");
  WritePlain(path, kOld);
  std::string linked = tmp_.Path("hard-link.xml");
  // Both names now share one inode. Writing in place would change the text under both, while
  // renaming a new file over doc.xml leaves the second name with the old inode.
  ASSERT_EQ(link(path.c_str(), linked.c_str()), 0);
  ASSERT_TRUE(Save(SmallDocument(), path));
  EXPECT_EQ(Read(path), "<new />\n");
  EXPECT_EQ(ReadPlain(linked), kOld) << "a hard link keeps the old file";
  EXPECT_EQ(Names(tmp_.path()), (std::vector<std::string>{"doc.xml", "hard-link.xml"}));
}

TEST_P(SafeSave, FollowsSymbolicLinksAndKeepsThem) {
  fs::create_directory(tmp_.Path("real"));
  fs::create_directory(tmp_.Path("links"));
  std::string real = tmp_.Path("real/doc.xml");
  WritePlain(real, kOld);
  // links/second -> first -> ../real/doc.xml, both relative to the link's directory.
  fs::create_symlink("../real/doc.xml", tmp_.Path("links/first"));
  fs::create_symlink("first", tmp_.Path("links/second"));

  ASSERT_TRUE(Save(SmallDocument(), tmp_.Path("links/second")));
  EXPECT_EQ(Read(real), "<new />\n");
  // read_symlink gives the text stored in the link, so this also catches a link that was recreated
  // with a resolved or absolute target.
  EXPECT_EQ(fs::read_symlink(tmp_.Path("links/second")), "first");
  EXPECT_EQ(fs::read_symlink(tmp_.Path("links/first")), "../real/doc.xml");
  EXPECT_EQ(Names(tmp_.Path("real")), std::vector<std::string>{"doc.xml"});
  EXPECT_EQ(Names(tmp_.Path("links")), (std::vector<std::string>{"first", "second"}));
}

TEST_P(SafeSave, DanglingLinkCreatesTheFileItNames) {
  fs::create_directory(tmp_.Path("real"));
  fs::create_symlink(tmp_.Path("real/new.xml"), tmp_.Path("link"));
  ASSERT_TRUE(Save(SmallDocument(), tmp_.Path("link")));
  EXPECT_TRUE(fs::is_symlink(tmp_.Path("link")));
  EXPECT_EQ(Read(tmp_.Path("real/new.xml")), "<new />\n");
  EXPECT_EQ(Names(tmp_.Path("real")), std::vector<std::string>{"new.xml"});

  // A link to itself never resolves, so the save has to give up and return false, without putting
  // a file in the link's place.
  fs::create_symlink("loop", tmp_.Path("loop"));
  EXPECT_FALSE(Save(SmallDocument(), tmp_.Path("loop")));
  EXPECT_TRUE(fs::is_symlink(tmp_.Path("loop")));
}

TEST_P(SafeSave, FifoIsWrittenNotReplaced) {
  std::string path = tmp_.Path("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // The reader is set up before the save because opening a FIFO for writing normally blocks until
  // someone has it open for reading.
  kelp_test::FifoReader reader(path);
  bool saved = Save(SmallDocument(), path);
  std::string got = reader.Finish();
  EXPECT_TRUE(saved);
  std::string expected = "<new />\n";
  // The FIFO delivers raw bytes and ReadGz works on a path, so compressed output goes through a
  // file before it is compared.
  if (GetParam().read == ReadGzText) {
    WritePlain(tmp_.Path("got.gz"), got);
    got = ReadGz(tmp_.Path("got.gz"));
  }
  EXPECT_EQ(got, expected);
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_P(SafeSave, FullDeviceFailsAndStaysADevice) {
  // As root, a device node of our own (the kernel's "full" device), so that a save that
  // wrongly replaced it would break nothing outside the test.
  std::string device = tmp_.Path("full");
  // mknod needs privilege. Without it the test falls back to the system's own device, which an
  // ordinary user cannot replace.
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) device = "/dev/full";
  EXPECT_FALSE(Save(LargeDocument(1 << 20), device));
  struct stat st;
  ASSERT_EQ(lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << device;
}

// ---- permissions -------------------------------------------------------------------------

TEST_P(SafeSave, KeepsTheModeOfTheFileItReplaces) {
  std::string path = tmp_.Path("doc.xml");
  // None of these equals 0644, what a plain create gives under the usual umask of 022, so a save
  // that forgot to copy the mode fails on each. The last adds the set-group-ID bit.
  for (mode_t mode : {0640, 0604, 0755, 02750}) {
    WritePlain(path, kOld);
    // chmod sets the bits exactly, whereas the mode given at creation is cut by the umask.
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(Save(SmallDocument(), path));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
  }
}

TEST_P(SafeSave, NewFileGetsThePermissionsOfAPlainCreate) {
  // The expected modes are 0644, 0600 and 0666. The mask appears in decimal in the file name, so
  // 022 gives new-18.xml, and each round creates a file that did not exist.
  for (mode_t mask : {022, 077, 0}) {
    std::string path = tmp_.Path("new-" + std::to_string(mask) + ".xml");
    mode_t old = umask(mask);
    bool saved = Save(SmallDocument(), path);
    // The umask belongs to the whole process, so it is put back before the assertion, which may
    // leave the test early.
    umask(old);
    ASSERT_TRUE(saved);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
}

TEST_P(SafeSave, KeepsTheOwnerWhereAllowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only a privileged process can give a file away";
  std::string path = tmp_.Path("doc.xml");
  WritePlain(path, kOld);
  // The save runs as root, so a file it creates starts out owned by root; the checks below pass
  // only if the save hands it to the old owner.
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(Save(SmallDocument(), path));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

// Runs `check` as an unprivileged user, so that file permissions hold: as root, in a
// child that gives up root (the directory is handed to that user first). `check` returns
// a description of what went wrong, or an empty string.
void ExpectAsUser(const TempDir& tmp, const std::function<std::string()>& check) {
  // Root bypasses permission checks, so only an ordinary user can run `check` directly in this
  // process.
  if (geteuid() != 0) {
    std::string failure = check();
    EXPECT_EQ(failure, "");
    return;
  }
  ASSERT_EQ(chown(tmp.path().c_str(), 65534, 65534), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Status 3 tells a failed switch from a failed check, which gives 1.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    std::string failure = check();
    if (!failure.empty()) fprintf(stderr, "%s\n", failure.c_str());
    // _exit runs no destructors or exit handlers, so the child does not clean up the temporary
    // directory the parent still uses. Test failures recorded in the child would be lost, which is
    // why `check` returns text.
    _exit(failure.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the message above";
}

TEST_P(SafeSave, ReadOnlyDirectoryWritesAWritableFileInPlace) {
  Format format = GetParam();
  ExpectAsUser(tmp_, [&]() -> std::string {
    std::string dir = tmp_.Path("ro");
    std::string path = dir + "/doc.xml";
    if (mkdir(dir.c_str(), 0755) != 0) return "mkdir failed";
    WritePlain(path, kOld);
    struct stat before, after;
    // Mode 0555 forbids adding or renaming entries, but doc.xml itself can still be opened for
    // writing. Its inode number is kept for the comparison below.
    if (stat(path.c_str(), &before) != 0 || chmod(dir.c_str(), 0555) != 0) return "setup failed";
    bool saved = (SmallDocument().*format.save)(path.c_str());
    bool created = (SmallDocument().*format.save)((dir + "/new.xml").c_str());
    std::string text = format.read(path);
    // Write permission returns before any result is judged, so an early return does not leave a
    // directory that cannot be emptied.
    chmod(dir.c_str(), 0755);
    if (!saved) return "the writable file was not saved";
    if (created) return "a new file appeared in a read-only directory";
    if (text != "<new />\n") return "saved the wrong text: " + text;
    if (stat(path.c_str(), &after) != 0 || after.st_ino != before.st_ino)
      return "the file was replaced, not written";
    if (Names(dir) != std::vector<std::string>{"doc.xml"}) return "stray files left";
    return "";
  });
}

TEST_P(SafeSave, ReadOnlyFileIsNotReplaced) {
  Format format = GetParam();
  ExpectAsUser(tmp_, [&]() -> std::string {
    std::string path = tmp_.Path("doc.xml");
    WritePlain(path, kOld);
    // The directory is still writable, so a rename over this file would succeed; the save has to
    // look at the file's own permission to refuse.
    if (chmod(path.c_str(), 0444) != 0) return "chmod failed";
    if ((SmallDocument().*format.save)(path.c_str())) return "a read-only file was saved over";
    if (ReadPlain(path) != kOld) return "the read-only file changed";
    if (Names(tmp_.path()) != std::vector<std::string>{"doc.xml"}) return "stray files left";
    return "";
  });
}

// ---- concurrent saves ------------------------------------------------------------------

TEST_P(SafeSave, ConcurrentSavesOfOneNameEachLeaveAWholeFile) {
  std::string path = tmp_.Path("doc.xml");
  std::vector<KelpDocument> docs;
  std::vector<std::string> texts;
  for (int i = 0; i < 6; ++i) {
    // The sizes run from 50000 to 100000, or 625 to 1250 items, so all six texts differ in length
    // and a mixed or cut file matches none.
    docs.push_back(LargeDocument(50000 + 10000 * i));
    // The reference is saved plain in both runs, since Read returns decompressed text for gzip and
    // one list then serves both formats.
    ASSERT_TRUE(docs.back().SaveFile(tmp_.Path("ref.xml").c_str()));
    texts.push_back(ReadPlain(tmp_.Path("ref.xml")));
  }
  fs::remove(tmp_.Path("ref.xml"));
  std::vector<std::thread> threads;
  for (const KelpDocument& doc : docs)
    threads.emplace_back([&, this] {
      // The 30 saves race for one name and any of them may come last, so the test accepts
      // whichever whole text it finds.
      for (int round = 0; round < 5; ++round) EXPECT_TRUE(Save(doc, path));
    });
  for (std::thread& t : threads) t.join();
  std::string text = Read(path);
  EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << "a mixed or cut file";
  EXPECT_EQ(Names(tmp_.path()), std::vector<std::string>{"doc.xml"});
}

INSTANTIATE_TEST_SUITE_P(Files, SafeSave, ::testing::ValuesIn(kFormats),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
