// The Env of a POSIX (Linux) system: real files, the settings file under the
// user's configuration folder, a lock file as the instance marker, the
// monotonic clock and the locale of the system and the user.

#ifndef QUILVARDEN_PLATFORM_POSIX_POSIX_ENV_H_
#define QUILVARDEN_PLATFORM_POSIX_POSIX_ENV_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/env.h"

namespace quilvarden {

// Where a PosixEnv keeps its state and where it looks for the locale. Tests
// point every field at a temporary folder.
struct PosixEnvOptions {
  // The folder that holds the settings file "Options". Created on the first
  // write, missing parents included, each new folder with mode 0700.
  std::string config_folder;

  // The folder that holds the instance lock file. A folder is used only when
  // it is a real folder (not a symlink) that this user owns with mode 0700.
  // When this one is empty or cannot be used: the per-user folder
  // FallbackInstanceFolder(), created with mode 0700 when missing. When that
  // one cannot be used either: a new private folder beside it, which no
  // other instance finds.
  std::string runtime_folder;
  std::string fallback_runtime_root = "/tmp";

  // "<fallback_runtime_root>/quilvarden-<uid>"; "" without a root.
  std::string FallbackInstanceFolder() const;

  // The files read, in this order, for the system's LANG setting; the first
  // one that sets LANG decides.
  std::vector<std::string> system_locale_files = {"/etc/default/locale",
                                                  "/etc/locale.conf"};

  // The user's locale variables (LC_ALL, LC_MESSAGES, LANG) as the process
  // environment holds them; a variable that is absent or empty is unset.
  std::map<std::string, std::string> environment;

  // The options of this process: $XDG_CONFIG_HOME/quilvarden (default
  // $HOME/.config/quilvarden), $XDG_RUNTIME_DIR, and the locale variables of
  // the environment. A relative XDG path is ignored, as the XDG rules say.
  static PosixEnvOptions FromProcessEnvironment();
};

class PosixEnv final : public Env {
 public:
  // Sets SIGXFSZ to be ignored, for the whole process: a write past the
  // file-size limit then fails as a write error.
  explicit PosixEnv(PosixEnvOptions options);
  ~PosixEnv() override;

  PosixEnv(const PosixEnv&) = delete;
  PosixEnv& operator=(const PosixEnv&) = delete;

  const PosixEnvOptions& options() const { return options_; }

  // The full name of the settings file.
  std::string OptionsPath() const;

  bool ReadOptions(size_t capacity, std::vector<uint8_t>* value) override;
  bool WriteOptions(const uint8_t* data, size_t size) override;
  // The file "ExtraOptions" beside "Options", read and written the same way.
  bool ReadExtraOptions(size_t capacity, std::vector<uint8_t>* value) override;
  bool WriteExtraOptions(const uint8_t* data, size_t size) override;

  // The lock file lives as long as this object: destroying it ends the mark
  // of this process (and removes a private folder made for it). A folder
  // that cannot be trusted never makes another instance count as running:
  // the mark then goes to a private folder, or, when none can be made,
  // nowhere, and this instance counts as the only one.
  bool CreateInstanceMarker() override;
  std::string InstanceFolder() const override { return instance_folder_; }

  uint32_t TickCount() override;
  // The real-time clock, and the local offset that localtime_r gives.
  WallTime Now() override;
  // gethostname, and the name getpwuid_r gives the effective user (else
  // $USER, $LOGNAME).
  std::string HostName() override;
  std::string UserName() override;
  // As replace_file.h says.
  FsStatus ReplaceFileWith(const std::string& path,
                           const std::string& bytes) override;
  uint16_t SystemDefaultLangId() override;
  uint16_t UserDefaultLangId() override;

  // Paths are '/'-separated, rooted at "/".
  PathStyle path_style() const override { return PathStyle::kPosix; }

  // The file system as posix_file_system.h describes it.
  FsStatus GetInfo(const std::string& path, FileInfo* info) override;
  FsStatus ListFolder(const std::string& folder,
                      std::vector<FolderEntry>* entries) override;
  FsStatus OpenTree(const std::string& folder,
                    std::unique_ptr<FolderTree>* tree) override;
  FsStatus GetInfoAt(const FileLocation& where, FileInfo* info) override;
  FsStatus ClearReadOnly(const FileLocation& where) override;
  // Busy means: a write lease is refused because another descriptor has the
  // file open (the lease is released at once), another process holds a
  // flock or a POSIX lock on it, or it is a running program. Where the
  // kernel gives no lease (a file of another owner, a file system without
  // leases), a process seen holding the file (its /proc descriptors,
  // /proc/locks) makes it busy; when none is seen, the file's hold_check()
  // is kProcessesLooked if every process could be looked into and
  // kUnknown otherwise. With a lease it is kSystem. An opened file keeps an
  // exclusive flock until it is closed.
  FsStatus OpenForOverwrite(const FileLocation& where,
                            std::unique_ptr<OverwriteFile>* file) override;

  // From the file system's kind (statfs) and, for flash, the rotational
  // flag of the block device under it (posix_storage.h).
  uint8_t StorageAt(const FileLocation& where) override;
  // From /proc/<pid>/fd and /proc/locks (posix_holders.h); the batch form
  // goes through /proc once for all its files.
  bool FindHolders(const FileLocation& where, HolderReport* report) override;
  void FindHoldersOfEach(const std::vector<FileLocation>& files,
                         std::vector<HolderAnswer>* answers) override;

 private:
  // The settings file `name` of the configuration folder.
  bool ReadStored(const char* name, size_t capacity,
                  std::vector<uint8_t>* value);
  bool WriteStored(const char* name, const uint8_t* data, size_t size);

  // The lock file in the first folder that can be trusted with it, which
  // becomes instance_folder_; -1 when there is none.
  int OpenInstanceLock();

  PosixEnvOptions options_;
  bool marker_made_ = false;
  int instance_lock_fd_ = -1;
  bool other_instance_ = false;
  std::string instance_folder_;
  bool private_folder_ = false;  // made by this object with mkdtemp
};

// The name of the instance lock file.
extern const char kInstanceLockName[];

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_POSIX_ENV_H_
