#include "platform/win32/win_env.h"

#include <algorithm>
#include <utility>

#include "platform/win32/wide_text.h"
#include "platform/win32/win_beneath.h"
#include "platform/win32/win_file_system.h"
#include "platform/win32/win_holders.h"
#include "platform/win32/win_replace_file.h"
#include "platform/win32/win_storage.h"

namespace quilvarden {

const wchar_t kOptionsValueName[] = L"Options";
const wchar_t kExtraOptionsValueName[] = L"ExtraOptions";
const wchar_t kInstanceMutexName[] = L"TessmarkQuilvardenIsAlreadyRunning";

namespace {

// Reads the value `Options` of `root`\`key` into `value`, at most `capacity`
// bytes. False when the key or the value is missing, the value is longer,
// or the read fails.
bool ReadValue(HKEY root, const std::wstring& key, size_t capacity,
               std::vector<uint8_t>* value,
               const wchar_t* name = kOptionsValueName) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE, &handle) !=
      ERROR_SUCCESS) {
    return false;
  }
  std::vector<uint8_t> buffer(capacity);
  DWORD size = static_cast<DWORD>(capacity);
  // A non-null buffer even for a capacity of 0, so that the call reads
  // rather than only measures.
  uint8_t none = 0;
  const LONG result =
      RegQueryValueExW(handle, name, nullptr, nullptr,
                       capacity > 0 ? buffer.data() : &none, &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS || size > capacity) return false;
  buffer.resize(size);
  *value = std::move(buffer);
  return true;
}

// Writes the REG_BINARY value `Options` under `root`\`key`, creating the key.
bool WriteValue(HKEY root, const std::wstring& key, const uint8_t* data,
                size_t size, const wchar_t* name = kOptionsValueName) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG result = RegSetValueExW(handle, name, 0, REG_BINARY, data,
                                     static_cast<DWORD>(size));
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

// Removes the value `Options` under `root`\`key`. True when no such value
// is left (none was there, or it was removed).
bool RemoveValue(HKEY root, const std::wstring& key,
                 const wchar_t* name = kOptionsValueName) {
  HKEY handle = nullptr;
  const LONG opened =
      RegOpenKeyExW(root, key.c_str(), 0, KEY_SET_VALUE, &handle);
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  const LONG result = RegDeleteValueW(handle, name);
  RegCloseKey(handle);
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

}  // namespace

WinEnv::WinEnv(WinEnvOptions options) : options_(std::move(options)) {}

WinEnv::~WinEnv() {
  if (instance_mutex_ != nullptr) CloseHandle(instance_mutex_);
}

bool WinEnv::ReadOptions(size_t capacity, std::vector<uint8_t>* value) {
  value->clear();
  return ReadValue(options_.user_root, options_.user_key, capacity, value) ||
         ReadValue(options_.machine_root, options_.machine_key, capacity,
                   value);
}

bool WinEnv::WriteOptions(const uint8_t* data, size_t size) {
  if (WriteValue(options_.machine_root, options_.machine_key, data, size)) {
    // The store succeeded even if an old user value could not be removed;
    // that value then still decides the next start, as it would have.
    RemoveValue(options_.user_root, options_.user_key);
    return true;
  }
  return WriteValue(options_.user_root, options_.user_key, data, size);
}

bool WinEnv::ReadExtraOptions(size_t capacity, std::vector<uint8_t>* value) {
  value->clear();
  return ReadValue(options_.user_root, options_.user_key, capacity, value,
                   kExtraOptionsValueName) ||
         ReadValue(options_.machine_root, options_.machine_key, capacity, value,
                   kExtraOptionsValueName);
}

bool WinEnv::WriteExtraOptions(const uint8_t* data, size_t size) {
  if (WriteValue(options_.machine_root, options_.machine_key, data, size,
                 kExtraOptionsValueName)) {
    RemoveValue(options_.user_root, options_.user_key, kExtraOptionsValueName);
    return true;
  }
  return WriteValue(options_.user_root, options_.user_key, data, size,
                    kExtraOptionsValueName);
}

bool WinEnv::CreateInstanceMarker() {
  if (marked_) return other_instance_;
  marked_ = true;
  instance_mutex_ = CreateMutexW(nullptr, FALSE, options_.mutex_name.c_str());
  other_instance_ =
      instance_mutex_ == nullptr || GetLastError() == ERROR_ALREADY_EXISTS;
  return other_instance_;
}

uint32_t WinEnv::TickCount() { return GetTickCount(); }

