/*
 * Runs the write loops against an in-memory disk instead of a file. Each test sets limits and
 * failures in `disk_`, passes ScriptedPwritev as the write function, then compares the status, the
 * bytes and the number of calls. The descriptor is -1 throughout because the fake ignores it.
 */
#include "platform/posix/write_loop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "test_support/env_printers.h"

namespace quilvarden {
namespace {

// A stand-in kernel: writes into `disk`, at most `max_bytes` per call, and
// fails the calls listed in `script` (by call number) with their errno.
struct ScriptedDisk {
  std::string disk;
  size_t max_bytes = SIZE_MAX;
  std::vector<std::pair<int, int>> script;  // call number, errno
  bool return_zero_after_first = false;
  int calls = 0;
  int most_pieces = 0;
};

// PwritevFunction is a plain function pointer and carries no state, so the fake finds its disk
// here. The fixture sets it before each test and clears it afterwards.
ScriptedDisk* g_disk = nullptr;

ssize_t ScriptedPwritev(int, const struct iovec* iov, int iovcnt,
                        off_t offset) {
  ScriptedDisk& d = *g_disk;
  // Counted before the script is searched, so call numbers start at 1 and failed calls count too.
  ++d.calls;
  d.most_pieces = std::max(d.most_pieces, iovcnt);
  for (const auto& step : d.script) {
    if (step.first == d.calls) {
      errno = step.second;
      return -1;
    }
  }
  if (d.return_zero_after_first && d.calls > 1) return 0;
  size_t written = 0;
  for (int i = 0; i < iovcnt && written < d.max_bytes; ++i) {
    // The limit may fall inside a piece, which is then taken only in part, as a real short write
    // can do.
    const size_t take = std::min(iov[i].iov_len, d.max_bytes - written);
    const size_t at = static_cast<size_t>(offset) + written;
    // Growing with zeros fills any gap before the write offset.
    if (d.disk.size() < at + take) d.disk.resize(at + take, '\0');
    std::memcpy(&d.disk[at], iov[i].iov_base, take);
    written += take;
  }
  return static_cast<ssize_t>(written);
}

class WriteLoop : public ::testing::Test {
 protected:
  void SetUp() override { g_disk = &disk_; }
  void TearDown() override { g_disk = nullptr; }
  ScriptedDisk disk_;
};

std::string Repeat(const std::string& block, size_t copies) {
  std::string out;
  for (size_t i = 0; i < copies; ++i) out += block;
  return out;
}

TEST_F(WriteLoop, ResumesShortWritesInsideABlockAndRetriesInterrupts) {
  const std::string block = "0123456789";
  disk_.max_bytes = 7;  // every call stops in the middle of a block
  // The 90 bytes need 13 successful calls of at most 7, with two interrupted ones in between. The
  // three zeros expected in front come from starting at offset 3.
  disk_.script = {{2, EINTR}, {5, EINTR}};
  const FsStatus status =
      WriteCopiesFully(-1, 3, reinterpret_cast<const uint8_t*>(block.data()),
                       block.size(), 9, ScriptedPwritev);
  EXPECT_EQ(status, FsStatus::kOk);
  EXPECT_EQ(disk_.disk, std::string(3, '\0') + Repeat(block, 9));
}

TEST_F(WriteLoop, HandsAtMostIovMaxPiecesPerCall) {
  const std::string block = "ab";
  const size_t copies = IOV_MAX * 2 + 5;
  EXPECT_EQ(
      WriteCopiesFully(-1, 0, reinterpret_cast<const uint8_t*>(block.data()),
                       block.size(), copies, ScriptedPwritev),
      FsStatus::kOk);
  EXPECT_EQ(disk_.disk, Repeat(block, copies));
  EXPECT_EQ(disk_.most_pieces, IOV_MAX);
  // Two full lists of IOV_MAX pieces and one of 5.
  EXPECT_EQ(disk_.calls, 3);
}

TEST_F(WriteLoop, ReportsErrorsAndCallsThatWriteNothing) {
  const uint8_t data[4] = {1, 2, 3, 4};
  struct Case {
    int error;
    FsStatus expected;
  };
  for (const Case& c :
       {Case{ENOSPC, FsStatus::kIoError}, Case{EIO, FsStatus::kIoError},
        Case{EDQUOT, FsStatus::kIoError},
        Case{EROFS, FsStatus::kAccessDenied}}) {
    // Resets the call count as well as the bytes. `g_disk` stays valid because the object is
    // assigned in place.
    disk_ = ScriptedDisk();
    disk_.max_bytes = 2;
    disk_.script = {{2, c.error}};
    EXPECT_EQ(WriteFully(-1, 0, data, sizeof data, ScriptedPwritev), c.expected)
        << c.error;
    // The first call stores 2 of the 4 bytes and the second fails; a third would mean that a
    // lasting error was retried.
    EXPECT_EQ(disk_.calls, 2);
  }
  disk_ = ScriptedDisk();
  disk_.max_bytes = 1;
  disk_.return_zero_after_first = true;
  EXPECT_EQ(WriteFully(-1, 0, data, sizeof data, ScriptedPwritev),
            FsStatus::kIoError);
}

TEST_F(WriteLoop, NothingToWriteAndOffsetsBeyondOffT) {
  const uint8_t data[1] = {9};
  EXPECT_EQ(WriteCopiesFully(-1, 0, data, 1, 0, ScriptedPwritev),
            FsStatus::kOk);
  EXPECT_EQ(WriteFully(-1, 0, data, 0, ScriptedPwritev), FsStatus::kOk);
  EXPECT_EQ(disk_.calls, 0);
  // INT64_MAX is itself a valid offset, but one byte there would end past it.
  EXPECT_EQ(WriteFully(-1, static_cast<uint64_t>(INT64_MAX), data, 1,
                       ScriptedPwritev),
            FsStatus::kIoError);
  EXPECT_EQ(WriteCopiesFully(-1, 0, data, 1, SIZE_MAX, ScriptedPwritev),
            FsStatus::kIoError);
  // Still zero, so both ranges were refused before any write.
  EXPECT_EQ(disk_.calls, 0);
}

}  // namespace
}  // namespace quilvarden
