// PosixEnv's file-system calls where only a real system shows the behaviour:
// other processes holding a file, running programs, FIFOs, sparse files,
// rights that only the kernel enforces. The cases shared with FakeEnv are in
// test_support/env_contract_test.cc.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// Runs of whole 64 KiB blocks long enough to be written directly, at starts
// on and off page bounds, written as a pass writes them (one run after
// another, each starting where the last ended) and then again with another
// block: the file holds exactly the last bytes written, and what lies
// before and after the runs is untouched.
TEST_F(PosixFileSystem, LongRunsReachTheFileExactlyAtAnyStart) {
  constexpr size_t kBlock = 65536;
  struct Case {
    uint64_t start;
    size_t copies_per_run;
    int runs;
  };
  const Case cases[] = {
      {0, 32, 1}, {1, 17, 2}, {4095, 20, 1}, {4096, 16, 2}, {61, 40, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", "
                                    << c.copies_per_run << " x " << c.runs);
    const uint64_t length = uint64_t{kBlock} * c.copies_per_run * c.runs;
    const std::string path = temp_.Sub("run" + std::to_string(c.start));
    const std::string before(c.start, 'b');
    const std::string after(5000, 'a');
    ASSERT_TRUE(WriteTextFile(path, before + std::string(length, 'x') + after));
    std::string blocks[2] = {std::string(kBlock, '\0'),
                             std::string(kBlock, '\0')};
    uint32_t state = 12345;
    for (std::string& block : blocks) {
      for (char& ch : block) {
        state = state * 1103515245u + 12345u;
        ch = static_cast<char>(state >> 24);
      }
    }
    std::unique_ptr<OverwriteFile> file;
    ASSERT_EQ(Open(path, &file), FsStatus::kOk);
    for (const std::string& block : blocks) {
      for (int r = 0; r < c.runs; ++r) {
        ASSERT_EQ(file->WriteCopiesAt(
                      c.start + uint64_t{kBlock} * c.copies_per_run * r,
                      reinterpret_cast<const uint8_t*>(block.data()), kBlock,
                      c.copies_per_run),
                  FsStatus::kOk);
      }
      ASSERT_EQ(file->Sync(), FsStatus::kOk);
    }
    ASSERT_EQ(file->Close(), FsStatus::kOk);
    std::string expected = before;
    for (size_t i = 0; i < c.copies_per_run * c.runs; ++i) {
      expected += blocks[1];
    }
    expected += after;
    const std::optional<std::string> got = ReadTextFile(path);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(*got == expected) << "the file differs from what was written";
  }
}

// Where the file system takes direct writes, a long run leaves its whole
// pages out of the page cache: a pass over a large file neither fills the
// cache nor waits for it.
TEST_F(PosixFileSystem, LongRunBypassesThePageCache) {
  const std::string path = temp_.Sub("direct");
  constexpr size_t kBlock = 65536;
  constexpr size_t kCopies = 64;  // 4 MiB
  ASSERT_TRUE(WriteTextFile(path, std::string(kBlock * kCopies + 1, 'x')));
  const int probe = open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
  if (probe < 0) GTEST_SKIP() << "this file system takes no direct I/O";
  close(probe);
  const int dropper = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(dropper, 0);
  ASSERT_EQ(fdatasync(dropper), 0);
  ASSERT_EQ(posix_fadvise(dropper, 0, 0, POSIX_FADV_DONTNEED), 0);
  close(dropper);
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(path, &file), FsStatus::kOk);
  const std::string block(kBlock, 'z');
  ASSERT_EQ(
      file->WriteCopiesAt(1, reinterpret_cast<const uint8_t*>(block.data()),
                          kBlock, kCopies),
      FsStatus::kOk);
  ASSERT_EQ(file->Sync(), FsStatus::kOk);
  const int reader = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const size_t length = kBlock * kCopies + 1;
  void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, reader, 0);
  ASSERT_NE(map, MAP_FAILED);
  std::vector<unsigned char> resident((length + 4095) / 4096);
  ASSERT_EQ(mincore(map, length, resident.data()), 0);
  size_t cached = 0;
  for (unsigned char page : resident) cached += page & 1;
  munmap(map, length);
  close(reader);
  // The first and the last page are partial and go through the cache.
  EXPECT_LE(cached, 2u);
  ASSERT_EQ(file->Close(), FsStatus::kOk);
  EXPECT_EQ(ReadTextFile(path),
            std::string(1, 'x') + std::string(kBlock * kCopies, 'z'));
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
