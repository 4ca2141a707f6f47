// Positional writes that either put every byte asked for into the file or
// report why not.

#ifndef QUILVARDEN_PLATFORM_POSIX_WRITE_LOOP_H_
#define QUILVARDEN_PLATFORM_POSIX_WRITE_LOOP_H_

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>

#include "core/env.h"

namespace quilvarden {

// The vectored positional write the loops call: pwritev, or a stand-in that
// tests use to return short counts and interruptions. Returns the bytes
// written, or -1 with errno set.
using PwritevFunction = ssize_t (*)(int fd, const struct iovec* iov, int iovcnt,
                                    off_t offset);

// Writes `copies` back-to-back copies of the `block_size` bytes at `block`
// to `fd`, the first at `offset`, handing the kernel up to IOV_MAX pieces
// per call. A short write is resumed where it stopped and an interrupted
// call is repeated; a call that writes nothing, an offset past what off_t
// holds, or any other error ends the loop with its status. kOk means every
// byte was written. On a failed call, `*error_code` (when given) receives its
// errno value (0 for a call that wrote nothing or an offset out of range).
FsStatus WriteCopiesFully(int fd, uint64_t offset, const uint8_t* block,
                          size_t block_size, size_t copies,
                          PwritevFunction write = ::pwritev,
                          int* error_code = nullptr);

// Writes the `count` bytes at `data` at `offset`, as WriteCopiesFully does
// for one copy.
inline FsStatus WriteFully(int fd, uint64_t offset, const uint8_t* data,
                           size_t count, PwritevFunction write = ::pwritev) {
  return WriteCopiesFully(fd, offset, data, count, 1, write);
}

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_WRITE_LOOP_H_
