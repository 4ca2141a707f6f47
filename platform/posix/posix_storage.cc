/*
 * Works out what kind of storage lies under a file, as flag bits, and reads written data back from
 * the device rather than from memory. StorageOfDescriptor combines the file-system magic, the
 * mount table and the disk's sysfs entry; StorageOfListed finds a listed file again, checks its
 * identity and passes those bits through WithLayoutFacts, which adjusts them for that one file.
 * ReadBackFile stands apart: the data has to be synced before Open, and ReadAt then splits each
 * request into pieces for ReadSome. Its direct_ flag can go from true to false during a read, but
 * not back.
 */
#include "platform/posix/posix_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/posix/posix_extents.h"
#include "platform/posix/sys_error.h"

namespace quilvarden {
namespace {

// File-system magic numbers (statfs f_type), as the kernel defines them.
constexpr uint32_t kBtrfsMagic = 0x9123683E;
constexpr uint32_t kZfsMagic = 0x2FC12FC1;
constexpr uint32_t kBcachefsMagic = 0xCA451A4E;
constexpr uint32_t kOverlayMagic = 0x794C7630;
constexpr uint32_t kNilfsMagic = 0x3434;
constexpr uint32_t kNfsMagic = 0x6969;
constexpr uint32_t kSmbMagic = 0x517B;
constexpr uint32_t kCifsMagic = 0xFF534D42;
constexpr uint32_t kSmb2Magic = 0xFE534D42;
constexpr uint32_t kCephMagic = 0x00C36400;
constexpr uint32_t kAfsMagic = 0x5346414F;
constexpr uint32_t kKafsMagic = 0x6B414653;
constexpr uint32_t kV9fsMagic = 0x01021997;
constexpr uint32_t kCodaMagic = 0x73757245;
constexpr uint32_t kTmpfsMagic = 0x01021994;
constexpr uint32_t kRamfsMagic = 0x858458F6;

// FUSE file systems whose data lives on another machine.
constexpr const char* kNetworkFuse[] = {
    "sshfs",     "rclone",   "s3fs",   "gcsfuse",      "goofys",
    "curlftpfs", "davfs",    "davfs2", "glusterfs",    "ceph-fuse",
    "cephfs",    "smbnetfs", "afpfs",  "mountpoint-s3"};

// Mount types that name a network file system whatever their magic.
constexpr const char* kNetworkTypes[] = {"nfs",       "nfs4",  "cifs", "smb3",
                                         "smbfs",     "ceph",  "9p",   "afs",
                                         "glusterfs", "lustre"};

// Direct reads keep the file offset, the memory address and the length at multiples of this.
constexpr size_t kAlign = 4096;
// A multiple of kAlign (256 times 4096), so a span cut down to the buffer's size stays aligned.
constexpr size_t kBounceSize = 1 << 20;

// A mountinfo field with its \ooo escapes decoded.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Needs three characters after the backslash; a shorter tail, or one with other than octal
    // digits, is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out.push_back(
            static_cast<char>(std::strtol(digits.c_str(), nullptr, 8)));
        // With the loop's own step this passes all four characters: "a\040b" becomes "a b".
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

bool ReadWhole(const std::string& path, std::string* text) {
  std::ifstream in(path);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

}  // namespace

// The magic decides first and the mount type is asked only when the magic is not listed, as with
// FUSE, where many file systems share one magic. 0 means that nothing is known, not that the
// storage is a plain disk.
uint8_t StorageOfFileSystem(uint64_t magic, const std::string& mount_type) {
  // Cutting to 32 bits drops a sign extension: a magic with its top bit set may arrive as
  // 0xFFFFFFFF9123683E and still has to match 0x9123683E.
  switch (static_cast<uint32_t>(magic)) {
    case kBtrfsMagic:
    case kZfsMagic:
    case kBcachefsMagic:
    case kOverlayMagic:
    case kNilfsMagic:
      return kStorageCopyOnWrite;
    case kNfsMagic:
    case kSmbMagic:
    case kCifsMagic:
    case kSmb2Magic:
    case kCephMagic:
    case kAfsMagic:
    case kKafsMagic:
    case kV9fsMagic:
    case kCodaMagic:
      return kStorageNetwork;
    case kTmpfsMagic:
    case kRamfsMagic:
      return kStorageMemory;
    default:
      break;
  }
  const std::string fuse_prefix = "fuse.";
  if (mount_type.compare(0, fuse_prefix.size(), fuse_prefix) == 0) {
    const std::string subtype = mount_type.substr(fuse_prefix.size());
    for (const char* name : kNetworkFuse) {
      if (subtype == name) return kStorageNetwork;
    }
    // An unlisted FUSE subtype ends here. An empty mount type does not match the prefix, falls
    // through the comparisons below and gives 0 as well.
    return 0;
  }
  for (const char* name : kNetworkTypes) {
    if (mount_type == name) return kStorageNetwork;
  }
  if (mount_type == "zfs" || mount_type == "btrfs" ||
      mount_type == "bcachefs" || mount_type == "overlay") {
    return kStorageCopyOnWrite;
  }
  if (mount_type == "tmpfs" || mount_type == "ramfs") return kStorageMemory;
  return 0;
}

// Takes the first line that matches, by mount id when mount_id is not negative and by device
// number otherwise. The id is the more exact key, since one device can be mounted in several
// places. The outputs are written only when true is returned.
bool FindMount(const std::string& mountinfo, long mount_id, dev_t device,
               std::string* mount_type, std::string* source) {
  std::istringstream lines(mountinfo);
  for (std::string line; std::getline(lines, line);) {
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw"
    std::istringstream fields(line);
    std::string id, parent, numbers;
    if (!(fields >> id >> parent >> numbers)) continue;
    unsigned major_number = 0, minor_number = 0;
    if (std::sscanf(numbers.c_str(), "%u:%u", &major_number, &minor_number) !=
        2) {
      continue;
    }
    if (mount_id >= 0 ? std::atol(id.c_str()) != mount_id
                      : makedev(major_number, minor_number) != device) {
      continue;
    }
    // The number of optional fields before the lone "-" varies, so the type and source are found
    // by that mark and not by position.
    for (std::string field; fields >> field;) {
      if (field != "-") continue;
      std::string type, from;
      // Leaves only the field loop; the search goes on with the next line.
      if (!(fields >> type >> from)) break;
      *mount_type = Unescape(type);
      *source = Unescape(from);
      return true;
    }
  }
  return false;
}

// The -1 for a missing file or field makes FindMount match by device number instead.
long MountIdOf(int fd, const std::string& proc_root) {
  std::ifstream in(proc_root + "/self/fdinfo/" + std::to_string(fd));
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 7, "mnt_id:") == 0) {
      return std::atol(line.c_str() + 7);
    }
  }
  return -1;
}

