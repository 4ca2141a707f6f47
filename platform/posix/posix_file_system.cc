#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/posix/posix_beneath.h"
#include "platform/posix/posix_extents.h"
#include "platform/posix/posix_holders.h"
#include "platform/posix/posix_paths.h"
#include "platform/posix/posix_storage.h"
#include "platform/posix/sys_error.h"
#include "platform/posix/write_loop.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace quilvarden {

namespace {

void CloseQuietly(int fd) {
  if (fd >= 0) close(fd);
}

// Whether another process holds the file open by `fd` in a way that makes
// overwriting it unsafe: has it open, holds a flock or a POSIX lock on it.
// `*check` tells how far the answer kOk goes. On kOk this process holds an
// exclusive flock on the file until `fd` is closed, and `*lease` holds a
// write lease on it where the system granted one (kSystem), which tells
// when another process comes to the file afterwards.
FsStatus CheckNotBusy(int fd, const struct stat& st, HoldCheck* check,
                      WriteLease* lease) {
  *check = HoldCheck::kSystem;
  // A write lease is granted only while no other descriptor has the file
  // open.
  if (!lease->Take(fd)) {
    const SysError error = LastSysError();
    // EAGAIN: the file is open elsewhere. Any other refusal means the
    // kernel will not answer: no lease on a file of another owner (EACCES,
    // EPERM), none on a file system that keeps no leases or with leases
    // switched off (EINVAL). The processes are looked at instead; what
    // they cannot show leaves the answer unknown.
    if (error.code == EAGAIN) return FsStatus::kBusy;
    HolderReport report;
    FindFileHolders(IdOfStat(st), &report);
    if (!report.holders.empty()) return FsStatus::kBusy;
    *check =
        report.some_hidden ? HoldCheck::kUnknown : HoldCheck::kProcessesLooked;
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

// Whether syncfs(2) through `fd` makes every write and folder change made
// on its file system since `fd` was opened durable, and reports each one
// that failed. Two things must hold. The file system's sync writes every
// dirty page and inode, commits its log (or writes its metadata) and then
// flushes the device's cache: ext2/3/4 (a journal commit, or a cache flush
// of its own without a journal, as with barriers on), XFS (a log force) and
// btrfs (a transaction commit) do; others are not relied on. And the kernel
// reports through syncfs a failed write-back of any file of that file
// system since the descriptor was opened, which it does from Linux 5.8 on
// (earlier kernels answer success whatever was lost).
bool SyncFsCovers(int fd) {
  struct utsname name;
  if (uname(&name) != 0) return false;
  int major = 0;
  int minor = 0;
  if (std::sscanf(name.release, "%d.%d", &major, &minor) != 2) return false;
  if (major < 5 || (major == 5 && minor < 8)) return false;
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // XFS
    case 0x9123683EUL:  // btrfs
      return true;
    default:
      return false;
  }
}

// An opened file and the folder it was opened in. The folder descriptor is
// opened for reading where the folder allows it, so its entries can be
// synced; otherwise it is an O_PATH descriptor, which renames and removes
// but cannot sync.
class PosixOverwriteFile final : public OverwriteFile {
 public:
  PosixOverwriteFile(int fd, UniqueFd folder, std::string name, FileId id,
                     uint64_t size, HoldCheck hold_check, WriteLease lease)
      : lease_(std::move(lease)),
        fd_(fd),
        folder_(std::move(folder)),
        name_(std::move(name)),
        id_(id),
        size_(size),
        hold_check_(hold_check) {}
  ~PosixOverwriteFile() override { CloseQuietly(fd_); }

  uint64_t size() const override { return size_; }
  HoldCheck hold_check() const override { return hold_check_; }
  const std::string& name() const override { return name_; }
  bool removed() const override { return removed_; }

  FsStatus CurrentSize(uint64_t* size) override {
    if (fd_ < 0) return FsStatus::kIoError;
    struct stat st;
    if (fstat(fd_, &st) != 0) return LastSysError().status;
    *size = static_cast<uint64_t>(st.st_size);
    return FsStatus::kOk;
  }

  FsStatus WriteAt(uint64_t offset, const uint8_t* data,
                   size_t count) override {
    if (fd_ < 0) return FsStatus::kIoError;
    return WriteFully(fd_, offset, data, count);
  }

  // A long run of copies goes to the device directly (O_DIRECT) wherever its
  // pages are whole: the page cache is neither filled nor made to allocate,
  // and the write keeps the device's queue full. The partial pages at its
  // two ends, and every run on a file system that takes no direct write, go
  // through the page cache, whose device write starts at once (WriteBehind).
  // The bytes are the same either way, and a pass's Sync still ends it.
  FsStatus WriteCopiesAt(uint64_t offset, const uint8_t* block,
                         size_t block_size, size_t copies) override {
    if (fd_ < 0) return FsStatus::kIoError;
    bool written = false;
    const FsStatus direct =
        WriteCopiesDirect(offset, block, block_size, copies, &written);
    if (written || direct != FsStatus::kOk) return direct;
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

  FsStatus ReadLayout(FileLayout* layout) override {
    if (fd_ < 0) return FsStatus::kIoError;
    const FsStatus status = ReadExtents(fd_, /*sync=*/true, layout);
    last_layout_ = status == FsStatus::kOk ? *layout : FileLayout();
    return status;
  }

  FsStatus BeginDeviceRead() override {
    if (fd_ < 0 || last_layout_.extents.empty()) return FsStatus::kIoError;
    device_ = std::make_unique<DeviceReader>();
    return device_->Open(fd_, last_layout_);
  }

  FsStatus ReadDeviceAt(uint64_t physical, uint8_t* data,
                        size_t count) override {
    if (fd_ < 0 || !device_) return FsStatus::kIoError;
    return device_->ReadAt(physical, data, count);
  }

  bool Contended() override { return fd_ >= 0 && lease_.Broken(); }

  FsStatus BeginReadBack() override {
    if (fd_ < 0) return FsStatus::kIoError;
    // The second open would break this process's own lease.
    lease_.Release();
    return ReadBackFile::Open(fd_, id_, &read_back_);
  }

  FsStatus ReadBackAt(uint64_t offset, uint8_t* data, size_t count) override {
    if (fd_ < 0 || !read_back_) return FsStatus::kIoError;
    return read_back_->ReadAt(offset, data, count);
  }

  FsStatus Close() override {
    read_back_.reset();
    device_.reset();
    if (fd_ < 0) return FsStatus::kIoError;
    lease_.Release();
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

  FsStatus RenameNoReplace(const std::string& new_name) override {
    const FsStatus renamed = RenameNoReplaceUnsynced(new_name);
    if (renamed != FsStatus::kOk) return renamed;
    return SyncFolder();
  }

  FsStatus RenameNoReplaceUnsynced(const std::string& new_name) override {
    if (removed_ || !IsPlainName(new_name)) return FsStatus::kNotFound;
    const FsStatus still = StillThisFile();
    if (still != FsStatus::kOk) return still;
    if (RenameNoReplaceCall(folder_.get(), name_.c_str(), new_name.c_str()) !=
        0) {
      const SysError error = LastSysError();
      if (error.code != EINVAL && error.code != ENOSYS &&
          error.code != EOPNOTSUPP) {
        return error.status;
      }
      const FsStatus linked = RenameByLinking(folder_.get(), name_, new_name);
      if (linked != FsStatus::kOk) return linked;
    }
    name_ = new_name;
    folder_unsynced_ = true;
    return FsStatus::kOk;
  }

  FsStatus SyncFolder() override {
    if (!folder_unsynced_) return FsStatus::kOk;
    const FsStatus status = SyncFolderFd(folder_.get());
    if (status == FsStatus::kOk) folder_unsynced_ = false;
    return status;
  }

  bool CanSyncFileSystem() const override {
    if (sync_fs_known_ == 0) {
      sync_fs_known_ = fd_ >= 0 && SyncFsCovers(fd_) ? 1 : 2;
    }
    return sync_fs_known_ == 1;
  }

  // Through the file while it is open, else through its folder (which
  // cannot when it was opened as a path only: kIoError then).
  FsStatus SyncFileSystem() override {
    if (!CanSyncFileSystem()) return FsStatus::kIoError;
    const int fd = fd_ >= 0 ? fd_ : folder_.get();
    while (syncfs(fd) != 0) {
      const SysError error = LastSysError();
      if (error.code == EINTR) continue;
      return FsStatus::kIoError;
    }
    folder_unsynced_ = false;
    return FsStatus::kOk;
  }

  FsStatus RemoveUnsynced() override {
    if (removed_) return FsStatus::kNotFound;
    const FsStatus still = StillThisFile();
    if (still != FsStatus::kOk) return still;
    if (unlinkat(folder_.get(), name_.c_str(), 0) != 0) {
      return LastSysError().status;
    }
    removed_ = true;
    folder_unsynced_ = true;
    return FsStatus::kOk;
  }

  FsStatus Remove() override {
    const FsStatus unlinked = RemoveUnsynced();
    if (unlinked != FsStatus::kOk) return unlinked;
    // One sync makes both the removal and an unsynced rename before it
    // reach the device.
    const FsStatus status = SyncFolderFd(folder_.get());
    if (status == FsStatus::kOk) folder_unsynced_ = false;
    return status;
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

  // Writes the run of `copies` copies of `block` at `offset` with its whole
  // pages written directly, and sets `*written` once it has done so.
  // Leaves `*written` false, having written nothing or only bytes that the
  // caller writes again in the same way, when the run is too short to gain
  // from it, the block is not a whole number of pages, or the file system
  // refuses direct writes (then never tried again on this file).
  FsStatus WriteCopiesDirect(uint64_t offset, const uint8_t* block,
                             size_t block_size, size_t copies, bool* written) {
    *written = false;
    if (!direct_allowed_ || block_size % kPage != 0) return FsStatus::kOk;
    if (copies > UINT64_MAX / block_size) return FsStatus::kOk;
    const uint64_t end = offset + static_cast<uint64_t>(block_size) * copies;
    if (end < offset) return FsStatus::kOk;
    const uint64_t first = (offset + kPage - 1) / kPage * kPage;
    const uint64_t last = end / kPage * kPage;
    if (last <= first || last - first < kDirectAtLeast) return FsStatus::kOk;
    if (!direct_block_) {
      void* memory = nullptr;
      if (posix_memalign(&memory, kPage, block_size) != 0) {
        direct_allowed_ = false;
        return FsStatus::kOk;
      }
      direct_block_.reset(static_cast<uint8_t*>(memory));
      direct_block_size_ = block_size;
    }
    if (direct_block_size_ != block_size) return FsStatus::kOk;
    // From `first` on, the run is the block turned by `first - offset`
    // bytes, repeated; that turned block sits at an aligned address.
    const size_t turn = static_cast<size_t>(first - offset);
    std::memcpy(direct_block_.get(), block + turn, block_size - turn);
    std::memcpy(direct_block_.get() + (block_size - turn), block, turn);

    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_DIRECT) != 0) {
      direct_allowed_ = false;
      return FsStatus::kOk;
    }
    const uint64_t middle = last - first;
    const size_t whole = static_cast<size_t>(middle / block_size);
    const size_t rest = static_cast<size_t>(middle % block_size);
    int error_code = 0;
    FsStatus status =
        WriteCopiesFully(fd_, first, direct_block_.get(), block_size, whole,
                         ::pwritev, &error_code);
    if (status == FsStatus::kOk && rest > 0) {
      status =
          WriteCopiesFully(fd_, first + whole * block_size, direct_block_.get(),
                           rest, 1, ::pwritev, &error_code);
    }
    if (fcntl(fd_, F_SETFL, flags) != 0) return LastSysError().status;
    if (status != FsStatus::kOk) {
      // EINVAL: this file system (or its device's sector size) takes no
      // direct write here; the caller writes the whole run through the
      // page cache.
      if (error_code == EINVAL) {
        direct_allowed_ = false;
        return FsStatus::kOk;
      }
      return status;
    }
    // The partial pages at the two ends, through the page cache.
    status = WriteFully(fd_, offset, block, turn);
    if (status != FsStatus::kOk) return status;
    const size_t tail = static_cast<size_t>(end - last);
    status = WriteFully(fd_, last, block + (block_size - tail), tail);
    if (status != FsStatus::kOk) return status;
    *written = true;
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

  static bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos;
  }

  static int RenameNoReplaceCall(int folder, const char* from, const char* to) {
    return static_cast<int>(
        syscall(SYS_renameat2, folder, from, folder, to, RENAME_NOREPLACE));
  }

  // kOk when the folder's entry of name() is still this file, kNotFound
  // when it is gone or names another entry.
  FsStatus StillThisFile() const {
    struct stat st;
    if (fstatat(folder_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return LastSysError().status;
    }
    if (!S_ISREG(st.st_mode) || IdOfStat(st) != id_) return FsStatus::kNotFound;
    return FsStatus::kOk;
  }

  WriteLease lease_;  // held from the open until the read-back or close
  int fd_;
  UniqueFd folder_;
  std::string name_;
  FileId id_;
  uint64_t size_;
  HoldCheck hold_check_;
  // Pages of direct writes: offsets, lengths and buffers are multiples of
  // it. Runs shorter than kDirectAtLeast go through the page cache.
  static constexpr uint64_t kPage = 4096;
  static constexpr uint64_t kDirectAtLeast = 1 << 20;

  bool write_behind_ = true;
  bool direct_allowed_ = true;
  struct FreeDeleter {
    void operator()(uint8_t* p) const { free(p); }
  };
  std::unique_ptr<uint8_t, FreeDeleter> direct_block_;  // aligned, turned
  size_t direct_block_size_ = 0;
  uint64_t behind_offset_ = 0;
  uint64_t behind_length_ = 0;
  bool removed_ = false;
  std::unique_ptr<ReadBackFile> read_back_;  // after BeginReadBack
  FileLayout last_layout_;                   // what ReadLayout answered last
  std::unique_ptr<DeviceReader> device_;     // after BeginDeviceRead
  bool folder_unsynced_ = false;   // a rename's folder change is not synced
  mutable int sync_fs_known_ = 0;  // SyncFsCovers: 0 not asked, 1 yes, 2 no
};

class PosixFolderTree final : public FolderTree {
 public:
  PosixFolderTree(UniqueFd root, FileId id) : root_(std::move(root)), id_(id) {}

  FileId id() const override { return id_; }

  FsStatus List(const std::string& below, const FileId& expected,
                std::vector<FolderEntry>* entries) override {
    entries->clear();
    UniqueFd folder;
    const FsStatus status = OpenBeneath(root_.get(), below, O_RDONLY, &folder);
    if (status != FsStatus::kOk) return status;
    struct stat st;
    if (fstat(folder.get(), &st) != 0) return LastSysError().status;
    if (IdOfStat(st) != expected) return FsStatus::kNotFound;
    return ReadFolder(std::move(folder), entries);
  }

  FsStatus OpenChild(const std::string& name, const FileId& expected,
                     std::unique_ptr<FolderTree>* child) override {
    child->reset();
    UniqueFd folder;
    const FsStatus status = OpenChildFolder(root_.get(), name, &folder);
    if (status != FsStatus::kOk) return status;
    struct stat st;
    if (fstat(folder.get(), &st) != 0) return LastSysError().status;
    if (!S_ISDIR(st.st_mode) || IdOfStat(st) != expected) {
      return FsStatus::kNotFound;
    }
    *child = std::make_unique<PosixFolderTree>(std::move(folder), expected);
    return FsStatus::kOk;
  }

 private:
  UniqueFd root_;
  FileId id_;
};

// The folder that holds the listed file at `where`, and the file's name in
// it. The folder is opened for reading where it allows that (so it can be
// synced), else as an O_PATH descriptor.
FsStatus OpenListedFolder(const FileLocation& where, UniqueFd* folder,
                          std::string* name) {
  std::string folder_part;
  if (!SplitBelow(where.below, &folder_part, name)) return FsStatus::kNotFound;
  UniqueFd root;
  FsStatus status = OpenRoot(where.root, &root);
  if (status != FsStatus::kOk) return status;
  status = OpenBeneath(root.get(), folder_part, O_RDONLY, folder);
  if (status == FsStatus::kAccessDenied) {
    status = OpenBeneath(root.get(), folder_part, O_PATH, folder);
  }
  return status;
}

// Describes the entry `name` of `folder` without following it, and checks
// that it is the regular file `id`.
FsStatus StatListed(int folder, const std::string& name, const FileId& id,
                    struct stat* st) {
  if (fstatat(folder, name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) {
    return LastSysError().status;
  }
  if (!S_ISREG(st->st_mode) || IdOfStat(*st) != id) return FsStatus::kNotFound;
  return FsStatus::kOk;
}

}  // namespace

FsStatus PosixGetInfo(const std::string& path, FileInfo* info) {
  const std::string stripped = StripTrailingSlashes(path);
  struct stat st;
  if (lstat(stripped.c_str(), &st) != 0) return LastSysError().status;
  *info = InfoOfStat(st, LastComponent(stripped));
  return FsStatus::kOk;
}

FsStatus PosixListFolder(const std::string& folder,
                         std::vector<FolderEntry>* entries) {
  entries->clear();
  const std::string stripped = StripTrailingSlashes(folder);
  const int fd =
      open(stripped.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return LastSysError().status;
  return ReadFolder(UniqueFd(fd), entries);
}

FsStatus PosixOpenTree(const std::string& folder,
                       std::unique_ptr<FolderTree>* tree) {
  tree->reset();
  UniqueFd root;
  const FsStatus status = OpenRoot(folder, &root);
  if (status != FsStatus::kOk) return status;
  struct stat st;
  if (fstat(root.get(), &st) != 0) return LastSysError().status;
  *tree = std::make_unique<PosixFolderTree>(std::move(root), IdOfStat(st));
  return FsStatus::kOk;
}

FsStatus PosixGetInfoAt(const FileLocation& where, FileInfo* info) {
  UniqueFd folder;
  std::string name;
  FsStatus status = OpenListedFolder(where, &folder, &name);
  if (status != FsStatus::kOk) return status;
  struct stat st;
  status = StatListed(folder.get(), name, where.id, &st);
  if (status != FsStatus::kOk) return status;
  *info = InfoOfStat(st, name);
  return FsStatus::kOk;
}

FsStatus PosixClearReadOnly(const FileLocation& where) {
  UniqueFd folder;
  std::string name;
  FsStatus status = OpenListedFolder(where, &folder, &name);
  if (status != FsStatus::kOk) return status;
  const int fd =
      openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return LastSysError().status;
  UniqueFd file(fd);
  struct stat st;
  if (fstat(fd, &st) != 0) return LastSysError().status;
  if (!S_ISREG(st.st_mode) || IdOfStat(st) != where.id) {
    return FsStatus::kNotFound;
  }
  if ((st.st_mode & S_IWUSR) != 0) return FsStatus::kOk;
  const mode_t mode = (st.st_mode & 07777) | S_IWUSR;
  // The descriptor's /proc name reaches exactly the file checked above,
  // whatever happens to its name meanwhile.
  const std::string proc_name = "/proc/self/fd/" + std::to_string(fd);
  if (chmod(proc_name.c_str(), mode) == 0) return FsStatus::kOk;
  const SysError error = LastSysError();
  if (error.code != ENOENT) return error.status;
  // No /proc: open the file itself (never blocking, never through a link)
  // and change the mode of what was opened.
  const int file_fd =
      openat(folder.get(), name.c_str(),
             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file_fd < 0) return LastSysError().status;
  UniqueFd opened(file_fd);
  struct stat now;
  if (fstat(file_fd, &now) != 0 || !S_ISREG(now.st_mode) ||
      IdOfStat(now) != where.id) {
    return FsStatus::kNotFound;
  }
  if (fchmod(file_fd, mode) != 0) return LastSysError().status;
  return FsStatus::kOk;
}

FsStatus PosixOpenForOverwrite(const FileLocation& where,
                               std::unique_ptr<OverwriteFile>* file) {
  file->reset();
  UniqueFd folder;
  std::string name;
  FsStatus status = OpenListedFolder(where, &folder, &name);
  if (status != FsStatus::kOk) return status;
  // Looking first keeps FIFOs and devices from being opened at all; the
  // check after the open catches an entry swapped in between.
  struct stat st;
  status = StatListed(folder.get(), name, where.id, &st);
  if (status != FsStatus::kOk) return status;
  const int fd =
      openat(folder.get(), name.c_str(),
             O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return LastSysError().status;
  UniqueFd opened(fd);
  if (fstat(fd, &st) != 0) return LastSysError().status;
  if (!S_ISREG(st.st_mode) || IdOfStat(st) != where.id) {
    return FsStatus::kNotFound;
  }
  HoldCheck hold_check = HoldCheck::kSystem;
  WriteLease lease;
  const FsStatus busy = CheckNotBusy(fd, st, &hold_check, &lease);
  if (busy != FsStatus::kOk) return busy;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return LastSysError().status;
  }
  *file = std::make_unique<PosixOverwriteFile>(
      opened.release(), std::move(folder), name, where.id,
      static_cast<uint64_t>(st.st_size), hold_check, std::move(lease));
  return FsStatus::kOk;
}

}  // namespace quilvarden
