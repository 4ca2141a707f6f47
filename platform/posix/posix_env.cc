// PosixEnv's settings store, instance marker, clock and language. The
// file-system calls are in posix_file_system.cc.

#include "platform/posix/posix_env.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "core/texts/language.h"
#include "platform/posix/descriptor_budget.h"
#include "platform/posix/locale_conf.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_holders.h"
#include "platform/posix/posix_paths.h"
#include "platform/posix/posix_storage.h"
#include "platform/posix/read_loop.h"
#include "platform/posix/replace_file.h"
#include "platform/posix/sys_error.h"
#include "platform/posix/write_loop.h"

namespace quilvarden {

const char kInstanceLockName[] = "TessmarkQuilvardenIsAlreadyRunning";

namespace {

constexpr char kOptionsName[] = "Options";
constexpr char kExtraOptionsName[] = "ExtraOptions";
constexpr char kAppFolderName[] = "quilvarden";

// The value of the environment variable `name` when it is set to an
// absolute path.
std::string AbsolutePathVariable(const char* name) {
  const char* value = getenv(name);
  if (value == nullptr || value[0] != '/') return std::string();
  return value;
}

std::string HomeFolder() {
  std::string home = AbsolutePathVariable("HOME");
  if (!home.empty()) return home;
  struct passwd entry;
  struct passwd* result = nullptr;
  char buffer[4096];
  if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &result) == 0 &&
      result != nullptr && result->pw_dir != nullptr &&
      result->pw_dir[0] == '/') {
    return result->pw_dir;
  }
  return std::string();
}

// Creates `folder` and its missing parents, each new one with mode 0700.
// True when `folder` is a folder afterwards.
bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  for (size_t end = 1; end <= folder.size(); ++end) {
    if (end != folder.size() && folder[end] != '/') continue;
    const std::string prefix = folder.substr(0, end);
    if (mkdir(prefix.c_str(), 0700) != 0) {
      const SysError error = LastSysError();
      if (error.code != EEXIST) return false;
    }
  }
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens `folder` when it can be trusted with the instance lock and the
// hand-off channel: a real folder (not a symlink) owned by this user with
// mode 0700 exactly, so that nobody else can enter it, plant entries in it
// or swap them. Nothing about it is changed. Returns a descriptor of the
// folder, or -1.
int OpenTrustedFolder(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return -1;
  const int fd =
      open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    LastSysError();
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 07777) != 0700) {
    close(fd);
    return -1;
  }
  return fd;
}

// Opens (creating it if need be) the lock file in the folder open by
// `folder_fd`, which it closes. Returns a descriptor of the regular lock
// file, or -1.
int OpenLockFileIn(int folder_fd) {
  if (folder_fd < 0) return -1;
  const int fd = openat(
      folder_fd, kInstanceLockName,
      O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
      0600);
  close(folder_fd);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

PosixEnvOptions PosixEnvOptions::FromProcessEnvironment() {
  PosixEnvOptions options;
  std::string config_home = AbsolutePathVariable("XDG_CONFIG_HOME");
  if (config_home.empty()) {
    const std::string home = HomeFolder();
    if (!home.empty()) config_home = home + "/.config";
  }
  if (!config_home.empty()) {
    options.config_folder = config_home + "/" + kAppFolderName;
  }
  options.runtime_folder = AbsolutePathVariable("XDG_RUNTIME_DIR");
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    if (value != nullptr && value[0] != '\0') {
      options.environment[name] = value;
    }
  }
  return options;
}

PosixEnv::PosixEnv(PosixEnvOptions options) : options_(std::move(options)) {
  // A write past the file-size limit (RLIMIT_FSIZE) must fail with EFBIG,
  // which the row then shows, instead of ending the process.
  signal(SIGXFSZ, SIG_IGN);
}

PosixEnv::~PosixEnv() {
  if (instance_lock_fd_ >= 0) close(instance_lock_fd_);
  if (private_folder_) {
    // No other instance knows this folder: it goes with this one.
    const std::string lock = instance_folder_ + "/" + kInstanceLockName;
    unlink(lock.c_str());
    rmdir(instance_folder_.c_str());
  }
}

std::string PosixEnv::OptionsPath() const {
  if (options_.config_folder.empty()) return std::string();
  return options_.config_folder + "/" + kOptionsName;
}