// False also when neither file can be read, so an unknown device is not reported as flash.
bool IsNonRotational(dev_t device, const std::string& sys_root) {
  const std::string base = sys_root + "/dev/block/" +
                           std::to_string(major(device)) + ":" +
                           std::to_string(minor(device));
  // A partition has no queue of its own: its disk's is one folder up.
  for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
    // The kernel follows the link named by the device number before it applies "..", so for a
    // partition 8:1 the second path leads to the folder of its disk, not back to /dev/block.
    std::ifstream in(base + queue);
    int rotational = -1;
    if (in >> rotational) return rotational == 0;
  }
  return false;
}

uint8_t StorageOfDescriptor(int fd, const std::string& proc_root,
                            const std::string& sys_root) {
  struct statfs fs;
  struct stat st;
  if (fstatfs(fd, &fs) != 0 || fstat(fd, &st) != 0) {
    LastSysError();
    return 0;
  }
  std::string mountinfo, mount_type, source;
  const bool mounted = ReadWhole(proc_root + "/self/mountinfo", &mountinfo) &&
                       FindMount(mountinfo, MountIdOf(fd, proc_root), st.st_dev,
                                 &mount_type, &source);
  uint8_t storage = StorageOfFileSystem(
      static_cast<uint64_t>(static_cast<unsigned long>(fs.f_type)),
      mounted ? mount_type : std::string());
  // No local disk stands behind these two kinds, so the rotational lookup would have nothing to
  // say.
  if ((storage & (kStorageMemory | kStorageNetwork)) != 0) return storage;
  dev_t device = st.st_dev;
  // Major number 0 marks a device number with no block device behind it. If the source gives no
  // block device either, the bits found so far are returned without the flash bit.
  if (major(device) == 0) {
    // A file system numbered apart from its disk (btrfs, a subvolume):
    // the disk is its mount's source.
    struct stat source_st;
    if (!mounted || source.compare(0, 5, "/dev/") != 0 ||
        stat(source.c_str(), &source_st) != 0 || !S_ISBLK(source_st.st_mode)) {
      return storage;
    }
    // st_rdev is the disk that the node names; st_dev would be the file system holding the node
    // itself.
    device = source_st.st_rdev;
  }
  if (IsNonRotational(device, sys_root)) storage |= kStorageFlash;
  return storage;
}

