/*
 * Opens folders below an already open folder while staying on its mount and off symlinks, and
 * lists a folder's entries with their attributes. OpenRoot gives a starting descriptor.
 * OpenBeneath and OpenChildFolder first let the kernel resolve the path through OpenAt2, and walk
 * or check it themselves only when that reports openat2 as unusable. ReadFolder consumes a
 * descriptor that must be open for reading, so an O_PATH one will not do. Opened descriptors are
 * held in UniqueFd, which closes them on early returns.
 */
#include "platform/posix/posix_beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/sys_error.h"

namespace quilvarden {

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    // The old descriptor is closed before the new one is taken; release() leaves `other` at -1, so
    // just one owner closes it.
    if (fd_ >= 0) close(fd_);
    fd_ = other.release();
  }
  return *this;
}

FileId IdOfStat(const struct stat& st) {
  FileId id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  return id;
}

namespace {

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kRegular;
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  if (S_ISLNK(mode)) return EntryKind::kSymlink;
  return EntryKind::kOther;
}

// How a failed open below the root reads: a symlink (ELOOP), another mount
// (EXDEV) or a path leaving the root is no folder of the tree.
FsStatus BeneathStatus(const SysError& error) {
  if (error.code == EXDEV) return FsStatus::kNotFound;
  return error.status;
}

// The kernel's own resolution below `base`: kOk, a status, or kIoError with
// `*unsupported` set when the kernel has no openat2.
FsStatus OpenAt2(int base, const char* path, int flags, UniqueFd* fd,
                 bool* unsupported) {
  struct open_how how;
  // openat2 rejects a non-zero mode when nothing is to be created, so the fields not set below
  // must be zero.
  std::memset(&how, 0, sizeof how);
  how.flags = static_cast<uint64_t>(flags);
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV | RESOLVE_BENEATH |
                RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const long result = syscall(SYS_openat2, base, path, &how, sizeof how);
    if (result >= 0) {
      *fd = UniqueFd(static_cast<int>(result));
      return FsStatus::kOk;
    }
    const SysError error = LastSysError();
    // EAGAIN: a rename raced the resolution; it is safe to try again.
    if (error.code == EAGAIN || error.code == EINTR) continue;
    // ENOSYS means no such call and E2BIG a struct the kernel does not know. ENAMETOOLONG is
    // included because a path over the kernel's length limit can still be walked one component at
    // a time.
    if (error.code == ENOSYS || error.code == E2BIG ||
        error.code == ENAMETOOLONG) {
      *unsupported = true;
    }
    return BeneathStatus(error);
  }
  // Eight attempts were all raced or interrupted. `*unsupported` is still false, so callers return
  // kBusy instead of trying their fallback.
  return FsStatus::kBusy;
}

// Whether the folder open as `fd` is where a mount begins. Only the kernel
// can tell a bind mount of the same file system; where it cannot, the
// device comparison of the caller stands alone.
bool IsMountRoot(int fd) {
  struct statx stx;
  if (statx(fd, "", AT_EMPTY_PATH | AT_NO_AUTOMOUNT, STATX_TYPE, &stx) != 0) {
    return false;
  }
  // The mask says whether the kernel reports this attribute at all; without it, a clear bit proves
  // nothing.
  return (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

}  // namespace

FileInfo InfoOfStat(const struct stat& st, const std::string& name) {
  FileInfo info;
  info.kind = KindOfMode(st.st_mode);
  if ((st.st_mode & S_IWUSR) == 0 && info.kind != EntryKind::kSymlink) {
    info.attributes |= kAttrReadOnly;
  }
  if (!name.empty() && name[0] == '.') info.attributes |= kAttrHidden;
  if (info.kind == EntryKind::kDirectory) info.attributes |= kAttrDirectory;
  if (info.kind == EntryKind::kRegular) {
    info.size = static_cast<uint64_t>(st.st_size);
  }
  info.id = IdOfStat(st);
  info.link_count = static_cast<uint32_t>(st.st_nlink);
  return info;
}

FsStatus OpenRoot(const std::string& root, UniqueFd* fd) {
  std::string path = root.empty() ? std::string(".") : root;
  // O_PATH needs no read permission on the folder itself, but the descriptor serves only as a base
  // for other calls, not for listing.
  const int result = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (result < 0) return LastSysError().status;
  *fd = UniqueFd(result);
  return FsStatus::kOk;
}

bool SplitBelow(const std::string& below, std::string* folder,
                std::string* name) {
  const size_t slash = below.rfind('/');
  if (slash == std::string::npos) {
    folder->clear();
    *name = below;
  } else {
    *folder = below.substr(0, slash);
    *name = below.substr(slash + 1);
  }
  // Both outputs are filled even when this is false: "a/b" gives "a" and "b", while "a/" gives "a"
  // and an empty name.
  return !name->empty() && *name != "." && *name != "..";
}

FsStatus OpenBeneath(int base, const std::string& below, int flags,
                     UniqueFd* fd) {
  flags |= O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  const std::string path = below.empty() ? std::string(".") : below;
  bool unsupported = false;
  const FsStatus status = OpenAt2(base, path.c_str(), flags, fd, &unsupported);
  if (!unsupported) return status;

  // One component at a time, each a real folder on the mount of `base`.
  struct stat base_st;
  if (fstat(base, &base_st) != 0) return LastSysError().status;
  UniqueFd here;
  // `at` is only borrowed: first from the caller's `base`, which must stay open, then from `here`,
  // which owns the folder reached so far.
  int at = base;
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(begin, end - begin);
    // Stepping past the slash also ends the loop: for "a/b" begin goes 0, 2, 4, and 4 exceeds the
    // size 3. Doubled or trailing slashes yield empty parts, which are skipped.
    begin = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return FsStatus::kNotFound;
    const int next =
        openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return BeneathStatus(LastSysError());
    UniqueFd opened(next);
    struct stat st;
    if (fstat(opened.get(), &st) != 0) return LastSysError().status;
    if (st.st_dev != base_st.st_dev || IsMountRoot(opened.get())) {
      return FsStatus::kNotFound;
    }
    // The move closes the parent folder, so it must come after the openat that used it, and `at`
    // must be refreshed right away.
    here = std::move(opened);
    at = here.get();
  }
  // The walk held O_PATH descriptors; reopening "." applies the caller's flags, such as read
  // access, to the very folder that was checked.
  const int result = openat(at, ".", flags);
  if (result < 0) return BeneathStatus(LastSysError());
  *fd = UniqueFd(result);
  return FsStatus::kOk;
}

