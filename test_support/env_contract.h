// The two worlds the Env contract tests run in: the system's own Env on real
// files in a fresh temporary folder (PosixEnv, or WinEnv under Windows), and
// FakeEnv. Each case builds entries through a Backend, so the same case runs
// against both.

#ifndef QUILVARDEN_TEST_SUPPORT_ENV_CONTRACT_H_
#define QUILVARDEN_TEST_SUPPORT_ENV_CONTRACT_H_

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/env.h"
#include "test_support/fake_env.h"
#include "test_support/listed_location.h"

namespace quilvarden {
namespace {

// What a case needs of either world: building entries, looking at them
// afterwards, and running an Env call as an ordinary user.
class Backend {
 public:
  // What a world can show. Windows has no FIFOs or sockets; Wine shows a
  // symlink as its target, lets root write a read-only file, and has no
  // users of its own; an exclusive open there refuses every other reader
  // and writer; and Windows swaps no two entries in one step.
  enum class Feature {
    kSymlinks,        // Symlink() makes an entry that is never followed
    kSpecialFiles,    // Special() makes a FIFO
    kUsers,           // AsUser() runs with an ordinary user's rights
    kReadWhileOpen,   // Content() reads a file opened for overwriting
    kWriteWhileOpen,  // Append() writes to a file opened for overwriting
    kExchange,        // Exchange() swaps two entries in one step
    // An open entry's handle keeps naming it when a folder above it moves.
    // Wine lists, renames and deletes through the path an entry was opened
    // under; the Env refuses those calls once that path leads elsewhere.
    kHandlesFollowMoves,
    kAnyBytesInNames,  // a name may hold any byte but the separator and NUL
  };

  virtual ~Backend() = default;
  virtual bool Can(Feature feature) const = 0;
  virtual Env& env() = 0;
  // The folder every case works in.
  virtual std::string Base() const = 0;
  virtual void File(const std::string& path, const std::string& content) = 0;
  virtual void Folder(const std::string& path) = 0;
  virtual void Symlink(const std::string& path, const std::string& target) = 0;
  virtual void Special(const std::string& path) = 0;
  virtual void ReadOnly(const std::string& path) = 0;  // file or folder
  // Makes the entry hidden where a name does not already (POSIX: a name
  // that starts with '.').
  virtual void Hide(const std::string& path) = 0;
  virtual void Unreadable(const std::string& folder) = 0;
  virtual std::optional<std::string> Content(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // What another user could do between two calls: rename(2) an entry, swap
  // two with renameat2(RENAME_EXCHANGE), add a hard link, append to a file.
  virtual void Move(const std::string& from, const std::string& to) = 0;
  virtual void Exchange(const std::string& a, const std::string& b) = 0;
  // Removes the entry at `path` that is no folder (a symlink itself).
  virtual void Remove(const std::string& path) = 0;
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

}  // namespace
}  // namespace quilvarden

#ifdef _WIN32
#include "test_support/env_contract_win32.h"
#else
#include "test_support/env_contract_posix.h"
#endif

namespace quilvarden {
namespace {

class FakeBackend final : public Backend {
 public:
  FakeBackend() { fake_.AddFolder(Base()); }
  bool Can(Feature) const override { return true; }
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
  void Hide(const std::string&) override {}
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
  void Remove(const std::string& path) override { fake_.Remove(path); }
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
    if (std::string(GetParam()) == "fake") {
      backend_ = std::make_unique<FakeBackend>();
    } else {
      backend_ = std::make_unique<RealBackend>();
    }
    b_ = backend_.get();
    base_ = b_->Base();
  }

  bool Can(Backend::Feature feature) const { return b_->Can(feature); }

  // The entry `name` of the base folder; `name` may go on below with '/'.
  std::string P(const std::string& name) const {
    return base_ + JoinSeparator(b_->env().path_style()) + name;
  }

  // Checks the content of a file that is open for overwriting: the bytes
  // written, where the world lets another reader see them; that no one else
  // can read it, where the open is exclusive for readers too.
  void ExpectContentWhileOpen(const std::string& path,
                              const std::string& expected) {
    if (Can(Backend::Feature::kReadWhileOpen)) {
      EXPECT_EQ(b_->Content(path), expected) << path;
    } else {
      EXPECT_EQ(b_->Content(path), std::nullopt) << path << " read while open";
    }
  }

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

#endif  // QUILVARDEN_TEST_SUPPORT_ENV_CONTRACT_H_
