// PosixEnv's file-system calls where only a real system shows the behaviour:
// other processes holding a file, running programs, FIFOs, sparse files,
// rights that only the kernel enforces. The cases shared with FakeEnv are in
// test_support/env_contract_test.cc.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/posix/posix_env.h"
#include "platform/posix/posix_paths.h"
#include "test_support/env_printers.h"
#include "test_support/listed_location.h"
#include "test_support/real_files.h"

namespace quilvarden {
namespace {

class PosixFileSystem : public ::testing::Test {
 protected:
  PosixFileSystem() : env_(PosixEnvOptions()) {}

  FsStatus Open(const std::string& path, std::unique_ptr<OverwriteFile>* file) {
    return OpenListed(env_, path, file);
  }

  TempFolder temp_;
  PosixEnv env_;
};

TEST_F(PosixFileSystem, FileHeldByAnotherProcessIsBusyAndUntouched) {
  const std::string path = temp_.Sub("held");
  ASSERT_TRUE(WriteTextFile(path, "content"));
  for (HoldKind kind :
       {HoldKind::kOpenForReading, HoldKind::kFlock, HoldKind::kPosixLock}) {
    SCOPED_TRACE(static_cast<int>(kind));
    FileHolder holder(path, kind);
    ASSERT_TRUE(holder.holding());
    std::unique_ptr<OverwriteFile> file;
    EXPECT_EQ(Open(path, &file), FsStatus::kBusy);
    EXPECT_EQ(file, nullptr);
    holder.Release();
    EXPECT_EQ(Open(path, &file), FsStatus::kOk);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Close(), FsStatus::kOk);
  }
  EXPECT_EQ(ReadTextFile(path), "content");
}

TEST_F(PosixFileSystem, LockChecksStandInWhereNoLeaseCanBeTaken) {
  // A user who may write a file of another owner cannot take a lease on it;
  // a lock held by another process must still make it busy.
  const std::string path = temp_.Sub("shared");
  ASSERT_TRUE(WriteTextFile(path, "content", 0666));
  for (HoldKind kind : {HoldKind::kFlock, HoldKind::kPosixLock}) {
    SCOPED_TRACE(static_cast<int>(kind));
    FileHolder holder(path, kind);
    ASSERT_TRUE(holder.holding());
    EXPECT_EQ(RunUnprivileged([&] {
                PosixEnv env{PosixEnvOptions()};
                std::unique_ptr<OverwriteFile> file;
                return static_cast<int>(OpenListed(env, path, &file));
              }),
              static_cast<int>(FsStatus::kBusy));
  }
  EXPECT_EQ(ReadTextFile(path), "content");
}

TEST_F(PosixFileSystem, HoldersSeenThroughProcStandInWhereNoLeaseCanBeTaken) {
  // A file of root's that the ordinary user may write, held open (no lock)
  // by another process of that user: the lease is refused because the file
  // is not the user's, and only the holder's descriptors tell it is in use.
  // Without a holder the file opens, but root's processes, which that user
  // cannot look into, leave unknown whether one of them holds it.
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to give the file to one user and run the "
                    "holder and the overwrite as another";
  }
  const std::string path = temp_.Sub("shared");
  ASSERT_TRUE(WriteTextFile(path, "content", 0666));
  // The status of the open, and its hold check when it opened.
  const auto open_as_user = [&] {
    return RunUnprivileged([&] {
      PosixEnv env{PosixEnvOptions()};
      std::unique_ptr<OverwriteFile> file;
      const FsStatus status = OpenListed(env, path, &file);
      return static_cast<int>(status) * 10 +
             (file ? static_cast<int>(file->hold_check()) : 9);
    });
  };
  {
    FileHolder holder(path, HoldKind::kOpenForReading,
                      HolderUser::kUnprivileged);
    ASSERT_TRUE(holder.holding());
    EXPECT_EQ(open_as_user(), static_cast<int>(FsStatus::kBusy) * 10 + 9);
  }
  EXPECT_EQ(open_as_user(), static_cast<int>(FsStatus::kOk) * 10 +
                                static_cast<int>(HoldCheck::kUnknown));
  // Its owner gets the lease: the system answers.
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  EXPECT_EQ(open_as_user(), static_cast<int>(FsStatus::kOk) * 10 +
                                static_cast<int>(HoldCheck::kSystem));
  EXPECT_EQ(ReadTextFile(path), "content");
}