FsStatus OpenChildFolder(int base, const std::string& name, UniqueFd* fd) {
  // A slash would let one call descend several levels, and the fallback below checks only the
  // final folder.
  if (name.empty() || name == "." || name == ".." ||
      name.find('/') != std::string::npos) {
    return FsStatus::kNotFound;
  }
  constexpr int kFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  bool unsupported = false;
  const FsStatus status = OpenAt2(base, name.c_str(), kFlags, fd, &unsupported);
  if (!unsupported) return status;

  // Without openat2: the entry itself, then its device and mount checked.
  struct stat base_st;
  if (fstat(base, &base_st) != 0) return LastSysError().status;
  const int opened = openat(base, name.c_str(), kFlags);
  if (opened < 0) return BeneathStatus(LastSysError());
  UniqueFd child(opened);
  struct stat st;
  if (fstat(child.get(), &st) != 0) return LastSysError().status;
  if (!S_ISDIR(st.st_mode) || st.st_dev != base_st.st_dev ||
      IsMountRoot(child.get())) {
    return FsStatus::kNotFound;
  }
  *fd = std::move(child);
  return FsStatus::kOk;
}

FsStatus ReadFolder(UniqueFd fd, std::vector<FolderEntry>* entries) {
  entries->clear();
  struct stat folder_st;
  if (fstat(fd.get(), &folder_st) != 0) return LastSysError().status;
  DIR* dir = fdopendir(fd.get());
  if (dir == nullptr) return LastSysError().status;
  // From here the DIR owns the descriptor and closedir closes it. Releasing earlier would leak it
  // when fdopendir fails.
  fd.release();
  FsStatus status = FsStatus::kOk;
  for (;;) {
    // readdir returns null both at the end and on failure; only errno tells them apart, so it must
    // be cleared before each call.
    errno = 0;
    const struct dirent* entry = readdir(dir);
    if (entry == nullptr) {
      const SysError error = LastSysError();
      if (error.code != 0) status = error.status;
      break;
    }
    const char* name = entry->d_name;
    // Only the exact names "." and ".." are skipped; ".a" and "..b" are listed.
    if (name[0] == '.' &&
        (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
      continue;
    }
    struct statx stx;
    if (statx(dirfd(dir), name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_BASIC_STATS, &stx) != 0) {
      const SysError error = LastSysError();
      if (error.code == ENOENT) continue;  // vanished while listed
      status = error.status;
      break;
    }
    // The statx result is copied into a struct stat so that InfoOfStat can describe it; only the
    // fields it reads are filled.
    struct stat st;
    std::memset(&st, 0, sizeof st);
    st.st_mode = stx.stx_mode;
    st.st_size = static_cast<off_t>(stx.stx_size);
    st.st_nlink = stx.stx_nlink;
    st.st_ino = stx.stx_ino;
    st.st_dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    FolderEntry folder_entry;
    folder_entry.name = name;
    folder_entry.info = InfoOfStat(st, folder_entry.name);
    // A bind mount of the same file system has the folder's own device number, so the mount-root
    // attribute is tested as well.
    folder_entry.info.mount_point =
        st.st_dev != folder_st.st_dev ||
        ((stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0);
    entries->push_back(std::move(folder_entry));
  }
  closedir(dir);
  // A failure midway drops what was gathered, so a partial list is not taken for a whole one.
  if (status != FsStatus::kOk) entries->clear();
  return status;
}

}  // namespace quilvarden
