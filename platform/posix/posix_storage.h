// What kind of storage holds a file, and reading a file back from its
// device past the page cache.

#ifndef QUILVARDEN_PLATFORM_POSIX_POSIX_STORAGE_H_
#define QUILVARDEN_PLATFORM_POSIX_POSIX_STORAGE_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/env.h"
#include "platform/posix/posix_beneath.h"

namespace quilvarden {

// The StorageKind bits a file system's kind implies: `magic` is statfs's
// f_type, `mount_type` the type /proc/self/mountinfo names for its mount
// ("fuse.sshfs"; may be empty). Copy-on-write: btrfs, zfs, bcachefs, nilfs
// and overlayfs; network: NFS, SMB and CIFS, Ceph, AFS, 9p, Coda, Lustre,
// GlusterFS and the FUSE file systems of remote storage; memory: tmpfs and
// ramfs. Flash is never implied by the file system.
uint8_t StorageOfFileSystem(uint64_t magic, const std::string& mount_type);

// The mount that a line of `mountinfo` names: the one of id `mount_id`
// when that is 0 or more, else the first of device `device`. Gives its
// type and its source; false when no line is for it. (A btrfs file's st_dev
// is its subvolume's, which no line names: the mount id finds it.)
bool FindMount(const std::string& mountinfo, long mount_id, dev_t device,
               std::string* mount_type, std::string* source);

// The mount id of the descriptor `fd` from /proc/self/fdinfo; -1 when it
// cannot be read.
long MountIdOf(int fd, const std::string& proc_root = "/proc");

// Whether the block device `device` (or, for a partition, the disk it is
// on) reports itself non-rotational under `sys_root`/dev/block. False when
// that cannot be read.
bool IsNonRotational(dev_t device, const std::string& sys_root = "/sys");

// The StorageKind bits of the storage that holds the file open as `fd`
// (any descriptor, O_PATH included): its file system's kind, and flash
// when the block device under it (found from its st_dev, or from its
// mount's source for file systems with a device number of their own) is
// non-rotational. Every look that fails adds nothing.
uint8_t StorageOfDescriptor(int fd, const std::string& proc_root = "/proc",
                            const std::string& sys_root = "/sys");

// The StorageKind bits of the listed file at `where`, reached as
// Env::GetInfoAt reaches it (StorageOfDescriptor of that very file, then
// WithLayoutFacts); 0 when it is not found so.
uint8_t StorageOfListed(const FileLocation& where);

// `storage` (the bits of the file open as `path_fd`, any descriptor) with
// what the file's own map and marks say more: kStorageShared where an
// extent is shared with another file or a snapshot, and without
// kStorageCopyOnWrite where the file is marked to be written in place
// (`chattr +C`). The file is opened for reading through the descriptor's
// /proc name for the look; where that is refused, `storage` is answered
// as it is.
uint8_t WithLayoutFacts(int path_fd, uint8_t storage);

// Reads a file that was written through another descriptor back from its
// device: the cached pages are dropped first, and reads bypass the cache
// (O_DIRECT) where the file system allows; elsewhere they go through the
// cache, which after the drop is read anew from the device.
class ReadBackFile {
 public:
  // Opens the file open for writing as `write_fd` (which must be the file
  // `id`) for reading, after its written bytes have been synced. kNotFound
  // when what was opened is not that file.
  static FsStatus Open(int write_fd, const FileId& id,
                       std::unique_ptr<ReadBackFile>* file);
  ~ReadBackFile();
  ReadBackFile(const ReadBackFile&) = delete;
  ReadBackFile& operator=(const ReadBackFile&) = delete;

  // Reads all `count` bytes at `offset` into `data`; a file shorter than
  // that is kIoError. Any offset, count and buffer alignment is taken.
  FsStatus ReadAt(uint64_t offset, uint8_t* data, size_t count);

  // Whether reads bypass the page cache.
  bool direct() const { return direct_; }

 private:
  ReadBackFile(UniqueFd fd, bool direct);
  // Reads into `data` until `count` bytes or the end of the file; the
  // bytes read in `*got`.
  FsStatus ReadSome(uint64_t offset, uint8_t* data, size_t count, size_t* got);
  FsStatus ReadAligned(uint64_t offset, uint8_t* data, size_t count);

  UniqueFd fd_;
  bool direct_;
  // An aligned buffer for reads whose place or size does not suit O_DIRECT.
  uint8_t* bounce_ = nullptr;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_POSIX_STORAGE_H_
