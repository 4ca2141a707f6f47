// The POSIX world of the Env contract tests: PosixEnv on real files in a
// fresh temporary folder, with an unprivileged child for the cases of an
// ordinary user. Included by env_contract.h only.

#ifndef QUILVARDEN_TEST_SUPPORT_ENV_CONTRACT_POSIX_H_
#define QUILVARDEN_TEST_SUPPORT_ENV_CONTRACT_POSIX_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/posix_env.h"
#include "test_support/real_files.h"

namespace quilvarden {
namespace {

class PosixBackend final : public Backend {
 public:
  PosixBackend() : env_(PosixEnvOptions()) {
    base_ = temp_.Sub("t");
    mkdir(base_.c_str(), 0755);
    Own(base_);
  }
  // A file opened for overwriting holds a write lease: a reader's open that
  // does not wait (as the reads here) is refused until the file lets go of
  // the lease at its next chunk.
  bool Can(Feature feature) const override {
    return feature != Feature::kReadWhileOpen;
  }
  ~PosixBackend() override {
    // Mounts go before the folder is removed, so nothing below one is.
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
      umount2(it->c_str(), MNT_DETACH);
    }
  }
  Env& env() override { return env_; }
  std::string Base() const override { return base_; }
  void File(const std::string& path, const std::string& content) override {
    ASSERT_TRUE(WriteTextFile(path, content));
    Own(path);
  }
  void Folder(const std::string& path) override {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    Own(path);
  }
  void Symlink(const std::string& path, const std::string& target) override {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    Own(path);
  }
  void Special(const std::string& path) override {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    Own(path);
  }
  void ReadOnly(const std::string& path) override {
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    ASSERT_EQ(chmod(path.c_str(), st.st_mode & 0555), 0);
  }
  void Hide(const std::string&) override {}
  void Unreadable(const std::string& folder) override {
    ASSERT_EQ(chmod(folder.c_str(), 0), 0);
  }
  std::optional<std::string> Content(const std::string& path) override {
    return ReadTextFile(path);
  }
  bool Exists(const std::string& path) override {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }
  void Move(const std::string& from, const std::string& to) override {
    ASSERT_EQ(rename(from.c_str(), to.c_str()), 0) << from;
  }
  void Exchange(const std::string& a, const std::string& b) override {
    constexpr unsigned kRenameExchange = 1 << 1;
    ASSERT_EQ(syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(),
                      kRenameExchange),
              0)
        << a;
  }
  void Remove(const std::string& path) override {
    ASSERT_EQ(unlink(path.c_str()), 0) << path;
  }
  void HardLink(const std::string& path, const std::string& existing) override {
    ASSERT_EQ(link(existing.c_str(), path.c_str()), 0) << path;
  }
  void Append(const std::string& path, const std::string& bytes) override {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  bool BindMount(const std::string& source, const std::string& path) override {
    if (mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return false;
    }
    mounts_.push_back(path);
    return true;
  }
  void WriteOnly(const std::string& folder) override {
    ASSERT_EQ(chmod(folder.c_str(), 0300), 0);
  }
  FsStatus AsUser(const std::function<FsStatus(Env&)>& call) override {
    const int result = RunUnprivileged([&] {
      PosixEnv env{PosixEnvOptions()};
      return static_cast<int>(call(env));
    });
    EXPECT_GE(result, 0) << "the unprivileged child did not run";
    return static_cast<FsStatus>(result);
  }

 private:
  // As root, hands the entry to the user the unprivileged child runs as.
  static void Own(const std::string& path) {
    if (geteuid() == 0) lchown(path.c_str(), 65534, 65534);
  }

  TempFolder temp_;
  std::string base_;
  PosixEnv env_;
  std::vector<std::string> mounts_;
};

using RealBackend = PosixBackend;
constexpr char kRealBackendName[] = "posix";
constexpr PathStyle kRealPathStyle = PathStyle::kPosix;

}  // namespace
}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_ENV_CONTRACT_POSIX_H_
