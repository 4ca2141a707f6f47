// The file-system calls of PosixEnv. No call follows a symlink in the last
// component of a path, and no call opens a FIFO, socket or device.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix_env.h"
#include "platform/posix_paths.h"
#include "platform/sys_error.h"
#include "platform/write_loop.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace quilvarden {

namespace {

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kRegular;
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  if (S_ISLNK(mode)) return EntryKind::kSymlink;
  return EntryKind::kOther;
}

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
  return info;
}

void CloseQuietly(int fd) {
  if (fd >= 0) close(fd);
}

// Whether another process holds the file open by `fd` in a way that makes
// overwriting it unsafe: has it open, holds a flock or a POSIX lock on it.
// On kOk this process holds an exclusive flock on the file until `fd` is
// closed.
FsStatus CheckNotBusy(int fd) {
  // A write lease is granted only while no other descriptor has the file
  // open. A lease break is announced by a signal; SIGURG, ignored unless a
  // handler is installed, stands in for SIGIO, whose default would end the
  // process should another process open the file in the instant the lease
  // is held.
  fcntl(fd, F_SETSIG, SIGURG);
  if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
  } else {
    const SysError error = LastSysError();
    // EAGAIN: the file is open elsewhere. Any other refusal (not our file,
    // leases disabled or unsupported here) leaves the lock checks below.
    if (error.code == EAGAIN) return FsStatus::kBusy;
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const SysError error = LastSysError();
    if (error.code == EINTR) continue;
    if (error.code == EWOULDBLOCK) return FsStatus::kBusy;
    break;  // flock unsupported here: the POSIX lock check still runs
  }
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  int result = fcntl(fd, F_OFD_GETLK, &lock);
  if (result != 0) {
    lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    result = fcntl(fd, F_GETLK, &lock);
  }
  if (result == 0 && lock.l_type != F_UNLCK) return FsStatus::kBusy;
  return FsStatus::kOk;
}

class PosixOverwriteFile final : public OverwriteFile {
 public:
  PosixOverwriteFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~PosixOverwriteFile() override { CloseQuietly(fd_); }

  uint64_t size() const override { return size_; }

  FsStatus WriteAt(uint64_t offset, const uint8_t* data,
                   size_t count) override {
    if (fd_ < 0) return FsStatus::kIoError;
    return WriteFully(fd_, offset, data, count);
  }

  FsStatus WriteCopiesAt(uint64_t offset, const uint8_t* block,
                         size_t block_size, size_t copies) override {
    if (fd_ < 0) return FsStatus::kIoError;
    const FsStatus status =
        WriteCopiesFully(fd_, offset, block, block_size, copies);
    if (status != FsStatus::kOk) return status;
    return WriteBehind(offset, static_cast<uint64_t>(block_size) * copies);
  }

  FsStatus Sync() override {
    if (fd_ < 0) return FsStatus::kIoError;
    while (fdatasync(fd_) != 0) {
      const SysError error = LastSysError();
      if (error.code == EINTR) continue;
      return FsStatus::kIoError;
    }
    return FsStatus::kOk;
  }

  FsStatus Close() override {
    if (fd_ < 0) return FsStatus::kIoError;
    const int fd = fd_;
    fd_ = -1;
    // The descriptor is gone whatever close answers; an error (EIO, ENOSPC
    // on a network file system, even EINTR) means written data may be lost.
    if (close(fd) != 0) {
      LastSysError();
      return FsStatus::kIoError;
    }
    return FsStatus::kOk;
  }

