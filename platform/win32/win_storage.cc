#include "platform/win32/win_storage.h"

#include <winioctl.h>

#include <vector>

#include "core/env.h"

namespace quilvarden {
namespace {

// Whether the device of the volume `device` ("\\?\Volume{...}", no
// trailing backslash) incurs a seek penalty; -1 when it does not say.
int SeekPenaltyOf(const std::wstring& device) {
  const HANDLE volume = CreateFileW(
      device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, 0, nullptr);
  if (volume == INVALID_HANDLE_VALUE) return -1;
  STORAGE_PROPERTY_QUERY query = {};
  query.PropertyId = StorageDeviceSeekPenaltyProperty;
  query.QueryType = PropertyStandardQuery;
  DEVICE_SEEK_PENALTY_DESCRIPTOR answer = {};
  DWORD got = 0;
  const BOOL ok =
      DeviceIoControl(volume, IOCTL_STORAGE_QUERY_PROPERTY, &query,
                      sizeof query, &answer, sizeof answer, &got, nullptr);
  CloseHandle(volume);
  if (!ok || got < sizeof answer) return -1;
  return answer.IncursSeekPenalty ? 1 : 0;
}

}  // namespace

std::wstring FinalName(HANDLE file, DWORD flags) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (int tries = 0; tries < 2; ++tries) {
    const DWORD length = GetFinalPathNameByHandleW(
        file, buffer.data(), static_cast<DWORD>(buffer.size()), flags);
    if (length == 0) return std::wstring();
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(length + 1);
  }
  return std::wstring();
}

uint8_t StorageOfVolume(const VolumeFacts& facts) {
  uint8_t storage = 0;
  if (facts.drive_type == DRIVE_REMOTE) storage |= kStorageNetwork;
  if (facts.drive_type == DRIVE_RAMDISK) storage |= kStorageMemory;
  if (CompareStringOrdinal(facts.file_system.c_str(),
                           static_cast<int>(facts.file_system.size()), L"ReFS",
                           -1, TRUE) == CSTR_EQUAL) {
    storage |= kStorageCopyOnWrite;
  }
  // A device's seek penalty is told for local disks only.
  const bool local =
      facts.drive_type == DRIVE_FIXED || facts.drive_type == DRIVE_REMOVABLE;
  if (local && facts.seek_penalty == 0) storage |= kStorageFlash;
  return storage;
}

VolumeFacts FactsOfOpenFile(HANDLE file) {
  VolumeFacts facts;
  wchar_t file_system[MAX_PATH + 1] = {};
  if (GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, nullptr,
                                    file_system, MAX_PATH + 1)) {
    facts.file_system = file_system;
  }
  // "\\?\Volume{...}\rest": the volume's root, and its device without the
  // last backslash.
  const std::wstring guid_name = FinalName(file, VOLUME_NAME_GUID);
  const size_t root_end = guid_name.rfind(L"\\\\?\\Volume{", 0) == 0
                              ? guid_name.find(L'\\', 4)
                              : std::wstring::npos;
  if (root_end != std::wstring::npos) {
    const std::wstring root = guid_name.substr(0, root_end + 1);
    facts.drive_type = GetDriveTypeW(root.c_str());
    facts.seek_penalty = SeekPenaltyOf(guid_name.substr(0, root_end));
  }
  if (facts.drive_type != DRIVE_UNKNOWN &&
      facts.drive_type != DRIVE_NO_ROOT_DIR) {
    return facts;
  }
  // Without a volume name (a share of another machine has none here: its
  // name is UNC), or where the volume's root tells no type, the drive
  // letter's root tells it.
  facts.drive_type = DRIVE_UNKNOWN;
  const std::wstring dos_name = FinalName(file, VOLUME_NAME_DOS);
  if (dos_name.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    facts.drive_type = DRIVE_REMOTE;
  } else if (dos_name.size() >= 7 && dos_name.rfind(L"\\\\?\\", 0) == 0 &&
             dos_name[5] == L':' && dos_name[6] == L'\\') {
    facts.drive_type = GetDriveTypeW(dos_name.substr(4, 3).c_str());
  }
  return facts;
}

}  // namespace quilvarden
