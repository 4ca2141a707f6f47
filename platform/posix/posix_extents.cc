#include "platform/posix/posix_extents.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <cstring>
#include <memory>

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
  // While a break is pending, the kernel tells the lease it is to become.
  const int lease = fcntl(fd_, F_GETLEASE);
  if (lease == F_WRLCK) return false;
  if (lease < 0) LastSysError();
  broken_ = true;
  Release();
  return true;
}

void WriteLease::Release() {
  if (fd_ < 0) return;
  fcntl(fd_, F_SETLEASE, F_UNLCK);
  fd_ = -1;
}

}  // namespace quilvarden