bool PosixEnv::ReadOptions(size_t capacity, std::vector<uint8_t>* value) {
  return ReadStored(kOptionsName, capacity, value);
}

bool PosixEnv::WriteOptions(const uint8_t* data, size_t size) {
  return WriteStored(kOptionsName, data, size);
}

bool PosixEnv::ReadExtraOptions(size_t capacity, std::vector<uint8_t>* value) {
  return ReadStored(kExtraOptionsName, capacity, value);
}

bool PosixEnv::WriteExtraOptions(const uint8_t* data, size_t size) {
  return WriteStored(kExtraOptionsName, data, size);
}

bool PosixEnv::ReadStored(const char* name, size_t capacity,
                          std::vector<uint8_t>* value) {
  value->clear();
  if (options_.config_folder.empty()) return false;
  std::string bytes;
  if (!ReadRegularFile(options_.config_folder + "/" + name, capacity, &bytes)) {
    return false;
  }
  value->assign(bytes.begin(), bytes.end());
  return true;
}

bool PosixEnv::WriteStored(const char* name, const uint8_t* data, size_t size) {
  if (options_.config_folder.empty() || !MakeFolders(options_.config_folder)) {
    return false;
  }
  const std::string path = options_.config_folder + "/" + name;
  std::string temp_name = options_.config_folder + "/." + name + "-XXXXXX";
  const int fd = mkostemp(&temp_name[0], O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteFully(fd, 0, data, size) == FsStatus::kOk;
  if (ok) {
    while (fsync(fd) != 0) {
      if (LastSysError().code == EINTR) continue;
      ok = false;
      break;
    }
  }
  if (close(fd) != 0) ok = false;
  // Replacing the old file is the point here: the rename swaps the whole
  // value in one step.
  if (ok && rename(temp_name.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(temp_name.c_str());
    return false;
  }
  return SyncFolder(options_.config_folder) == FsStatus::kOk;
}

std::string PosixEnvOptions::FallbackInstanceFolder() const {
  if (fallback_runtime_root.empty()) return std::string();
  return fallback_runtime_root + "/" + kAppFolderName + "-" +
         std::to_string(geteuid());
}

int PosixEnv::OpenInstanceLock() {
  // The runtime folder, then the shared per-user folder under the fallback
  // root (made here when missing), each only when it can be trusted.
  if (!options_.runtime_folder.empty()) {
    const int fd = OpenLockFileIn(OpenTrustedFolder(options_.runtime_folder));
    if (fd >= 0) {
      instance_folder_ = options_.runtime_folder;
      return fd;
    }
  }
  const std::string shared = options_.FallbackInstanceFolder();
  if (!shared.empty()) {
    if (mkdir(shared.c_str(), 0700) != 0) LastSysError();
    const int fd = OpenLockFileIn(OpenTrustedFolder(shared));
    if (fd >= 0) {
      instance_folder_ = shared;
      return fd;
    }
    // A folder of that name that we cannot trust was made by someone else
    // or left open: a folder of our own, which no other instance knows.
    std::string name = shared + "-XXXXXX";
    if (mkdtemp(&name[0]) != nullptr) {
      const int own = OpenLockFileIn(OpenTrustedFolder(name));
      if (own >= 0) {
        instance_folder_ = name;
        private_folder_ = true;
        return own;
      }
      rmdir(name.c_str());
    } else {
      LastSysError();
    }
  }
  return -1;
}

bool PosixEnv::CreateInstanceMarker() {
  if (marker_made_) return other_instance_;
  marker_made_ = true;
  const int fd = OpenInstanceLock();
  if (fd < 0) {
    // Nowhere to keep a marker: this instance goes on as the only one.
    instance_folder_.clear();
    return false;
  }
  // Only the first instance gets the exclusive lock; every instance then
  // holds a shared one, which keeps later exclusive attempts failing while
  // any instance lives.
  bool other = flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (other) LastSysError();
  // Another instance may hold the exclusive lock for the instant between its
  // test and its shared lock; waiting a bounded time keeps a stuck lock
  // holder from stopping start-up.
  bool shared = false;
  for (int attempt = 0; attempt < 2000 && !shared; ++attempt) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      shared = true;
    } else {
      LastSysError();
      struct timespec pause = {0, 1000000};
      nanosleep(&pause, nullptr);
    }
  }
  if (!shared) {
    // The exclusive lock is held for good by a process that is stuck or
    // hostile: count it as a running instance, whose channel may answer.
    close(fd);
    other_instance_ = true;
    return true;
  }
  instance_lock_fd_ = fd;
  other_instance_ = other;
  return other;
}