TEST_F(PosixFileSystem, RunningProgramIsBusy) {
  const std::string program = temp_.Sub("program");
  const std::optional<std::string> sleep_binary = ReadTextFile("/bin/sleep");
  ASSERT_TRUE(sleep_binary.has_value());
  ASSERT_TRUE(WriteTextFile(program, *sleep_binary, 0755));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(program.c_str(), "program", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Waits until the child runs the program rather than the test binary.
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  bool running = false;
  for (int i = 0; i < 500 && !running; ++i) {
    char target[4096];
    const ssize_t n = readlink(exe.c_str(), target, sizeof target);
    running = n > 0 && std::string(target, static_cast<size_t>(n)) == program;
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::unique_ptr<OverwriteFile> file;
  const FsStatus status = Open(program, &file);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(running);
  EXPECT_EQ(status, FsStatus::kBusy);
  EXPECT_EQ(ReadTextFile(program), sleep_binary);
}

TEST_F(PosixFileSystem, FifoWithAReaderIsNeverOpened) {
  // With a reader waiting, opening the FIFO for writing would succeed and
  // the reader would see the write; the call must not get that far.
  const std::string fifo = temp_.Sub("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::unique_ptr<OverwriteFile> file;
  EXPECT_EQ(Open(fifo, &file), FsStatus::kNotFound);
  EXPECT_EQ(env_.ClearReadOnly(ListedAt(env_, fifo)), FsStatus::kNotFound);
  char byte;
  EXPECT_EQ(read(reader, &byte, 1), 0) << "a writer came and went";
  close(reader);
}

TEST_F(PosixFileSystem, SparseFileOfFiveGibibytes) {
  const std::string path = temp_.Sub("big");
  ASSERT_TRUE(WriteTextFile(path, ""));
  ASSERT_EQ(truncate(path.c_str(), 5368709120LL), 0);
  FileInfo info;
  ASSERT_EQ(env_.GetInfo(path, &info), FsStatus::kOk);
  EXPECT_EQ(info.size, 5368709120u);
  std::vector<FolderEntry> entries;
  ASSERT_EQ(env_.ListFolder(temp_.path(), &entries), FsStatus::kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].info.size, 5368709120u);
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(path, &file), FsStatus::kOk);
  EXPECT_EQ(file->size(), 5368709120u);
  // A write past 4 GiB lands at its 64-bit offset.
  const uint8_t tail[] = {'e', 'n', 'd'};
  ASSERT_EQ(file->WriteAt(5368709120u - 3, tail, 3), FsStatus::kOk);
  ASSERT_EQ(file->Close(), FsStatus::kOk);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char back[3] = {};
  EXPECT_EQ(pread(fd, back, 3, 5368709120LL - 3), 3);
  close(fd);
  EXPECT_EQ(std::string(back, 3), "end");
}

TEST_F(PosixFileSystem, ManyCopiesReachTheFileExactly) {
  const std::string path = temp_.Sub("copies");
  ASSERT_TRUE(WriteTextFile(path, ""));
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(path, &file), FsStatus::kOk);
  std::string block;
  for (int i = 0; i < 251; ++i) block.push_back(static_cast<char>(i));
  const size_t copies = 3000;  // more than one batch of IOV_MAX pieces
  ASSERT_EQ(file->WriteAt(0, reinterpret_cast<const uint8_t*>("M"), 1),
            FsStatus::kOk);
  ASSERT_EQ(
      file->WriteCopiesAt(1, reinterpret_cast<const uint8_t*>(block.data()),
                          block.size(), copies),
      FsStatus::kOk);
  ASSERT_EQ(file->Sync(), FsStatus::kOk);
  ASSERT_EQ(file->Close(), FsStatus::kOk);
  std::string expected = "M";
  for (size_t i = 0; i < copies; ++i) expected += block;
  EXPECT_EQ(ReadTextFile(path), expected);
}

TEST_F(PosixFileSystem, OwnerRightsAreTheKernelsToGrant) {
  // Another user's read-only file: its mark cannot be cleared and it cannot
  // be opened for writing.
  const std::string path = temp_.Sub("foreign");
  ASSERT_TRUE(WriteTextFile(path, "keep", 0444));
  const int cleared = RunUnprivileged([&] {
    PosixEnv env{PosixEnvOptions()};
    return static_cast<int>(env.ClearReadOnly(ListedAt(env, path)));
  });
  const int opened = RunUnprivileged([&] {
    PosixEnv env{PosixEnvOptions()};
    std::unique_ptr<OverwriteFile> file;
    return static_cast<int>(OpenListed(env, path, &file));
  });
  if (geteuid() == 0) {
    EXPECT_EQ(cleared, static_cast<int>(FsStatus::kAccessDenied));
    EXPECT_EQ(opened, static_cast<int>(FsStatus::kAccessDenied));
  } else {
    // An ordinary user owns what it made: clearing works, then opening.
    EXPECT_EQ(cleared, static_cast<int>(FsStatus::kOk));
    EXPECT_EQ(opened, static_cast<int>(FsStatus::kOk));
  }
  EXPECT_EQ(ReadTextFile(path), "keep");
}

TEST_F(PosixFileSystem, RenameByLinkingNeverReplaces) {
  const std::string from = temp_.Sub("from");
  const std::string taken = temp_.Sub("00000001");
  const std::string free_name = temp_.Sub("00000002");
  ASSERT_TRUE(WriteTextFile(from, "moving"));
  ASSERT_TRUE(WriteTextFile(taken, "precious"));
  EXPECT_EQ(RenameByLinking(AT_FDCWD, from, taken), FsStatus::kExists);
  EXPECT_EQ(ReadTextFile(taken), "precious");
  EXPECT_EQ(ReadTextFile(from), "moving");
  EXPECT_EQ(RenameByLinking(AT_FDCWD, from, free_name), FsStatus::kOk);
  EXPECT_EQ(ReadTextFile(free_name), "moving");
  EXPECT_EQ(ModeOf(from), -1);
  EXPECT_EQ(RenameByLinking(AT_FDCWD, from, temp_.Sub("00000003")),
            FsStatus::kNotFound);
}

TEST(PosixPaths, ParentAndLastComponent) {
  struct Case {
    const char* path;
    const char* parent;
    const char* last;
  };
  for (const Case& c :
       {Case{"/a/b/c", "/a/b", "c"}, Case{"/a/b/", "/a", "b"},
        Case{"/a", "/", "a"}, Case{"//a", "/", "a"}, Case{"/a//b", "/a", "b"},
        Case{"name", ".", "name"}, Case{"/", "/", ""}}) {
    EXPECT_EQ(ParentFolder(c.path), c.parent) << c.path;
    EXPECT_EQ(LastComponent(c.path), c.last) << c.path;
  }
  EXPECT_EQ(StripTrailingSlashes("/a/b//"), "/a/b");
  EXPECT_EQ(StripTrailingSlashes("/"), "/");
}

}  // namespace
}  // namespace quilvarden
