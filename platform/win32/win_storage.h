// The kind of storage that holds a file on Windows, as far as the system
// tells: where overwriting the file in place may not reach every copy of
// its content.

#ifndef QUILVARDEN_PLATFORM_WIN32_WIN_STORAGE_H_
#define QUILVARDEN_PLATFORM_WIN32_WIN_STORAGE_H_

#include <cstdint>
#include <string>

#include "platform/win32/windows_api.h"

namespace quilvarden {

// The name of the entry open as `file`, as GetFinalPathNameByHandleW gives
// it with `flags`; empty when it gives none.
std::wstring FinalName(HANDLE file, DWORD flags);

// What was learnt of a volume; each look that failed leaves its default.
struct VolumeFacts {
  UINT drive_type = DRIVE_UNKNOWN;  // as GetDriveTypeW answers
  std::wstring file_system;         // "NTFS", "ReFS", ...; empty: unknown
  // Whether the device under the volume incurs a seek penalty: 1 yes,
  // 0 no (flash), -1 unknown.
  int seek_penalty = -1;
};

// The StorageKind bits of such a volume: a network drive, a RAM disk, ReFS
// (copy-on-write) and a local device without seek penalty (flash). What is
// unknown adds nothing.
uint8_t StorageOfVolume(const VolumeFacts& facts);

// The facts of the volume that holds the file open as `file` (any access),
// found from the handle, never from a path.
VolumeFacts FactsOfOpenFile(HANDLE file);

inline uint8_t StorageOfOpenFile(HANDLE file) {
  return StorageOfVolume(FactsOfOpenFile(file));
}

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_WIN32_WIN_STORAGE_H_