uint32_t PosixEnv::TickCount() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                      static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

WallTime PosixEnv::Now() {
  WallTime wall;
  struct timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
    LastSysError();
    return wall;
  }
  const time_t seconds = now.tv_sec;
  struct tm local;
  wall.known = true;
  wall.unix_seconds = static_cast<int64_t>(seconds);
  if (localtime_r(&seconds, &local) != nullptr) {
    wall.utc_offset_minutes = static_cast<int32_t>(local.tm_gmtoff / 60);
  }
  return wall;
}

std::string PosixEnv::HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) {
    LastSysError();
    return std::string();
  }
  return name;
}

std::string PosixEnv::UserName() {
  struct passwd entry;
  struct passwd* result = nullptr;
  char buffer[4096];
  if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &result) == 0 &&
      result != nullptr && result->pw_name != nullptr &&
      result->pw_name[0] != '\0') {
    return result->pw_name;
  }
  for (const char* variable : {"USER", "LOGNAME"}) {
    const char* value = getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return std::string();
}

FsStatus PosixEnv::ReplaceFileWith(const std::string& path,
                                   const std::string& bytes) {
  return ReplaceFileContent(path, bytes);
}

uint16_t PosixEnv::SystemDefaultLangId() {
  for (const std::string& file : options_.system_locale_files) {
    std::string text;
    if (!ReadRegularFile(file, kMaxLocaleFileSize, &text)) continue;
    const std::optional<std::string> lang = LangOfLocaleConf(text);
    if (lang) return LangIdFromLocaleName(*lang);
  }
  return LangIdFromLocaleName("");
}

uint16_t PosixEnv::UserDefaultLangId() {
  return LangIdFromLocaleName(UserLocaleName(options_.environment));
}

FsStatus PosixEnv::GetInfo(const std::string& path, FileInfo* info) {
  return PosixGetInfo(path, info);
}

FsStatus PosixEnv::ListFolder(const std::string& folder,
                              std::vector<FolderEntry>* entries) {
  if (!DescriptorsToSpare()) return FsStatus::kIoError;
  return PosixListFolder(folder, entries);
}

FsStatus PosixEnv::OpenTree(const std::string& folder,
                            std::unique_ptr<FolderTree>* tree) {
  if (!DescriptorsToSpare()) return FsStatus::kIoError;
  return PosixOpenTree(folder, tree);
}

FsStatus PosixEnv::GetInfoAt(const FileLocation& where, FileInfo* info) {
  return PosixGetInfoAt(where, info);
}

FsStatus PosixEnv::ClearReadOnly(const FileLocation& where) {
  return PosixClearReadOnly(where);
}

FsStatus PosixEnv::OpenForOverwrite(const FileLocation& where,
                                    std::unique_ptr<OverwriteFile>* file) {
  // The file stays untouched; its row tells that it could not be opened.
  if (!DescriptorsToSpare()) return FsStatus::kIoError;
  return PosixOpenForOverwrite(where, file);
}

uint8_t PosixEnv::StorageAt(const FileLocation& where) {
  return StorageOfListed(where);
}

bool PosixEnv::FindHolders(const FileLocation& where, HolderReport* report) {
  if (!DescriptorsToSpare()) return false;
  // Every process is asked about the identity itself, whatever name the
  // file has now.
  FindFileHolders(where.id, report);
  return true;
}

void PosixEnv::FindHoldersOfEach(const std::vector<FileLocation>& files,
                                 std::vector<HolderAnswer>* answers) {
  if (!DescriptorsToSpare()) {
    answers->assign(files.size(), HolderAnswer{});
    return;
  }
  std::vector<FileId> ids;
  ids.reserve(files.size());
  for (const FileLocation& where : files) ids.push_back(where.id);
  std::vector<HolderReport> reports;
  FindHoldersOfIds(ids, &reports);
  answers->clear();
  answers->reserve(reports.size());
  for (HolderReport& report : reports) {
    answers->push_back(HolderAnswer{true, std::move(report)});
  }
}

}  // namespace quilvarden
