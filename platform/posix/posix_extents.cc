#include "platform/posix/posix_extents.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "platform/posix/sys_error.h"

namespace quilvarden {
namespace {

// Extents asked for per call.
constexpr unsigned kExtentsPerCall = 128;

constexpr uint32_t kNoAddressFlags =
    FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC | FIEMAP_EXTENT_ENCODED |
    FIEMAP_EXTENT_DATA_ENCRYPTED | FIEMAP_EXTENT_NOT_ALIGNED |
    FIEMAP_EXTENT_DATA_INLINE | FIEMAP_EXTENT_DATA_TAIL;

}  // namespace

FsStatus ReadExtents(int fd, bool sync, FileLayout* layout) {
  *layout = FileLayout();
  const size_t bytes =
      sizeof(struct fiemap) + kExtentsPerCall * sizeof(struct fiemap_extent);
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[bytes]);
  struct fiemap* map = reinterpret_cast<struct fiemap*>(buffer.get());
  uint64_t start = 0;
  bool first = true;
  for (;;) {
    std::memset(map, 0, bytes);
    map->fm_start = start;
    map->fm_length = FIEMAP_MAX_OFFSET - start;
    // Only the first call syncs: nothing is written between the calls.
    map->fm_flags = sync && first ? FIEMAP_FLAG_SYNC : 0;
    map->fm_extent_count = kExtentsPerCall;
    if (ioctl(fd, FS_IOC_FIEMAP, map) != 0) {
      LastSysError();
      layout->extents.clear();
      return FsStatus::kIoError;
    }
    first = false;
    if (map->fm_mapped_extents == 0) return FsStatus::kOk;
    bool last = false;
    for (uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
      const struct fiemap_extent& e = map->fm_extents[i];
      FileExtent extent;
      extent.logical = e.fe_logical;
      extent.physical = e.fe_physical;
      extent.length = e.fe_length;
      if ((e.fe_flags & kNoAddressFlags) != 0) {
        extent.flags |= kExtentNoAddress;
      }
      if ((e.fe_flags & FIEMAP_EXTENT_SHARED) != 0) {
        extent.flags |= kExtentShared;
      }
      layout->extents.push_back(extent);
      start = e.fe_logical + e.fe_length;
      if ((e.fe_flags & FIEMAP_EXTENT_LAST) != 0) last = true;
    }
    if (last || start == 0) return FsStatus::kOk;
  }
}

bool HasNoCopyOnWriteMark(int fd) {
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
    LastSysError();
    return false;
  }
  return (flags & FS_NOCOW_FL) != 0;
}

DeviceReader::~DeviceReader() {
  if (fd_ >= 0) close(fd_);
  std::free(bounce_);
}

FsStatus DeviceReader::Open(int file_fd, const FileLayout& layout) {
  struct stat file;
  if (fstat(file_fd, &file) != 0) return LastSysError().status;
  if (major(file.st_dev) == 0) return FsStatus::kIoError;
  const std::string number = std::to_string(major(file.st_dev)) + ":" +
                             std::to_string(minor(file.st_dev));
  int fd =
      open(("/dev/block/" + number).c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
  SysError error{0, FsStatus::kOk};
  if (fd < 0) error = LastSysError();
  if (fd < 0 && error.code == ENOENT) {
    // No /dev/block links (no udev): the kernel's name of the device.
    std::ifstream uevent("/sys/dev/block/" + number + "/uevent");
    for (std::string line; std::getline(uevent, line);) {
      if (line.compare(0, 8, "DEVNAME=") == 0 &&
          line.find("..") == std::string::npos) {
        fd = open(("/dev/" + line.substr(8)).c_str(),
                  O_RDONLY | O_DIRECT | O_CLOEXEC);
        if (fd < 0) error = LastSysError();
        break;
      }
    }
  }
  if (fd < 0) {
    return error.status == FsStatus::kAccessDenied ? FsStatus::kAccessDenied
                                                   : FsStatus::kIoError;
  }
  struct stat device;
  if (fstat(fd, &device) != 0 || !S_ISBLK(device.st_mode) ||
      device.st_rdev != file.st_dev) {
    close(fd);
    return FsStatus::kIoError;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  layout_ = layout;
  return FsStatus::kOk;
}

FsStatus DeviceReader::ReadAt(uint64_t physical, uint8_t* data, size_t count) {
  if (fd_ < 0) return FsStatus::kIoError;
  const FileExtent* within = nullptr;
  for (const FileExtent& extent : layout_.extents) {
    if ((extent.flags & kExtentNoAddress) == 0 && physical >= extent.physical &&
        count <= extent.length -
                     std::min(extent.length, physical - extent.physical)) {
      within = &extent;
      break;
    }
  }
  if (within == nullptr) return FsStatus::kIoError;
  // Direct reads go in aligned spans; an extent is made of whole blocks of
  // the file system, so the span around the bytes stays inside it.
  constexpr size_t kAlign = 512;
  constexpr size_t kSpan = 1 << 20;
  if (bounce_ == nullptr && posix_memalign(reinterpret_cast<void**>(&bounce_),
                                           4096, kSpan + kAlign) != 0) {
    bounce_ = nullptr;
    return FsStatus::kIoError;
  }
  // Whole aligned blocks go straight into `data`.
  if (physical % kAlign == 0 && count % kAlign == 0 &&
      reinterpret_cast<uintptr_t>(data) % kAlign == 0) {
    for (size_t got = 0; got < count;) {
      const ssize_t n = pread(fd_, data + got, count - got,
                              static_cast<off_t>(physical + got));
      if (n > 0) {
        got += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && LastSysError().code == EINTR) continue;
      return FsStatus::kIoError;
    }
    return FsStatus::kOk;
  }
  while (count > 0) {
    const uint64_t start = physical - physical % kAlign;
    const size_t skip = static_cast<size_t>(physical - start);
    const size_t want = std::min(count, kSpan - skip);
    size_t span = skip + want;
    span += (kAlign - span % kAlign) % kAlign;
    size_t got = 0;
    while (got < span) {
      const ssize_t n = pread(fd_, bounce_ + got, span - got,
                              static_cast<off_t>(start + got));
      if (n > 0) {
        got += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && LastSysError().code == EINTR) continue;
      return FsStatus::kIoError;
    }
    std::memcpy(data, bounce_ + skip, want);
    data += want;
    physical += want;
    count -= want;
  }
  return FsStatus::kOk;
}

bool WriteLease::Take(int fd) {
  Release();
  broken_ = false;
  // SIGURG, ignored unless a handler is installed, stands in for SIGIO,
  // whose default would end the process when the lease is broken.
  fcntl(fd, F_SETSIG, SIGURG);
  if (fcntl(fd, F_SETLEASE, F_WRLCK) != 0) return false;
  fd_ = fd;
  return true;
}

bool WriteLease::Broken() {
  if (broken_ || fd_ < 0) return broken_;
  // While a break is pending, the kernel tells the lease it is to become:
  // a read lease when a reader opened the file, none for a writer or a cut.
  const int lease = fcntl(fd_, F_GETLEASE);
  if (lease == F_WRLCK) return false;
  if (lease < 0) LastSysError();
  // The lease is let go at once, so that whoever waits may go on. A reader
  // changes nothing that is written; from then on only the looks after the
  // last pass can tell of a writer.
  broken_ = lease != F_RDLCK;
  Release();
  return broken_;
}

void WriteLease::Release() {
  if (fd_ < 0) return;
  fcntl(fd_, F_SETLEASE, F_UNLCK);
  fd_ = -1;
}

}  // namespace quilvarden
