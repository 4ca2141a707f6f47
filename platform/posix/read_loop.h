// Reading a whole regular file of bounded size, every byte or nothing.

#ifndef QUILVARDEN_PLATFORM_POSIX_READ_LOOP_H_
#define QUILVARDEN_PLATFORM_POSIX_READ_LOOP_H_

#include <cstddef>
#include <string>

namespace quilvarden {

// Whether a symlink as the last component of the path is followed.
enum class LastLink { kFollow, kRefuse };

// Reads the whole of the regular file at `path` into `bytes`, resuming short
// reads and repeating interrupted ones. A FIFO or device is never waited on
// (it is opened without blocking and refused). False, with `bytes` empty,
// when the file cannot be opened or read, is no regular file (a symlink as
// the last component counts as none with LastLink::kRefuse), or holds more
// than `max_bytes` bytes.
bool ReadRegularFile(const std::string& path, size_t max_bytes,
                     std::string* bytes, LastLink last = LastLink::kFollow);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_READ_LOOP_H_
