// Reaching entries below a folder the user named, by descriptors: never
// through a symlink, never into another mount, never above that folder.

#ifndef QUILVARDEN_PLATFORM_POSIX_POSIX_BENEATH_H_
#define QUILVARDEN_PLATFORM_POSIX_POSIX_BENEATH_H_

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/env.h"

namespace quilvarden {

// A descriptor that closes itself.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

FileId IdOfStat(const struct stat& st);

// Describes an entry as the file list sees it: read-only when the owner
// write bit (S_IWUSR) is clear, except for a symlink, whose mode means
// nothing; hidden when `name` starts with '.'; a directory only for
// S_ISDIR, never for a symlink to one; FIFOs, sockets and devices are
// kOther.
FileInfo InfoOfStat(const struct stat& st, const std::string& name);

// Opens the folder the user named at `root` ("" is the current folder),
// following symlinks in it as the user's own choice, as an O_PATH
// descriptor. kNotFound when it is no folder.
FsStatus OpenRoot(const std::string& root, UniqueFd* fd);

// Opens the folder `below` (relative, '/'-separated, "" or "." for `base`
// itself) beneath the folder open as `base`, with `flags` (O_DIRECTORY and
// O_NOFOLLOW are added). Every component is a real folder on the mount of
// `base`: a symlink, a mount point, ".." or an absolute path gives
// kNotFound. Paths of any length are reached.
FsStatus OpenBeneath(int base, const std::string& below, int flags,
                     UniqueFd* fd);

// Opens the subfolder `name` (one bare name) of the folder open as `base`
// as an O_PATH descriptor: a real folder, reached without following a
// symlink, on the mount of `base` and no mount root. kNotFound when `name`
// is no bare name or the entry is anything else.
FsStatus OpenChildFolder(int base, const std::string& name, UniqueFd* fd);

// `below` split at its last '/': the folder part ("" when none) and the
// last component. False when the last component is empty, "." or "..".
bool SplitBelow(const std::string& below, std::string* folder,
                std::string* name);

// Reads every entry of the folder open (for reading) as `fd`, without "."
// and "..", each described without following a symlink; an entry that
// vanishes while read is left out. Marks as a mount point every entry on
// another device than the folder, and every mount root the kernel names.
// Takes over `fd`.
FsStatus ReadFolder(UniqueFd fd, std::vector<FolderEntry>* entries);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_POSIX_BENEATH_H_
