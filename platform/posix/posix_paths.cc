/*
 * Splits paths by their text alone, and makes or syncs changes to folder entries through system
 * calls. Both ParentFolder and LastComponent strip trailing slashes first, so they agree on where
 * the last component begins. SyncFolder opens a folder for just one SyncFolderFd call.
 */
#include "platform/posix/posix_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/sys_error.h"

namespace quilvarden {

std::string StripTrailingSlashes(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  return path.substr(0, end);
}

std::string ParentFolder(const std::string& path) {
  const std::string stripped = StripTrailingSlashes(path);
  const size_t slash = stripped.rfind('/');
  if (slash == std::string::npos) return ".";
  // A run of slashes counts as one separator: "/a//b" has its last slash at 3, end drops to 2 and
  // the result is "/a". For "//b" end reaches 0, which means the root.
  size_t end = slash;
  while (end > 0 && stripped[end - 1] == '/') --end;
  if (end == 0) return "/";
  return stripped.substr(0, end);
}

std::string LastComponent(const std::string& path) {
  const std::string stripped = StripTrailingSlashes(path);
  const size_t slash = stripped.rfind('/');
  if (slash == std::string::npos) return stripped;
  return stripped.substr(slash + 1);
}

FsStatus RenameByLinking(int folder, const std::string& from,
                         const std::string& to) {
  if (linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) {
    return LastSysError().status;
  }
  if (unlinkat(folder, from.c_str(), 0) != 0) {
    // The error is taken before the undo, whose own unlinkat could overwrite errno.
    const SysError error = LastSysError();
    unlinkat(folder, to.c_str(), 0);
    return error.status;
  }
  return FsStatus::kOk;
}

FsStatus SyncFolderFd(int fd) {
  while (fsync(fd) != 0) {
    const SysError error = LastSysError();
    if (error.code == EINTR) continue;
    return FsStatus::kIoError;
  }
  return FsStatus::kOk;
}

FsStatus SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    LastSysError();
    return FsStatus::kIoError;
  }
  const FsStatus status = SyncFolderFd(fd);
  close(fd);
  return status;
}

}  // namespace quilvarden
