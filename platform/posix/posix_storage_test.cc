// The storage a real file lives on, who holds a real file, and reading a
// real file back from its device. Loop-mounted images stand in for the file
// systems this machine has no disk of; they are skipped, saying why, where
// this process may not mount.

#include "platform/posix/posix_storage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/kill_job.h"
#include "platform/posix/posix_env.h"
#include "platform/posix/posix_holders.h"
#include "test_support/env_printers.h"
#include "test_support/listed_location.h"
#include "test_support/real_files.h"

namespace quilvarden {
namespace {

TEST(StorageOfFileSystemTest, KindsFromTheMagicAndTheMountType) {
  struct {
    uint64_t magic;
    const char* type;
    uint8_t storage;
  } const kCases[] = {
      {0x9123683E, "btrfs", kStorageCopyOnWrite},
      {0x2FC12FC1, "zfs", kStorageCopyOnWrite},
      {0xCA451A4E, "bcachefs", kStorageCopyOnWrite},
      {0x794C7630, "overlay", kStorageCopyOnWrite},
      {0x6969, "nfs4", kStorageNetwork},
      {0xFF534D42, "cifs", kStorageNetwork},
      {0xFE534D42, "smb3", kStorageNetwork},
      {0x01021994, "tmpfs", kStorageMemory},
      {0x858458F6, "ramfs", kStorageMemory},
      {0x65735546, "fuse.sshfs", kStorageNetwork},
      {0x65735546, "fuse.rclone", kStorageNetwork},
      {0x65735546, "fuse.bindfs", 0},  // a local FUSE file system
      {0xEF53, "ext4", 0},
      {0x58465342, "xfs", 0},
      // The magic decides when the mount type is not known.
      {0x9123683E, "", kStorageCopyOnWrite},
      {0xEF53, "", 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(StorageOfFileSystem(c.magic, c.type), c.storage) << c.type;
  }
}

TEST(FindMountTest, TheLineOfTheDeviceGivesTypeAndSource) {
  const std::string mountinfo =
      "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
      "31 28 8:3 / /home rw shared:1 - ext4 /dev/sda3 rw\n"
      "40 28 0:45 /@home /srv\\040data rw shared:9 master:2 - btrfs "
      "/dev/mapper/disk\\040one rw,ssd\n"
      "broken line\n";
  std::string type, source;
  ASSERT_TRUE(FindMount(mountinfo, -1, makedev(0, 45), &type, &source));
  EXPECT_EQ(type, "btrfs");
  EXPECT_EQ(source, "/dev/mapper/disk one");
  ASSERT_TRUE(FindMount(mountinfo, -1, makedev(8, 3), &type, &source));
  EXPECT_EQ(type, "ext4");
  EXPECT_EQ(source, "/dev/sda3");
  EXPECT_FALSE(FindMount(mountinfo, -1, makedev(8, 4), &type, &source));
  // By mount id, whatever the device.
  ASSERT_TRUE(FindMount(mountinfo, 40, makedev(0, 99), &type, &source));
  EXPECT_EQ(type, "btrfs");
  EXPECT_FALSE(FindMount(mountinfo, 41, makedev(8, 3), &type, &source));
}

TEST(IsNonRotationalTest, ADiskOrThePartitionOfOneTellsItsKind) {
  TempFolder sys;
  // /sys/dev/block/M:m links to the device's folder; a partition's folder
  // sits inside its disk's, whose queue it shares.
  ASSERT_EQ(mkdir(sys.Sub("dev").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(sys.Sub("dev/block").c_str(), 0755), 0);
  for (const char* folder :
       {"devices", "devices/ssd", "devices/ssd/queue", "devices/ssd/ssd1",
        "devices/hdd", "devices/hdd/queue"}) {
    ASSERT_EQ(mkdir(sys.Sub(folder).c_str(), 0755), 0) << folder;
  }
  ASSERT_TRUE(WriteTextFile(sys.Sub("devices/ssd/queue/rotational"), "0\n"));
  ASSERT_TRUE(WriteTextFile(sys.Sub("devices/hdd/queue/rotational"), "1\n"));
  ASSERT_EQ(symlink("../../devices/ssd", sys.Sub("dev/block/8:0").c_str()), 0);
  ASSERT_EQ(symlink("../../devices/ssd/ssd1", sys.Sub("dev/block/8:1").c_str()),
            0);
  ASSERT_EQ(symlink("../../devices/hdd", sys.Sub("dev/block/8:16").c_str()), 0);
  EXPECT_TRUE(IsNonRotational(makedev(8, 0), sys.path()));
  EXPECT_TRUE(IsNonRotational(makedev(8, 1), sys.path()));
  EXPECT_FALSE(IsNonRotational(makedev(8, 16), sys.path()));
  EXPECT_FALSE(IsNonRotational(makedev(9, 9), sys.path()));  // not there
}

// A file system of `type` mounted on a fresh folder for the test's life:
// tmpfs directly, others from a loop-mounted image made by mkfs.<type>.
class Mounted {
 public:
  explicit Mounted(const std::string& type) {
    const std::string point = temp_.Sub("mnt");
    mkdir(point.c_str(), 0755);
    if (type == "tmpfs") {
      ok_ = mount("qv", point.c_str(), "tmpfs", 0, "size=64m") == 0;
      if (!ok_) {
        // Without the right to mount: the system's own tmpfs, where there
        // is one.
        struct statfs fs;
        char shm[] = "/dev/shm/qv-storage-XXXXXX";
        if (statfs("/dev/shm", &fs) == 0 &&
            static_cast<uint32_t>(fs.f_type) == 0x01021994 &&
            mkdtemp(shm) != nullptr) {
          shared_ = shm;
          point_ = shared_;
          return;
        }
      }
    } else {
      const std::string image = temp_.Sub("image");
      const std::string command = "truncate -s 128M '" + image + "' && mkfs." +
                                  type + " -q '" + image +
                                  "' >/dev/null 2>&1 && mount -o loop '" +
                                  image + "' '" + point + "' 2>/dev/null";
      ok_ = std::system(command.c_str()) == 0;
    }
    if (ok_) point_ = point;
  }
  ~Mounted() {
    if (ok_) umount2(point_.c_str(), MNT_DETACH);
    if (!shared_.empty()) RemoveTree(shared_);
  }
  bool ok() const { return ok_ || !shared_.empty(); }
  std::string Sub(const std::string& name) const { return point_ + "/" + name; }

 private:
  TempFolder temp_;
  std::string point_;
  bool ok_ = false;     // mounted by this object
  std::string shared_;  // a folder of the system's tmpfs instead
};

#define SKIP_UNLESS_MOUNTED(m, type)                                        \
  if (!(m).ok())                                                            \
  GTEST_SKIP() << "cannot mount " type " here (needs root, mount and mkfs." \
               << type << "): this file system is not checked"

TEST(PosixStorageTest, ATmpfsFileIsInMemory) {
  Mounted tmpfs("tmpfs");
  SKIP_UNLESS_MOUNTED(tmpfs, "tmpfs");
  const std::string path = tmpfs.Sub("f");
  ASSERT_TRUE(WriteTextFile(path, "x"));
  PosixEnv env{PosixEnvOptions()};
  EXPECT_EQ(env.StorageAt(ListedAt(env, path)), kStorageMemory);
  // Another file at the listed place says nothing.
  FileLocation other = ListedAt(env, path);
  other.id.inode += 1000;
  EXPECT_EQ(env.StorageAt(other), 0);
}

TEST(PosixStorageTest, Ext4IsOrdinaryAndBtrfsIsCopyOnWrite) {
  struct {
    const char* type;
    uint8_t kinds;  // besides flash, which the loop device decides
  } const kCases[] = {{"ext4", 0}, {"btrfs", kStorageCopyOnWrite}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    Mounted fs(c.type);
    if (!fs.ok()) {
      std::printf(
          "[  SKIPPED ] cannot mount %s here (needs root, a loop "
          "device and mkfs.%s)\n",
          c.type, c.type);
      continue;
    }
    const std::string path = fs.Sub("f");
    ASSERT_TRUE(WriteTextFile(path, "x"));
    PosixEnv env{PosixEnvOptions()};
    const uint8_t storage = env.StorageAt(ListedAt(env, path));
    EXPECT_EQ(storage & ~kStorageFlash, c.kinds);
    // Flash as the loop device under the file system says, found through
    // the mount's source where the file system numbers its files apart.
    std::string type, source;
    std::ifstream in("/proc/self/mountinfo");
    const std::string mountinfo((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const bool found = FindMount(mountinfo, MountIdOf(fd), 0, &type, &source);
    close(fd);
    ASSERT_TRUE(found);
    EXPECT_EQ(type, c.type);
    struct stat device;
    ASSERT_EQ(stat(source.c_str(), &device), 0);
    EXPECT_EQ((storage & kStorageFlash) != 0, IsNonRotational(device.st_rdev));
  }
}

std::string OwnName() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

TEST(PosixHoldersTest, AChildHoldingTheFileIsNamedWithItsPid) {
  TempFolder temp;
  const std::string path = temp.Sub("held");
  ASSERT_TRUE(WriteTextFile(path, "content"));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The location's identity is what is asked about.
  const FileLocation where{temp.path() + "/", "held",
                           FileId{static_cast<uint64_t>(st.st_dev),
                                  static_cast<uint64_t>(st.st_ino)}};
  for (HoldKind kind :
       {HoldKind::kOpenForReading, HoldKind::kFlock, HoldKind::kPosixLock}) {
    SCOPED_TRACE(static_cast<int>(kind));
    FileHolder holder(path, kind);
    ASSERT_TRUE(holder.holding());
    PosixEnv env{PosixEnvOptions()};
    HolderReport report;
    ASSERT_TRUE(env.FindHolders(where, &report));
    ASSERT_EQ(report.holders.size(), 1u);
    EXPECT_EQ(report.holders[0].pid, static_cast<uint64_t>(holder.pid()));
    // A forked child keeps its parent's name.
    EXPECT_EQ(report.holders[0].name, OwnName());
    holder.Release();
    ASSERT_TRUE(env.FindHolders(where, &report));
    EXPECT_TRUE(report.holders.empty());
  }
}

// A process may give itself any name of up to 15 bytes, a newline and an
// escape sequence included: the name is reported whole. One look answers
// every file asked about, each for itself.
TEST(PosixHoldersTest, ANameIsReadWholeAndOneLookAnswersEachFile) {
  TempFolder temp;
  const std::string kName = "ed\nit\x1b[0m";
  std::vector<FileId> ids;
  for (const char* name : {"a", "b", "c"}) {
    ASSERT_TRUE(WriteTextFile(temp.Sub(name), name));
    struct stat st;
    ASSERT_EQ(stat(temp.Sub(name).c_str(), &st), 0);
    ids.push_back(
        {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
  }
  ids.push_back(ids[0]);
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    CloseOtherDescriptors({ready[1], release[0]});
    const bool held = prctl(PR_SET_NAME, kName.c_str()) == 0 &&
                      open(temp.Sub("a").c_str(), O_RDONLY) >= 0 &&
                      open(temp.Sub("c").c_str(), O_RDONLY) >= 0;
    char byte = held ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char answer = 'n';
  const bool holding = read(ready[0], &answer, 1) == 1 && answer == 'y';
  close(ready[0]);
  std::vector<HolderReport> reports;
  if (holding) FindHoldersOfIds(ids, &reports);
  close(release[1]);
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(holding);
  ASSERT_EQ(reports.size(), 4u);
  const std::vector<HoldingProcess> child = {
      {static_cast<uint64_t>(pid), kName}};
  EXPECT_EQ(reports[0].holders, child);
  EXPECT_TRUE(reports[1].holders.empty());
  EXPECT_EQ(reports[2].holders, child);
  EXPECT_EQ(reports[3].holders, child);
}

TEST(PosixHoldersTest, ALockOfAProcessWithoutVisibleDescriptorsCounts) {
  // A /proc of one process whose descriptors are gone and one lock line.
  TempFolder proc;
  ASSERT_EQ(mkdir(proc.Sub("4242").c_str(), 0755), 0);
  ASSERT_TRUE(WriteTextFile(proc.Sub("4242/comm"), "lockd-ish\n"));
  ASSERT_TRUE(WriteTextFile(proc.Sub("locks"),
                            "1: FLOCK  ADVISORY  WRITE 4242 08:03:777 0 EOF\n"
                            "2: OFDLCK ADVISORY  READ  -1 08:03:777 0 EOF\n"
                            "3: POSIX  ADVISORY  WRITE 99 08:03:778 0 EOF\n"));
  HolderReport report;
  FindFileHolders(FileId{makedev(8, 3), 777}, &report, proc.path());
  ASSERT_EQ(report.holders.size(), 1u);
  EXPECT_EQ(report.holders[0].pid, 4242u);
  EXPECT_EQ(report.holders[0].name, "lockd-ish");
}

// Writes `size` bytes of a pattern through the overwrite path, syncs, and
// reads the file back in pieces that straddle every alignment.
// `expect_direct`: whether reads must bypass the cache (unset: either).
void CheckReadBack(const std::string& path, std::optional<bool> expect_direct) {
  const size_t kSize = 3 * 4096 * 7 + 1234;
  ASSERT_TRUE(WriteTextFile(path, std::string(kSize, 'o')));
  PosixEnv env{PosixEnvOptions()};
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(OpenListed(env, path, &file), FsStatus::kOk);
  std::string pattern(kSize, '\0');
  for (size_t i = 0; i < kSize; ++i) pattern[i] = static_cast<char>(i * 7 + 3);
  ASSERT_EQ(
      file->WriteAt(0, reinterpret_cast<const uint8_t*>(pattern.data()), kSize),
      FsStatus::kOk);
  ASSERT_EQ(file->Sync(), FsStatus::kOk);
  ASSERT_EQ(file->BeginReadBack(), FsStatus::kOk);
  struct {
    uint64_t offset;
    size_t count;
  } const kPieces[] = {{0, kSize},    {0, 4096},        {1, 10},
                       {4095, 4098},  {8192, 3 * 4096}, {kSize - 1234, 1234},
                       {kSize - 1, 1}};
  std::unique_ptr<uint8_t[]> raw(new uint8_t[kSize + 8192]);
  // An aligned buffer, and one that is not.
  uint8_t* aligned =
      raw.get() + (4096 - reinterpret_cast<uintptr_t>(raw.get()) % 4096) % 4096;
  for (uint8_t* buffer : {aligned, aligned + 3}) {
    for (const auto& p : kPieces) {
      SCOPED_TRACE(p.offset);
      ASSERT_EQ(file->ReadBackAt(p.offset, buffer, p.count), FsStatus::kOk);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), p.count),
                pattern.substr(p.offset, p.count));
    }
  }
  // Past the end is a failure, never a short success.
  EXPECT_EQ(file->ReadBackAt(kSize - 10, aligned, 11), FsStatus::kIoError);
  EXPECT_EQ(file->ReadBackAt(kSize, aligned, 1), FsStatus::kIoError);
  EXPECT_EQ(file->Close(), FsStatus::kOk);

  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::unique_ptr<ReadBackFile> reader;
  ASSERT_EQ(ReadBackFile::Open(fd,
                               FileId{static_cast<uint64_t>(st.st_dev),
                                      static_cast<uint64_t>(st.st_ino)},
                               &reader),
            FsStatus::kOk);
  if (expect_direct) {
    EXPECT_EQ(reader->direct(), *expect_direct);
  }
  // Another file's identity is refused.
  EXPECT_EQ(ReadBackFile::Open(fd, FileId{1, 1}, &reader), FsStatus::kNotFound);
  close(fd);
}

TEST(PosixReadBackTest, BytesComeBackWhateverTheAlignment) {
  Mounted tmpfs("tmpfs");
  SKIP_UNLESS_MOUNTED(tmpfs, "tmpfs");
  // tmpfs takes O_DIRECT only on recent kernels.
  CheckReadBack(tmpfs.Sub("f"), std::nullopt);
  Mounted ext4("ext4");
  SKIP_UNLESS_MOUNTED(ext4, "ext4");
  CheckReadBack(ext4.Sub("f"), true);
}

TEST(PosixReadBackTest, AVerifiedKillOfARealFileDeletesIt) {
  TempFolder temp;
  const std::string path = temp.Sub("victim");
  ASSERT_TRUE(WriteTextFile(path, std::string(300000, 'v')));
  PosixEnv env{PosixEnvOptions()};
  FillPool fill(env);
  fill.BuildFillPool();
  KillJob job;
  job.row.path = path;
  job.row.origin = OriginOf(env, path);
  job.passes = 2;
  job.message = "killed";
  job.delete_files = true;
  job.verify = true;
  const KillJobOutcome outcome = RunKillJob(env, fill, job, {});
  EXPECT_EQ(outcome.status, RowStatus::kFilled);
  EXPECT_TRUE(outcome.deleted);
  EXPECT_FALSE(ReadTextFile(path).has_value());
}

}  // namespace
}  // namespace quilvarden