ReadBackFile::ReadBackFile(UniqueFd fd, bool direct)
    : fd_(std::move(fd)), direct_(direct) {}

// bounce_ stays null until a read needs it, and free accepts null.
ReadBackFile::~ReadBackFile() { std::free(bounce_); }

// On any failure *file is left null. The new descriptor is separate from write_fd, which stays the
// caller's to close.
FsStatus ReadBackFile::Open(int write_fd, const FileId& id,
                            std::unique_ptr<ReadBackFile>* file) {
  file->reset();
  // Synced pages are clean: the drop makes a buffered read go to the
  // device, and leaves nothing stale for a direct one.
  posix_fadvise(write_fd, 0, 0, POSIX_FADV_DONTNEED);
  // The descriptor's /proc name reaches exactly the file written, whatever
  // has happened to its name.
  const std::string proc_name = "/proc/self/fd/" + std::to_string(write_fd);
  // O_NONBLOCK keeps the open from waiting if the descriptor turns out to be something like a
  // FIFO; the file type is checked only afterwards.
  const int flags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  bool direct = true;
  int fd = open(proc_name.c_str(), flags | O_DIRECT);
  if (fd < 0) {
    const SysError error = LastSysError();
    if (error.code != EINVAL) return error.status;
    // The file system takes no O_DIRECT.
    direct = false;
    fd = open(proc_name.c_str(), flags);
    if (fd < 0) return LastSysError().status;
  }
  // Owns the descriptor from here on, so the early returns below close it.
  UniqueFd opened(fd);
  struct stat st;
  if (fstat(fd, &st) != 0) return LastSysError().status;
  if (!S_ISREG(st.st_mode) || IdOfStat(st) != id) return FsStatus::kNotFound;
  file->reset(new ReadBackFile(std::move(opened), direct));
  return FsStatus::kOk;
}

// Reads until count bytes are in or the file ends. The end is no failure here: kOk with *got below
// count tells the caller that the file stopped there.
FsStatus ReadBackFile::ReadSome(uint64_t offset, uint8_t* data, size_t count,
                                size_t* got) {
  *got = 0;
  while (*got < count) {
    const ssize_t n = pread(fd_.get(), data + *got, count - *got,
                            static_cast<off_t>(offset + *got));
    if (n > 0) {
      *got += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return FsStatus::kOk;  // the end of the file
    const SysError error = LastSysError();
    if (error.code == EINTR) continue;
    // Testing direct_ keeps this to one switch: an EINVAL from a buffered read falls through to
    // kIoError instead of looping.
    if (error.code == EINVAL && direct_) {
      // The device wants another alignment: read through the cache,
      // dropped once more, from here on.
      const int flags = fcntl(fd_.get(), F_GETFL);
      if (flags < 0 || fcntl(fd_.get(), F_SETFL, flags & ~O_DIRECT) != 0) {
        return LastSysError().status;
      }
      posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_DONTNEED);
      direct_ = false;
      // Resumes after the bytes already read, since offset and data are both advanced by *got.
      continue;
    }
    return FsStatus::kIoError;
  }
  return FsStatus::kOk;
}

