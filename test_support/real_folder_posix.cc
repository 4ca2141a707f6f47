/*
 * Backs the shared test folder with POSIX calls. The constructor builds a temporary folder whose
 * subfolder "t" is what tests see, while the PosixEnv gets settings and runtime paths beside it,
 * so those never show up in a test's listing. Writing makes missing parents first, listing and
 * read-only queries go through the Env so that a test sees its answer, and the other operations
 * reach the system directly. A child process plays the other program that holds a file.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/posix/posix_env.h"
#include "test_support/real_files.h"
#include "test_support/real_folder.h"

namespace quilvarden {

struct RealFolder::Own {
  TempFolder temp;
};

RealFolder::RealFolder() : own_(std::make_unique<Own>()) {
  PosixEnvOptions options;
  // On failure path_ stays empty, yet env_ is still made, so env() has an object to return.
  if (!own_->temp.path().empty()) {
    options.config_folder = own_->temp.Sub(".config");
    options.runtime_folder = own_->temp.Sub(".run");
    const std::string path = own_->temp.Sub("t");
    if (mkdir(path.c_str(), 0755) == 0) path_ = path;
  }
  env_ = std::make_unique<PosixEnv>(options);
}

// Defined here because Own is complete only here. Members die in reverse order of declaration:
// env_ goes before own_, whose TempFolder then removes the tree.
RealFolder::~RealFolder() = default;

std::string RealFolder::At(const std::string& relative) const {
  return relative.empty() ? path_ : path_ + "/" + relative;
}

bool RealFolder::MakeFolders(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symlink to a folder answers false.
  if (lstat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  // Starting one before the last character skips a trailing slash: "/a/b/" finds the slash at
  // index 2 and recurses on "/a".
  const size_t slash = path.find_last_of('/', path.size() - 2);
  if (slash != std::string::npos && slash > 0 &&
      !MakeFolders(path.substr(0, slash))) {
    return false;
  }
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool RealFolder::WriteFile(const std::string& path,
                           const std::string& content) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 &&
      !MakeFolders(path.substr(0, slash))) {
    return false;
  }
  return WriteTextFile(path, content);
}

bool RealFolder::MakeSparse(const std::string& path, uint64_t size,
                            const std::string& tail) {
  if (!WriteFile(path, "")) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Extending the empty file leaves a hole that reads as zeros. The tail must fit in `size`: with
  // size 1000 and 3 tail bytes, it is written at 997.
  const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
                  ::pwrite(fd, tail.data(), tail.size(),
                           static_cast<off_t>(size - tail.size())) ==
                      static_cast<ssize_t>(tail.size());
  return ::close(fd) == 0 && ok;
}

std::optional<std::string> RealFolder::ReadFile(const std::string& path) {
  return ReadTextFile(path);
}

std::string RealFolder::ReadAt(const std::string& path, uint64_t offset,
                               size_t count) {
  std::string bytes(count, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n =
      ::pread(fd, bytes.data(), count, static_cast<off_t>(offset));
  ::close(fd);
  bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return bytes;
}

bool RealFolder::Exists(const std::string& path) {
  // The qualifier is needed: a plain Exists would name this member and recurse.
  return quilvarden::Exists(path);
}

bool RealFolder::IsEmptyFolder(const std::string& path) {
  std::vector<FolderEntry> entries;
  return env_->ListFolder(path, &entries) == FsStatus::kOk && entries.empty();
}

bool RealFolder::RemoveFile(const std::string& path) {
  return quilvarden::RemoveFile(path);
}

bool RealFolder::Move(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

bool RealFolder::SetReadOnly(const std::string& path, bool read_only) {
  return SetMode(path, read_only ? 0444 : 0644);
}

std::optional<bool> RealFolder::IsReadOnly(const std::string& path) {
  FileInfo info;
  if (env_->GetInfo(path, &info) != FsStatus::kOk) return std::nullopt;
  return (info.attributes & kAttrReadOnly) != 0;
}

bool RealFolder::Hide(const std::string&) { return true; }

// FileHolder's constructor returns once the child has the file, so holding() is settled as soon as
// this is built.
struct OtherHolder::Own {
  Own(const std::string& path, HoldKind kind) : holder(path, kind) {}
  FileHolder holder;
};

OtherHolder::OtherHolder(const std::string& path, Kind kind)
    : own_(std::make_unique<Own>(path, kind == Kind::kLock
                                           ? HoldKind::kFlock
                                           : HoldKind::kOpenForReading)) {}

OtherHolder::~OtherHolder() = default;

bool OtherHolder::holding() const { return own_->holder.holding(); }

}  // namespace quilvarden