WallTime WinEnv::Now() {
  WallTime wall;
  FILETIME utc;
  GetSystemTimeAsFileTime(&utc);
  ULARGE_INTEGER ticks;
  ticks.LowPart = utc.dwLowDateTime;
  ticks.HighPart = utc.dwHighDateTime;
  // 100-ns intervals since 1601-01-01; 11644473600 s before 1970-01-01.
  wall.known = true;
  wall.unix_seconds =
      static_cast<int64_t>(ticks.QuadPart / 10000000ull) - 11644473600ll;
  FILETIME local;
  if (FileTimeToLocalFileTime(&utc, &local)) {
    ULARGE_INTEGER local_ticks;
    local_ticks.LowPart = local.dwLowDateTime;
    local_ticks.HighPart = local.dwHighDateTime;
    const int64_t difference = static_cast<int64_t>(local_ticks.QuadPart) -
                               static_cast<int64_t>(ticks.QuadPart);
    wall.utc_offset_minutes = static_cast<int32_t>(difference / 600000000ll);
  }
  return wall;
}

std::string WinEnv::HostName() {
  wchar_t name[256];
  DWORD size = 256;
  if (GetComputerNameExW(ComputerNameDnsHostname, name, &size) && size > 0) {
    return WideToUtf8(std::wstring_view(name, size));
  }
  size = 256;
  if (GetComputerNameW(name, &size)) {
    return WideToUtf8(std::wstring_view(name, size));
  }
  return std::string();
}

std::string WinEnv::UserName() {
  wchar_t name[257];
  DWORD size = 257;
  if (!GetUserNameW(name, &size) || size == 0) return std::string();
  // The size counts the terminating NUL.
  return WideToUtf8(std::wstring_view(name, size - 1));
}

FsStatus WinEnv::ReplaceFileWith(const std::string& path,
                                 const std::string& bytes) {
  return ReplaceFileContent(path, bytes);
}

uint16_t WinEnv::SystemDefaultLangId() { return GetSystemDefaultLangID(); }

uint16_t WinEnv::UserDefaultLangId() { return GetUserDefaultLangID(); }

FsStatus WinEnv::GetInfo(const std::string& path, FileInfo* info) {
  return WinGetInfo(path, info);
}

FsStatus WinEnv::ListFolder(const std::string& folder,
                            std::vector<FolderEntry>* entries) {
  return WinListFolder(folder, entries);
}

FsStatus WinEnv::OpenTree(const std::string& folder,
                          std::unique_ptr<FolderTree>* tree) {
  return WinOpenTree(folder, tree);
}

FsStatus WinEnv::GetInfoAt(const FileLocation& where, FileInfo* info) {
  return WinGetInfoAt(where, info);
}

FsStatus WinEnv::ClearReadOnly(const FileLocation& where) {
  return WinClearReadOnly(where);
}

FsStatus WinEnv::OpenForOverwrite(const FileLocation& where,
                                  std::unique_ptr<OverwriteFile>* file) {
  return WinOpenForOverwrite(where, file);
}

uint8_t WinEnv::StorageAt(const FileLocation& where) {
  UniqueHandle file;
  FileInfo info;
  if (OpenListedForQuery(where, &file, &info) != FsStatus::kOk) return 0;
  return StorageOfOpenFile(file.get());
}

namespace {

// The name the Restart Manager is asked about for the listed file at
// `where`, as it is found again now; empty when it is not found so.
std::wstring HolderQueryName(const FileLocation& where) {
  UniqueHandle file;
  FileInfo info;
  if (OpenListedForQuery(where, &file, &info) != FsStatus::kOk) return {};
  const std::wstring name = FinalName(file.get(), VOLUME_NAME_DOS);
  // Closed before the question, so this process does not use the file.
  file.Close();
  return name.empty() ? name : RestartManagerName(name);
}

}  // namespace

bool WinEnv::FindHolders(const FileLocation& where, HolderReport* report) {
  *report = HolderReport();
  // Wine's Restart Manager finds no process for any file.
  if (RunsUnderWine()) return false;
  const std::wstring name = HolderQueryName(where);
  if (name.empty()) return false;
  return FindHoldersOfName(name, report);
}

void WinEnv::FindHoldersOfEach(const std::vector<FileLocation>& files,
                               std::vector<HolderAnswer>* answers) {
  answers->assign(files.size(), HolderAnswer());
  if (RunsUnderWine()) return;
  for (size_t first = 0; first < files.size(); first += kHolderGroupSize) {
    const size_t end = std::min(files.size(), first + kHolderGroupSize);
    std::vector<std::wstring> names;
    std::vector<size_t> asked;  // the file of each name
    for (size_t i = first; i < end; ++i) {
      std::wstring name = HolderQueryName(files[i]);
      if (name.empty()) continue;
      names.push_back(std::move(name));
      asked.push_back(i);
    }
    HolderReport any;
    if (FindHoldersOfAny(names, &any) && any.holders.empty()) {
      for (size_t i : asked) (*answers)[i].looked = true;
      continue;
    }
    // Some process uses a file of the group, or the group could not be
    // asked about: each file alone.
    for (size_t k = 0; k < names.size(); ++k) {
      HolderAnswer& answer = (*answers)[asked[k]];
      answer.looked = FindHoldersOfName(names[k], &answer.report);
    }
  }
}

}  // namespace quilvarden