// Fills all count bytes or fails; a file that ends early is kIoError. Each round takes the plain
// path or the aligned buffer anew, as the alignment, the remaining count and direct_ may have
// changed.
FsStatus ReadBackFile::ReadAt(uint64_t offset, uint8_t* data, size_t count) {
  while (count > 0) {
    size_t got = 0;
    FsStatus status;
    const bool aligned =
        offset % kAlign == 0 && reinterpret_cast<uintptr_t>(data) % kAlign == 0;
    if (!direct_ || (aligned && count >= kAlign)) {
      // A direct read takes only whole blocks: with count 10000 it asks for 8192, and the next
      // round fetches the last 1808 bytes through the buffer.
      const size_t want = direct_ ? count - count % kAlign : count;
      status = ReadSome(offset, data, want, &got);
      if (status != FsStatus::kOk) return status;
      if (got < want) return FsStatus::kIoError;  // the file is shorter
    } else {
      // Through the aligned buffer: the aligned span around the bytes.
      if (bounce_ == nullptr &&
          posix_memalign(reinterpret_cast<void**>(&bounce_), kAlign,
                         kBounceSize) != 0) {
        // posix_memalign may leave the pointer undefined on failure, and the destructor would free
        // it.
        bounce_ = nullptr;
        return FsStatus::kIoError;
      }
      // For offset 5000 and count 10000, start is 4096, skip is 904, and the span of 10904 is
      // rounded up to 12288.
      const uint64_t start = offset - offset % kAlign;
      const size_t skip = static_cast<size_t>(offset - start);
      size_t span = skip + count;
      span = span + (kAlign - span % kAlign) % kAlign;
      // A capped span ends on an aligned offset, where the next round goes on.
      if (span > kBounceSize) span = kBounceSize;
      size_t read = 0;
      status = ReadSome(start, bounce_, span, &read);
      if (status != FsStatus::kOk) return status;
      // The file ends at or before the first byte wanted.
      if (read <= skip) return FsStatus::kIoError;
      got = std::min(count, read - skip);
      std::memcpy(data, bounce_ + skip, got);
      // Too few bytes from a full span only mean that the buffer was too small, and the loop
      // continues; from a short read they mean the file has ended.
      if (got < count && read < span) return FsStatus::kIoError;
    }
    // got is at least 1 here, so the loop comes to an end.
    offset += got;
    data += got;
    count -= got;
  }
  return FsStatus::kOk;
}

// Every failure gives 0, the same as storage about which nothing is known.
uint8_t StorageOfListed(const FileLocation& where) {
  std::string folder_part, name;
  if (!SplitBelow(where.below, &folder_part, &name)) return 0;
  UniqueFd root, folder;
  if (OpenRoot(where.root, &root) != FsStatus::kOk ||
      OpenBeneath(root.get(), folder_part, O_PATH, &folder) != FsStatus::kOk) {
    return 0;
  }
  // O_PATH needs no read permission on the file, and with O_NOFOLLOW a symlink is opened as
  // itself, which the regular-file check then turns away.
  const int fd =
      openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    LastSysError();
    return 0;
  }
  UniqueFd file(fd);
  struct stat st;
  // Only the listed file itself tells its storage.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || IdOfStat(st) != where.id) {
    return 0;
  }
  return WithLayoutFacts(fd, StorageOfDescriptor(fd));
}

// Facts that cannot be read leave the bits as they came in. The incoming bits describe the whole
// file system, while the extents and the mark describe this file.
uint8_t WithLayoutFacts(int path_fd, uint8_t storage) {
  // The descriptor's /proc name reaches exactly the file looked at; reading
  // its map and marks needs a descriptor that is no O_PATH one.
  const std::string proc_name = "/proc/self/fd/" + std::to_string(path_fd);
  const int fd =
      open(proc_name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    LastSysError();
    return storage;
  }
  UniqueFd opened(fd);
  FileLayout layout;
  if (ReadExtents(fd, /*sync=*/false, &layout) == FsStatus::kOk) {
    for (const FileExtent& extent : layout.extents) {
      // One shared extent is enough to mark the file.
      if ((extent.flags & kExtentShared) != 0) storage |= kStorageShared;
    }
  }
  if (HasNoCopyOnWriteMark(fd)) {
    // Clears only this bit; a shared bit set above remains.
    storage &= static_cast<uint8_t>(~kStorageCopyOnWrite);
  }
  return storage;
}

}  // namespace quilvarden
