/*
 * Reads a bounded regular file through one descriptor, so the checks and the reads act on the same
 * open file, whatever the path names later.
 */
#include "platform/posix/read_loop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/sys_error.h"

namespace quilvarden {

bool ReadRegularFile(const std::string& path, size_t max_bytes,
                     std::string* bytes, LastLink last) {
  bytes->clear();
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (last == LastLink::kRefuse) flags |= O_NOFOLLOW;
  const int fd = open(path.c_str(), flags);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > max_bytes) {
    close(fd);
    return false;
  }
  // The file may grow while it is read: the bound holds for what is read.
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (LastSysError().code == EINTR) continue;
      ok = false;
      break;
    }
    if (got == 0) break;
    // `bytes` never holds more than `max_bytes`, so the subtraction cannot wrap. With a bound of
    // 100000, 65536 bytes already read leave room for 34464, and a larger piece fails the read.
    if (static_cast<size_t>(got) > max_bytes - bytes->size()) {
      ok = false;
      break;
    }
    bytes->append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  if (!ok) bytes->clear();
  return ok;
}

}  // namespace quilvarden
