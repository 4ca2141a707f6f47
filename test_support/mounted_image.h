// A file system mounted on a fresh folder of a test's own temporary folder
// for the test's life: tmpfs directly, others from an image file made there
// by mkfs.<type> and loop-mounted. Mounting needs root and a loop device;
// where either is refused, ok() is false and why() says what was refused,
// for the test to skip with. The mount and the image go with the object.
// POSIX only.

#ifndef QUILVARDEN_TEST_SUPPORT_MOUNTED_IMAGE_H_
#define QUILVARDEN_TEST_SUPPORT_MOUNTED_IMAGE_H_

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "test_support/real_files.h"

namespace quilvarden {

class MountedImage {
 public:
  // `mkfs_options` go to mkfs.<type> before the image's name; the image is
  // `megabytes` long.
  explicit MountedImage(const std::string& type,
                        const std::string& mkfs_options = std::string(),
                        int megabytes = 128) {
    const std::string point = temp_.Sub("mnt");
    mkdir(point.c_str(), 0755);
    if (type == "tmpfs") {
      ok_ = mount("qv", point.c_str(), "tmpfs", 0, "size=64m") == 0;
      if (!ok_) why_ = "cannot mount tmpfs here (needs root)";
    } else {
      const std::string image = temp_.Sub("image");
      const std::string make = "truncate -s " + std::to_string(megabytes) +
                               "M '" + image + "' && mkfs." + type + " -q " +
                               mkfs_options + " '" + image +
                               "' >/dev/null 2>&1";
      if (std::system(make.c_str()) != 0) {
        why_ = "cannot make a " + type + " image here (needs mkfs." + type +
               (mkfs_options.empty() ? "" : " " + mkfs_options) + ")";
        return;
      }
      const std::string mount_it =
          "mount -o loop '" + image + "' '" + point + "' >/dev/null 2>&1";
      ok_ = std::system(mount_it.c_str()) == 0;
      if (!ok_) {
        why_ = "cannot loop-mount a " + type +
               " image here (needs root and a loop device)";
      }
    }
    if (ok_) point_ = point;
  }
  ~MountedImage() {
    // The loop device lets go of the image when its last user does.
    if (ok_) umount2(point_.c_str(), MNT_DETACH);
  }
  MountedImage(const MountedImage&) = delete;
  MountedImage& operator=(const MountedImage&) = delete;

  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  std::string Sub(const std::string& name) const { return point_ + "/" + name; }

 private:
  TempFolder temp_;
  std::string point_;
  bool ok_ = false;
  std::string why_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_MOUNTED_IMAGE_H_