 private:
  // Starts the device write of the range just written and waits for the
  // range written before it, so that at most about two chunks wait in the
  // page cache: a pass's Sync then has little left to flush, and a caller
  // that stops between two chunks is not held up by a flush of the whole
  // file. The bytes and the syncs are the same; only the flush starts
  // earlier. A failed device write found here is a write error (the kernel
  // reports it once, so a later Sync would not). Where the file system does
  // not offer it, nothing is done.
  FsStatus WriteBehind(uint64_t offset, uint64_t length) {
    if (!write_behind_) return FsStatus::kOk;
    if (sync_file_range(fd_, static_cast<off64_t>(offset),
                        static_cast<off64_t>(length),
                        SYNC_FILE_RANGE_WRITE) != 0) {
      return WriteBehindFailed();
    }
    if (behind_length_ > 0 &&
        sync_file_range(fd_, static_cast<off64_t>(behind_offset_),
                        static_cast<off64_t>(behind_length_),
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                            SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
      return WriteBehindFailed();
    }
    behind_offset_ = offset;
    behind_length_ = length;
    return FsStatus::kOk;
  }

  FsStatus WriteBehindFailed() {
    const SysError error = LastSysError();
    if (error.code == EINVAL || error.code == ESPIPE || error.code == ENOSYS ||
        error.code == EINTR) {
      // Not offered here (or interrupted): the passes' syncs do it all.
      write_behind_ = false;
      return FsStatus::kOk;
    }
    return FsStatus::kIoError;
  }

  int fd_;
  uint64_t size_;
  bool write_behind_ = true;
  uint64_t behind_offset_ = 0;
  uint64_t behind_length_ = 0;
};

int RenameNoReplaceCall(const char* from, const char* to) {
#if defined(__GLIBC__) && \
    (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
  return static_cast<int>(
      syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
#endif
}

}  // namespace

FsStatus PosixEnv::GetInfo(const std::string& path, FileInfo* info) {
  const std::string stripped = StripTrailingSlashes(path);
  struct stat st;
  if (lstat(stripped.c_str(), &st) != 0) return LastSysError().status;
  *info = InfoOfStat(st, LastComponent(stripped));
  return FsStatus::kOk;
}

FsStatus PosixEnv::ListFolder(const std::string& folder,
                              std::vector<FolderEntry>* entries) {
  entries->clear();
  const std::string stripped = StripTrailingSlashes(folder);
  const int fd =
      open(stripped.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return LastSysError().status;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const SysError error = LastSysError();
    close(fd);
    return error.status;
  }
  FsStatus status = FsStatus::kOk;
  for (;;) {
    errno = 0;
    const struct dirent* entry = readdir(dir);
    if (entry == nullptr) {
      const SysError error = LastSysError();
      if (error.code != 0) status = error.status;
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' &&
        (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
      continue;
    }
    struct stat st;
    if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const SysError error = LastSysError();
      if (error.code == ENOENT) continue;  // vanished while listed
      status = error.status;
      break;
    }
    FolderEntry folder_entry;
    folder_entry.name = name;
    folder_entry.info = InfoOfStat(st, folder_entry.name);
    entries->push_back(std::move(folder_entry));
  }
  closedir(dir);
  if (status != FsStatus::kOk) entries->clear();
  return status;
}

FsStatus PosixEnv::ClearReadOnly(const std::string& path) {
  const std::string stripped = StripTrailingSlashes(path);
  const int fd = open(stripped.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return LastSysError().status;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const SysError error = LastSysError();
    close(fd);
    return error.status;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return FsStatus::kNotFound;
  }
  if ((st.st_mode & S_IWUSR) != 0) {
    close(fd);
    return FsStatus::kOk;
  }
  const mode_t mode = (st.st_mode & 07777) | S_IWUSR;
  // The descriptor's /proc name reaches exactly the file checked above,
  // whatever happens to `path` meanwhile.
  const std::string proc_name = "/proc/self/fd/" + std::to_string(fd);
  FsStatus status = FsStatus::kOk;
  if (chmod(proc_name.c_str(), mode) != 0) {
    const SysError error = LastSysError();
    status = error.status;
    if (error.code == ENOENT) {
      // No /proc: open the file itself (never blocking, never through a
      // link) and change the mode of what was opened.
      const int file_fd =
          open(stripped.c_str(),
               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (file_fd < 0) {
        status = LastSysError().status;
      } else {
        struct stat opened;
        if (fstat(file_fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_ino != st.st_ino || opened.st_dev != st.st_dev) {
          status = FsStatus::kNotFound;
        } else if (fchmod(file_fd, mode) != 0) {
          status = LastSysError().status;
        } else {
          status = FsStatus::kOk;
        }
        close(file_fd);
      }
    }
  }
  close(fd);
  return status;
}

FsStatus PosixEnv::OpenForOverwrite(const std::string& path,
                                    std::unique_ptr<OverwriteFile>* file) {
  file->reset();
  const std::string stripped = StripTrailingSlashes(path);
  // Looking first keeps FIFOs and devices from being opened at all; the
  // check after the open catches an entry swapped in between.
  struct stat st;
  if (lstat(stripped.c_str(), &st) != 0) return LastSysError().status;
  if (!S_ISREG(st.st_mode)) return FsStatus::kNotFound;

  const int fd = open(stripped.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY |
                                            O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return LastSysError().status;
  if (fstat(fd, &st) != 0) {
    const SysError error = LastSysError();
    close(fd);
    return error.status;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return FsStatus::kNotFound;
  }
  const FsStatus busy = CheckNotBusy(fd);
  if (busy != FsStatus::kOk) {
    close(fd);
    return busy;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const SysError error = LastSysError();
    close(fd);
    return error.status;
  }
  *file = std::make_unique<PosixOverwriteFile>(
      fd, static_cast<uint64_t>(st.st_size));
  return FsStatus::kOk;
}

FsStatus PosixEnv::RenameNoReplace(const std::string& from,
                                   const std::string& to) {
  const std::string source = StripTrailingSlashes(from);
  const std::string target = StripTrailingSlashes(to);
  FsStatus status = FsStatus::kOk;
  if (RenameNoReplaceCall(source.c_str(), target.c_str()) != 0) {
    const SysError error = LastSysError();
    if (error.code == EINVAL || error.code == ENOSYS ||
        error.code == EOPNOTSUPP) {
      status = RenameByLinking(source, target);
    } else {
      status = error.status;
    }
  }
  if (status != FsStatus::kOk) return status;
  return SyncFolder(ParentFolder(target));
}

FsStatus PosixEnv::DeleteFile(const std::string& path) {
  const std::string stripped = StripTrailingSlashes(path);
  if (unlink(stripped.c_str()) != 0) return LastSysError().status;
  return SyncFolder(ParentFolder(stripped));
}

}  // namespace quilvarden
