/*
 * Writes a new file beside the target, syncs and closes it, then renames it over the target's
 * name, so whoever opens the path finds the old content or the new, never a part. Both names are
 * resolved against one folder descriptor, so they stay in the same folder even if its path changes
 * meanwhile. A failed write skips the sync and the rename.
 */
#include "platform/posix/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/posix_paths.h"
#include "platform/posix/sys_error.h"
#include "platform/posix/write_loop.h"

namespace quilvarden {
namespace {

// The fsync of `fd`, resumed after a signal.
FsStatus SyncFd(int fd) {
  while (fsync(fd) != 0) {
    const SysError error = LastSysError();
    if (error.code != EINTR) return error.status;
  }
  return FsStatus::kOk;
}

// Creates a new file beside the target in the folder `folder_fd`, under a
// hidden name no entry has; its name goes to `name`.
int CreateNew(int folder_fd, std::string* name) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // Nanoseconds stay below 2^30 and the pid sits above bit 31, so two processes starting at the
  // same instant still get different seeds.
  uint64_t seed = static_cast<uint64_t>(now.tv_nsec) ^
                  (static_cast<uint64_t>(getpid()) << 32);
  for (int attempt = 0; attempt < 100; ++attempt) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    char text[40];
    std::snprintf(text, sizeof text, ".quilvarden-%016llx.tmp",
                  static_cast<unsigned long long>(seed));
    const int fd = openat(
        folder_fd, text,
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0) {
      *name = text;
      return fd;
    }
    // Only a taken name is worth another try; other errors would meet the next name too.
    if (LastSysError().code != EEXIST) return -1;
  }
  // The caller reads errno after -1, so running out of tries is reported as kExists.
  errno = EEXIST;
  return -1;
}

}  // namespace

FsStatus ReplaceFileContent(const std::string& path, const std::string& bytes) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string("/")
                                                        : path.substr(0, slash);
  const std::string name =
      slash == std::string::npos ? path : path.substr(slash + 1);
  // A path ending in a slash, such as "a/", leaves an empty name.
  if (name.empty() || name == "." || name == "..") return FsStatus::kNotFound;

  const int folder_fd =
      open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (folder_fd < 0) return LastSysError().status;
  struct stat there;
  // A failed look is passed over, since the target need not exist yet. A symlink is not followed:
  // the rename replaces the link itself.
  if (fstatat(folder_fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISDIR(there.st_mode)) {
    close(folder_fd);
    return FsStatus::kNotFound;
  }
  std::string temp;
  const int fd = CreateNew(folder_fd, &temp);
  if (fd < 0) {
    // Taken before close, which may change errno.
    const FsStatus status = LastSysError().status;
    close(folder_fd);
    return status;
  }
  FsStatus status = WriteFully(
      fd, 0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (status == FsStatus::kOk) status = SyncFd(fd);
  // Closing can report a late write error; an earlier error is kept over it.
  if (close(fd) != 0) {
    const FsStatus closed = LastSysError().status;
    if (status == FsStatus::kOk) status = closed;
  }
  // Replacing what the user chose to write over is the point here: the
  // rename puts the whole file in place in one step.
  if (status == FsStatus::kOk &&
      renameat(folder_fd, temp.c_str(), folder_fd, name.c_str()) != 0) {
    status = LastSysError().status;
  }
  if (status != FsStatus::kOk) {
    if (unlinkat(folder_fd, temp.c_str(), 0) != 0) LastSysError();
    close(folder_fd);
    return status;
  }
  status = SyncFolderFd(folder_fd);
  close(folder_fd);
  return status;
}

}  // namespace quilvarden
