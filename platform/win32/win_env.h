// The Env of 32-bit Windows: the settings record in the registry, a named
// mutex as the instance marker, the system's tick count and language
// identifiers, and the file system of win_file_system.h. Text crosses into
// Win32 as UTF-16 through the W functions; paths are in the Windows style.

#ifndef QUILVARDEN_PLATFORM_WIN32_WIN_ENV_H_
#define QUILVARDEN_PLATFORM_WIN32_WIN_ENV_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/env.h"
#include "platform/win32/windows_api.h"

namespace quilvarden {

// The name of the value that holds the settings record.
extern const wchar_t kOptionsValueName[];
// The name of the value beside it that holds the extra options.
extern const wchar_t kExtraOptionsValueName[];
// The name of the instance mutex.
extern const wchar_t kInstanceMutexName[];

// Where a WinEnv keeps its state. Tests point the keys and the mutex at
// names of their own.
struct WinEnvOptions {
  // The settings are read from the user's key first and from the machine's
  // key when the user's has no readable value. They are stored to the
  // machine's key and, where that is refused (an ordinary user may not write
  // HKEY_LOCAL_MACHINE), to the user's. Both are the registry's default view:
  // a 32-bit program on 64-bit Windows sees the 32-bit part of the machine's
  // software key, where every 32-bit program has kept its record.
  HKEY user_root = HKEY_CURRENT_USER;
  std::wstring user_key = L"Software\\Tessmark\\Quilvarden";
  HKEY machine_root = HKEY_LOCAL_MACHINE;
  std::wstring machine_key = L"SOFTWARE\\Tessmark\\Quilvarden";
  std::wstring mutex_name = kInstanceMutexName;
};

class WinEnv final : public Env {
 public:
  explicit WinEnv(WinEnvOptions options = WinEnvOptions());
  ~WinEnv() override;

  WinEnv(const WinEnv&) = delete;
  WinEnv& operator=(const WinEnv&) = delete;

  const WinEnvOptions& options() const { return options_; }

  // The value `Options` of the user's key when it can be read, else that of
  // the machine's key. The registry type is not checked.
  bool ReadOptions(size_t capacity, std::vector<uint8_t>* value) override;
  // Stores a REG_BINARY value `Options` in the machine's key, creating the
  // key; where that is refused, in the user's key. After a store to the
  // machine's key a value in the user's key is removed, since it would hide
  // the new record from the next start.
  bool WriteOptions(const uint8_t* data, size_t size) override;
  // The value `ExtraOptions` beside `Options`, read and stored by the same
  // rules (a single registry value is replaced atomically).
  bool ReadExtraOptions(size_t capacity, std::vector<uint8_t>* value) override;
  bool WriteExtraOptions(const uint8_t* data, size_t size) override;

  // Creates the named mutex and keeps it until this object is destroyed
  // (the program keeps its Env for the whole process). Another instance
  // runs when the mutex existed already or could not be created. A second
  // call gives the first call's answer.
  bool CreateInstanceMarker() override;
  // The mark is a named mutex, which no folder holds: "".
  std::string InstanceFolder() const override { return std::string(); }

  uint32_t TickCount() override;
  // The system time, and the local offset of the time zone's bias then.
  WallTime Now() override;
  // GetComputerNameExW (the DNS host name, else the NetBIOS name) and
  // GetUserNameW, as UTF-8.
  std::string HostName() override;
  std::string UserName() override;
  // As win_replace_file.h says.
  FsStatus ReplaceFileWith(const std::string& path,
                           const std::string& bytes) override;
  uint16_t SystemDefaultLangId() override;
  uint16_t UserDefaultLangId() override;

  // Drives, shares and \\?\ paths, as PathStyle::kWindows spells them.
  PathStyle path_style() const override { return PathStyle::kWindows; }

  // The file system as win_file_system.h describes it. GetInfo opens the
  // entry for its attributes only (reparse points not followed), which no
  // other process's share mode refuses.
  FsStatus GetInfo(const std::string& path, FileInfo* info) override;
  FsStatus ListFolder(const std::string& folder,
                      std::vector<FolderEntry>* entries) override;
  FsStatus OpenTree(const std::string& folder,
                    std::unique_ptr<FolderTree>* tree) override;
  FsStatus GetInfoAt(const FileLocation& where, FileInfo* info) override;
  FsStatus ClearReadOnly(const FileLocation& where) override;
  FsStatus OpenForOverwrite(const FileLocation& where,
                            std::unique_ptr<OverwriteFile>* file) override;
  // The storage of the volume that holds the listed file (see
  // win_storage.h); 0 when the file is not found as listed.
  uint8_t StorageAt(const FileLocation& where) override;
  // The processes the Restart Manager finds using the listed file, asked by
  // the name the file has when it is found again as listed (see
  // win_holders.h); false when it is not found so, or the Restart Manager
  // cannot tell (under Wine it never can).
  bool FindHolders(const FileLocation& where, HolderReport* report) override;
  // As FindHolders for each file; the names are asked about in groups of
  // kHolderGroupSize in one Restart Manager session each, and only the
  // files of a group some process uses are asked about one by one.
  void FindHoldersOfEach(const std::vector<FileLocation>& files,
                         std::vector<HolderAnswer>* answers) override;

 private:
  WinEnvOptions options_;
  HANDLE instance_mutex_ = nullptr;
  bool marked_ = false;
  bool other_instance_ = false;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_WIN32_WIN_ENV_H_
