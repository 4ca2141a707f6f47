// Where a file's bytes lie on its device, as Linux tells it (FS_IOC_FIEMAP),
// and the write lease that tells when another process comes to a file.

#ifndef QUILVARDEN_PLATFORM_POSIX_POSIX_EXTENTS_H_
#define QUILVARDEN_PLATFORM_POSIX_POSIX_EXTENTS_H_

#include "core/env.h"

namespace quilvarden {

// The layout of the file open as `fd` (any descriptor that is no O_PATH
// one), read with FS_IOC_FIEMAP; with `sync`, FIEMAP_FLAG_SYNC makes the
// bytes written so far reach the device first, so that every extent has
// its address. Extents the kernel marks unknown, delayed, encoded,
// encrypted, not aligned, inline or tail-packed have kExtentNoAddress;
// shared ones kExtentShared. kIoError when the file system keeps no such
// map or will not say (tmpfs, most network and FUSE file systems).
FsStatus ReadExtents(int fd, bool sync, FileLayout* layout);

// Whether the file open as `fd` has the no-copy-on-write mark
// (FS_NOCOW_FL, `chattr +C`): a copy-on-write file system then writes it
// in place. False when the mark cannot be read.
bool HasNoCopyOnWriteMark(int fd);

// The block device under the file system of a file, read past its cache
// (O_DIRECT), only inside the extents of the file's layout it was given.
class DeviceReader {
 public:
  DeviceReader() = default;
  ~DeviceReader();
  DeviceReader(const DeviceReader&) = delete;
  DeviceReader& operator=(const DeviceReader&) = delete;

  // Opens the device whose number is the st_dev of the file open as
  // `file_fd`, through /dev/block/MAJOR:MINOR (or, where that is missing,
  // the /dev name /sys/dev/block gives it), and checks that what was
  // opened is that block device (its st_rdev). kAccessDenied without the
  // right to read it; kIoError for a file system numbered apart from any
  // device (btrfs, network, FUSE, memory: major number 0), or a device
  // that cannot be opened so. `layout` bounds every later read.
  FsStatus Open(int file_fd, const FileLayout& layout);
  // Reads `count` bytes from device address `physical`; kIoError for a
  // range not inside one extent of the layout (nothing is read then).
  FsStatus ReadAt(uint64_t physical, uint8_t* data, size_t count);

 private:
  int fd_ = -1;
  FileLayout layout_;
  uint8_t* bounce_ = nullptr;
};

// A write lease held on a descriptor, which the kernel breaks when another
// process opens the file or cuts or grows it by name: the open or the cut
// waits until the lease is let go (or the system's lease-break time has
// passed); an open that does not wait is refused (EWOULDBLOCK). The break is
// announced by SIGURG, which is ignored unless a handler is installed; Broken()
// looks for it instead.
class WriteLease {
 public:
  WriteLease() = default;
  WriteLease(WriteLease&& other) noexcept
      : fd_(other.fd_), broken_(other.broken_) {
    other.fd_ = -1;
  }
  WriteLease(const WriteLease&) = delete;
  WriteLease& operator=(const WriteLease&) = delete;

  // Takes a write lease on `fd`: true when it is held. EAGAIN (the file is
  // open elsewhere) and every other refusal give false, with errno set.
  bool Take(int fd);
  // Whether the kernel has begun to break the lease for a writer: another
  // process opened the file for writing, or cut or grew it. A lease
  // broken for anyone is let go at once, so that whoever waits may go on;
  // broken for a reader, it is let go and Broken() stays false (no later
  // writer can be told then); broken for a writer, it stays broken.
  bool Broken();
  // Lets the lease go (before this process opens the file again, which
  // would break it, and before the descriptor is closed); a lease not held
  // is left alone.
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool broken_ = false;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_POSIX_EXTENTS_H_
