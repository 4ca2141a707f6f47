// Where the passes land on real file systems, made from images in the
// test's own folder (each case skipped, with its reason, where mounting is
// refused), and another process cutting and regrowing a file while its
// passes are written.

#include "platform/posix/posix_extents.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/kill_job.h"
#include "platform/posix/posix_env.h"
#include "test_support/listed_location.h"
#include "test_support/mounted_image.h"
#include "test_support/real_files.h"

namespace quilvarden {
namespace {

constexpr uint64_t kMiB = 1 << 20;

// Writes `size` bytes of a marker to a new file at `path` and syncs it.
bool WriteSynced(const std::string& path, uint64_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string chunk(kMiB, 'M');
  bool ok = true;
  for (uint64_t done = 0; ok && done < size; done += chunk.size()) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kMiB, size - done));
    ok = pwrite(fd, chunk.data(), n, static_cast<off_t>(done)) ==
         static_cast<ssize_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

bool Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// One kill step of the file at `path` through the POSIX Env, as a run makes
// it: one pass, renamed, deleted when asked.
KillJobOutcome Kill(const std::string& path, bool delete_files, int passes = 1,
                    bool verify = false) {
  PosixEnv env{PosixEnvOptions()};
  FillPool fill(env);
  fill.BuildFillPool();
  KillJob job;
  job.row.path = path;
  job.row.origin = OriginOf(env, path);
  job.passes = passes;
  job.delete_files = delete_files;
  job.verify = verify;
  return RunKillJob(env, fill, job, PassProgress());
}

struct Layout {
  FsStatus status;
  FileLayout layout;
};

Layout LayoutOf(const std::string& path) {
  Layout got{FsStatus::kIoError, {}};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return got;
  got.status = ReadExtents(fd, /*sync=*/true, &got.layout);
  close(fd);
  return got;
}

// Each file system answers for the file made on it as it lays its blocks:
// ext4 overwrites in place and the file is destroyed; btrfs moves the
// blocks of a file it copies on write, and writes one marked not to be so
// (`chattr +C`) in place; a reflinked copy on btrfs or XFS shares its
// blocks; tmpfs keeps no map. A file not overwritten in place keeps its
// row, renamed and deleted as asked.
TEST(PosixExtentsTest, EachFileSystemSaysWhereThePassesLanded) {
  struct {
    const char* name;
    const char* type;
    const char* mkfs_options;
    int megabytes;
    // Makes the file to kill at `path` (`other` names a second file).
    std::function<bool(const std::string& path, const std::string& other)> make;
    Placement placement;
    bool shared;
    uint8_t storage;  // what the listing tells, flash aside
  } const cases[] = {
      {"ext4", "ext4", "", 128,
       [](const std::string& f, const std::string&) {
         return WriteSynced(f, kMiB);
       },
       Placement::kInPlace, false, 0},
      {"btrfs", "btrfs", "", 128,
       [](const std::string& f, const std::string&) {
         return WriteSynced(f, kMiB);
       },
       Placement::kMoved, false, kStorageCopyOnWrite},
      {"btrfs, chattr +C", "btrfs", "", 128,
       [](const std::string& f, const std::string&) {
         // The mark takes only on a file without data yet.
         return Shell("touch '" + f + "' && chattr +C '" + f + "'") &&
                WriteSynced(f, kMiB);
       },
       Placement::kInPlace, false, 0},
      {"btrfs, reflinked copy", "btrfs", "", 128,
       [](const std::string& f, const std::string& other) {
         return WriteSynced(other, kMiB) &&
                Shell("cp --reflink=always '" + other + "' '" + f +
                      "' && sync");
       },
       Placement::kMoved, true, kStorageCopyOnWrite | kStorageShared},
      {"xfs, reflinked copy", "xfs", "-m reflink=1", 320,
       [](const std::string& f, const std::string& other) {
         return WriteSynced(other, kMiB) &&
                Shell("cp --reflink=always '" + other + "' '" + f +
                      "' && sync");
       },
       Placement::kMoved, true, kStorageShared},
      {"tmpfs", "tmpfs", "", 0,
       [](const std::string& f, const std::string&) {
         return WriteSynced(f, kMiB);
       },
       Placement::kCannotTell, false, kStorageMemory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MountedImage fs(c.type, c.mkfs_options, c.megabytes);
    if (!fs.ok()) {
      std::printf("[  SKIPPED ] %s: %s\n", c.name, fs.why().c_str());
      continue;
    }
    const std::string path = fs.Sub("f");
    ASSERT_TRUE(c.make(path, fs.Sub("other")));
    {
      // The listing already tells shared blocks and a file written in
      // place on a copy-on-write file system.
      PosixEnv env{PosixEnvOptions()};
      EXPECT_EQ(env.StorageAt(ListedAt(env, path)) & ~kStorageFlash, c.storage);
    }
    const Layout before = LayoutOf(path);
    if (c.placement == Placement::kCannotTell) {
      EXPECT_EQ(before.status, FsStatus::kIoError);
    } else {
      ASSERT_EQ(before.status, FsStatus::kOk);
      ASSERT_FALSE(before.layout.extents.empty());
    }
    const KillJobOutcome outcome = Kill(path, /*delete_files=*/true);
    EXPECT_TRUE(outcome.filled);
    EXPECT_EQ(outcome.device.placement, c.placement);
    EXPECT_EQ(outcome.device.shared, c.shared);
    EXPECT_FALSE(fs.ok() && access(path.c_str(), F_OK) == 0)
        << "renamed and deleted as asked";
    if (c.placement == Placement::kInPlace) {
      EXPECT_TRUE(outcome.deleted);
      EXPECT_EQ(outcome.device.moved_bytes, 0u);
      continue;
    }
    // Never shown as destroyed: the row stays under the name last given.
    EXPECT_FALSE(outcome.deleted);
    EXPECT_EQ(outcome.status, c.placement == Placement::kMoved
                                  ? RowStatus::kOldContentMayRemain
                                  : RowStatus::kPlacementUnknown);
    if (c.placement == Placement::kMoved) {
      EXPECT_EQ(outcome.device.moved_bytes, kMiB);
    }
  }
}

// Cuts the file at `path` to 4096 bytes and grows it back to `size` from
// another process: with the truncate program, as a user would (its open
// does not wait), or with truncate(2) itself, which waits for the file to
// be let go and then cuts.
void CutAndRegrow(const std::string& path, uint64_t size, bool by_program) {
  if (by_program) {
    Shell("truncate -s 4096 '" + path + "'; truncate -s " +
          std::to_string(size) + " '" + path + "'");
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    const bool ok = truncate(path.c_str(), 4096) == 0 &&
                    truncate(path.c_str(), static_cast<off_t>(size)) == 0;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
}

// Another process cuts the file and grows it back to its size while the
// pass is written: the blocks of the old content are freed and the pass
// goes to new ones, though the size at the end is the size at the start.
// The file is never taken for destroyed: it keeps its name and is "Used by
// another process".
TEST(PosixExtentsTest, ACutAndRegrowDuringThePassIsNeverDestroyed) {
  constexpr uint64_t kSize = 200 * kMiB;
  for (const bool by_program : {true, false}) {
    for (const int after_ms : {20, 50}) {
      SCOPED_TRACE(
          std::string(by_program ? "truncate program" : "truncate(2)") + ", " +
          std::to_string(after_ms) + " ms into the pass");
      TempFolder temp;
      const std::string path = temp.Sub("f");
      ASSERT_TRUE(WriteSynced(path, kSize));
      std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
        CutAndRegrow(path, kSize, by_program);
      });
      // Three passes, so that the run is still writing when the other
      // process comes, however fast the disk.
      const KillJobOutcome outcome =
          Kill(path, /*delete_files=*/true, /*passes=*/3);
      other.join();
      EXPECT_FALSE(outcome.deleted);
      EXPECT_FALSE(outcome.renamed);
      EXPECT_EQ(outcome.status, RowStatus::kBusy);
      EXPECT_EQ(access(path.c_str(), F_OK), 0) << "the file keeps its name";
    }
  }
}

// With "Verify after writing", the device under the file system is read at
// the file's own blocks where the passes landed in place: as root on a
// file system laid on one block device it holds the last pass; where the
// addresses are no places on one device (btrfs, tmpfs), or the passes went
// elsewhere, the device is not read and the row says so.
TEST(PosixExtentsTest, TheDeviceItselfIsReadWhereThePassesLandedInPlace) {
  struct {
    const char* type;
    DeviceRead root_answer;  // as root; without the right: kUnreadable
  } const cases[] = {{"ext4", DeviceRead::kMatched},
                     {"xfs", DeviceRead::kMatched},
                     {"btrfs", DeviceRead::kUnreadable},
                     {"tmpfs", DeviceRead::kUnreadable}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    MountedImage fs(c.type, "", std::string(c.type) == "xfs" ? 320 : 128);
    if (!fs.ok()) {
      std::printf("[  SKIPPED ] %s: %s\n", c.type, fs.why().c_str());
      continue;
    }
    // Sizes that end inside a block, and a large one read in chunks.
    for (const uint64_t size : {uint64_t{3000}, 5 * kMiB + 123}) {
      const std::string path = fs.Sub("f" + std::to_string(size));
      ASSERT_TRUE(WriteSynced(path, size));
      const KillJobOutcome outcome =
          Kill(path, /*delete_files=*/true, /*passes=*/2, /*verify=*/true);
      const DeviceRead expected =
          geteuid() == 0 ? c.root_answer : DeviceRead::kUnreadable;
      EXPECT_EQ(outcome.device.device_read, expected) << size;
      EXPECT_NE(outcome.status, RowStatus::kVerifyFailed);
      if (outcome.device.placement == Placement::kInPlace) {
        EXPECT_TRUE(outcome.deleted);
      }
    }
  }
}

// The device is read only inside the extents of the file's layout.
TEST(PosixExtentsTest, TheDeviceIsNeverReadOutsideTheFilesExtents) {
  MountedImage fs("ext4");
  if (!fs.ok()) GTEST_SKIP() << fs.why();
  const std::string path = fs.Sub("f");
  ASSERT_TRUE(WriteSynced(path, 64 * 1024));
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  FileLayout layout;
  ASSERT_EQ(ReadExtents(fd, true, &layout), FsStatus::kOk);
  ASSERT_EQ(layout.extents.size(), 1u);
  const FileExtent e = layout.extents[0];
  DeviceReader device;
  ASSERT_EQ(device.Open(fd, layout), FsStatus::kOk);
  std::string got(e.length, '\0');
  uint8_t* data = reinterpret_cast<uint8_t*>(&got[0]);
  EXPECT_EQ(device.ReadAt(e.physical, data, 64 * 1024), FsStatus::kOk);
  EXPECT_EQ(got.substr(0, 64 * 1024), std::string(64 * 1024, 'M'));
  EXPECT_EQ(device.ReadAt(e.physical + 100, data, 64 * 1024 - 100),
            FsStatus::kOk);
  // One byte before, one byte past: refused, nothing read.
  EXPECT_EQ(device.ReadAt(e.physical - 1, data, 2), FsStatus::kIoError);
  EXPECT_EQ(device.ReadAt(e.physical + e.length - 1, data, 2),
            FsStatus::kIoError);
  EXPECT_EQ(device.ReadAt(e.physical + e.length, data, 1), FsStatus::kIoError);
  close(fd);
}

// The lease tells of another process that opens the file to write or cuts
// it, and lets a reader read on; nothing this process does to the file
// through its own descriptor breaks it.
TEST(PosixExtentsTest, AWriteLeaseIsBrokenByAnotherWriterOnly) {
  struct {
    const char* name;
    const char* command;  // run on the file, waiting for the lease
    bool broken;
  } const cases[] = {{"a reader", "cat", false},
                     {"a writer", "sh -c ': >>\"$0\"'", true},
                     {"a cut", "truncate -s 0 --no-create", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const std::string path = temp.Sub("f");
    ASSERT_TRUE(WriteSynced(path, kMiB));
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    WriteLease lease;
    if (!lease.Take(fd)) {
      close(fd);
      GTEST_SKIP() << "no write lease here (not the file's owner, or leases "
                      "are switched off)";
    }
    ASSERT_EQ(pwrite(fd, "x", 1, 0), 1);
    ASSERT_EQ(fdatasync(fd), 0);
    FileLayout layout;
    EXPECT_EQ(ReadExtents(fd, true, &layout), FsStatus::kOk);
    EXPECT_FALSE(lease.Broken());
    // The other process's open or cut waits for the lease: it goes on once
    // the break is seen and the lease let go.
    std::thread other([&] {
      // truncate's open does not wait: it is refused, and the break it
      // began is seen all the same.
      Shell(std::string(c.command) + " '" + path + "'");
    });
    bool broken = false;
    for (int i = 0; i < 200 && lease.held(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      broken = lease.Broken();
    }
    other.join();
    EXPECT_FALSE(lease.held());
    EXPECT_EQ(broken, c.broken);
    EXPECT_EQ(lease.Broken(), c.broken) << "the answer stays";
    close(fd);
  }
}

}  // namespace
}  // namespace quilvarden
