// The two worlds the Env contract tests run in: PosixEnv on real files in a
// fresh temporary folder, and FakeEnv. Each case builds entries through a
// Backend, so the same case runs against both.

#ifndef QUILVARDEN_TESTING_ENV_CONTRACT_H_
#define QUILVARDEN_TESTING_ENV_CONTRACT_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/env.h"
#include "platform/posix_env.h"
#include "testing/fake_env.h"
#include "testing/listed_location.h"
#include "testing/real_files.h"

namespace quilvarden {
namespace {

// What a case needs of either world: building entries, looking at them
// afterwards, and running an Env call as an ordinary user.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual Env& env() = 0;
  // The folder every case works in.
  virtual std::string Base() const = 0;
  virtual void File(const std::string& path, const std::string& content) = 0;
  virtual void Folder(const std::string& path) = 0;
  virtual void Symlink(const std::string& path, const std::string& target) = 0;
  virtual void Special(const std::string& path) = 0;
  virtual void ReadOnly(const std::string& path) = 0;  // file or folder
  virtual void Unreadable(const std::string& folder) = 0;
  virtual std::optional<std::string> Content(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // What another user could do between two calls: rename(2) an entry, swap
  // two with renameat2(RENAME_EXCHANGE), add a hard link, append to a file.
  virtual void Move(const std::string& from, const std::string& to) = 0;
  virtual void Exchange(const std::string& a, const std::string& b) = 0;
  virtual void HardLink(const std::string& path,
                        const std::string& existing) = 0;
  virtual void Append(const std::string& path, const std::string& bytes) = 0;
  // Mounts a folder over the folder `path` (a bind mount of `source`, so the
  // same device). False when this process may not mount.
  virtual bool BindMount(const std::string& source,
                         const std::string& path) = 0;
  // A folder the ordinary user may write and search but not read (0300).
  virtual void WriteOnly(const std::string& folder) = 0;
  // Runs `call` with the rights of an ordinary user who owns the entries.
  virtual FsStatus AsUser(const std::function<FsStatus(Env&)>& call) = 0;
};

class PosixBackend final : public Backend {
 public:
  PosixBackend() : env_(PosixEnvOptions()) {
    base_ = temp_.Sub("t");
    mkdir(base_.c_str(), 0755);
    Own(base_);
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

class FakeBackend final : public Backend {
 public:
  FakeBackend() { fake_.AddFolder(Base()); }
  Env& env() override { return fake_; }
  std::string Base() const override { return "/home/u/t"; }
  void File(const std::string& path, const std::string& content) override {
    fake_.AddFile(path, content);
  }
  void Folder(const std::string& path) override { fake_.AddFolder(path); }
  void Symlink(const std::string& path, const std::string& target) override {
    fake_.AddSymlink(path, target);
  }
  void Special(const std::string& path) override { fake_.AddSpecial(path); }
  void ReadOnly(const std::string& path) override {
    fake_.SetReadOnly(path, true);
  }
  void Unreadable(const std::string& folder) override {
    fake_.FailOp(FakeOp::kListFolder, folder, FsStatus::kAccessDenied);
  }
  std::optional<std::string> Content(const std::string& path) override {
    return fake_.Content(path);
  }
  bool Exists(const std::string& path) override { return fake_.Exists(path); }
  void Move(const std::string& from, const std::string& to) override {
    fake_.Move(from, to);
  }
  void Exchange(const std::string& a, const std::string& b) override {
    fake_.Exchange(a, b);
  }
  void HardLink(const std::string& path, const std::string& existing) override {
    fake_.AddHardLink(path, existing);
  }
  void Append(const std::string& path, const std::string& bytes) override {
    fake_.Append(path, bytes);
  }
  bool BindMount(const std::string& source, const std::string& path) override {
    (void)source;
    fake_.AddMount(path);
    return true;
  }
  void WriteOnly(const std::string& folder) override {
    // Not readable: no listing, and no descriptor that could sync it.
    fake_.FailOp(FakeOp::kListFolder, folder, FsStatus::kAccessDenied);
    fake_.FailOp(FakeOp::kFolderSync, folder, FsStatus::kIoError);
  }
  FakeEnv& fake() { return fake_; }
  FsStatus AsUser(const std::function<FsStatus(Env&)>& call) override {
    return call(fake_);
  }

 private:
  FakeEnv fake_;
};

inline std::string Bytes(const FileInfo& info) {
  return std::to_string(static_cast<int>(info.kind)) + "/" +
         std::to_string(info.attributes) + "/" + std::to_string(info.size);
}

class EnvContract : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "posix") {
      backend_ = std::make_unique<PosixBackend>();
    } else {
      backend_ = std::make_unique<FakeBackend>();
    }
    b_ = backend_.get();
    base_ = b_->Base();
  }

  std::string P(const std::string& name) const { return base_ + "/" + name; }

  FsStatus Info(const std::string& path, FileInfo* info) {
    return b_->env().GetInfo(path, info);
  }
  FileId Id(const std::string& path) {
    FileInfo info;
    EXPECT_EQ(Info(path, &info), FsStatus::kOk) << path;
    return info.id;
  }
  // The file at `path` as a drop of it lists it.
  FileLocation L(const std::string& path) { return ListedAt(b_->env(), path); }
  FsStatus Open(const std::string& path, std::unique_ptr<OverwriteFile>* file) {
    return b_->env().OpenForOverwrite(L(path), file);
  }
  // Opens the listed file at `path` and renames it to `new_name` in its
  // folder, or removes it; the open's failure when it cannot be opened.
  static FsStatus RenameAt(Env& env, const std::string& path,
                           const std::string& new_name) {
    std::unique_ptr<OverwriteFile> file;
    const FsStatus opened = OpenListed(env, path, &file);
    if (opened != FsStatus::kOk) return opened;
    file->Close();
    return file->RenameNoReplace(new_name);
  }
  static FsStatus RemoveAt(Env& env, const std::string& path) {
    std::unique_ptr<OverwriteFile> file;
    const FsStatus opened = OpenListed(env, path, &file);
    if (opened != FsStatus::kOk) return opened;
    file->Close();
    return file->Remove();
  }

  std::unique_ptr<Backend> backend_;
  Backend* b_ = nullptr;
  std::string base_;
};

}  // namespace
}  // namespace quilvarden

#endif  // QUILVARDEN_TESTING_ENV_CONTRACT_H_
