/*
 * Treats the output as one run of `total` bytes and keeps `done` as the only progress. Each round
 * builds its pieces afresh from `done`, so a short write needs no repair of the previous list. The
 * range checks come first, which keeps the later sums within off_t.
 */
#include "platform/posix/write_loop.h"

#include <cerrno>
#include <climits>
#include <cstdint>

#include "platform/posix/sys_error.h"

namespace quilvarden {

namespace {

constexpr int kMaxPieces = IOV_MAX;

}  // namespace

FsStatus WriteCopiesFully(int fd, uint64_t offset, const uint8_t* block,
                          size_t block_size, size_t copies,
                          PwritevFunction write, int* error_code) {
  if (error_code != nullptr) *error_code = 0;
  if (block_size == 0 || copies == 0) return FsStatus::kOk;
  if (copies > UINT64_MAX / block_size) return FsStatus::kIoError;
  const uint64_t total = static_cast<uint64_t>(block_size) * copies;
  constexpr uint64_t kOffMax = static_cast<uint64_t>(INT64_MAX);
  if (offset > kOffMax || total > kOffMax - offset) return FsStatus::kIoError;

  struct iovec pieces[kMaxPieces];
  uint64_t done = 0;
  while (done < total) {
    int count = 0;
    uint64_t pos = done;
    while (count < kMaxPieces && pos < total) {
      // With a block of 10 bytes and 7 done, the first piece is the last 3 bytes of the block and
      // whole blocks follow.
      const size_t within = static_cast<size_t>(pos % block_size);
      uint64_t length = block_size - within;
      if (length > total - pos) length = total - pos;
      pieces[count].iov_base = const_cast<uint8_t*>(block + within);
      pieces[count].iov_len = static_cast<size_t>(length);
      ++count;
      pos += length;
    }
    const ssize_t written =
        write(fd, pieces, count, static_cast<off_t>(offset + done));
    if (written < 0) {
      const SysError error = LastSysError();
      if (error.code == EINTR) continue;
      if (error_code != nullptr) *error_code = error.code;
      return error.status;
    }
    // No progress without an error would otherwise repeat the same call forever.
    if (written == 0) return FsStatus::kIoError;
    done += static_cast<uint64_t>(written);
  }
  return FsStatus::kOk;
}

}  // namespace quilvarden
