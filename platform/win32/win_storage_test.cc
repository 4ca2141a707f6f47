/*
 * Tests how volume facts become storage bits, first with made-up facts and no disk access, then
 * with a real file in the temporary folder. The second test looks at the file through its open
 * handle, then through the Env by its listed location, and once more after deleting it.
 */
#include "platform/win32/win_storage.h"

#include <gtest/gtest.h>

#include <string>

#include "core/env.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win_env.h"

namespace quilvarden {
namespace {

// The "refs" and "ReFSX" rows show that the file system name is compared without regard to case
// but as a whole. With an unknown drive type even a seek penalty of 0 adds nothing, since flash is
// reported for fixed and removable drives only.
TEST(StorageOfVolumeTest, EachFactAddsItsKindAndUnknownAddsNothing) {
  const struct {
    UINT drive_type;
    const wchar_t* file_system;
    int seek_penalty;
    uint8_t storage;
  } kCases[] = {
      {DRIVE_FIXED, L"NTFS", 1, 0},
      {DRIVE_FIXED, L"NTFS", -1, 0},
      {DRIVE_FIXED, L"NTFS", 0, kStorageFlash},
      {DRIVE_REMOVABLE, L"exFAT", 0, kStorageFlash},
      {DRIVE_FIXED, L"ReFS", 1, kStorageCopyOnWrite},
      {DRIVE_FIXED, L"refs", 0, kStorageCopyOnWrite | kStorageFlash},
      {DRIVE_FIXED, L"ReFSX", 1, 0},
      // A server's or a RAM disk's device says nothing of a local disk.
      {DRIVE_REMOTE, L"NTFS", 0, kStorageNetwork},
      {DRIVE_RAMDISK, L"FAT32", 0, kStorageMemory},
      {DRIVE_UNKNOWN, L"", 0, 0},
      {DRIVE_NO_ROOT_DIR, L"", -1, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(WideToUtf8(c.file_system) + " " +
                 std::to_string(c.drive_type));
    VolumeFacts facts;
    facts.drive_type = c.drive_type;
    facts.file_system = c.file_system;
    facts.seek_penalty = c.seek_penalty;
    EXPECT_EQ(StorageOfVolume(facts), c.storage);
  }
}

// A file on the temporary folder's disk: the volume is looked up from the
// open file, and the listed file only.
TEST(StorageAtTest, ALocalFileIsOnAFixedDiskOfKnownFileSystem) {
  wchar_t temp[MAX_PATH + 1];
  // GetTempPathW returns a path ending in a backslash, so the name can be appended directly.
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  const std::string folder = WideToUtf8(std::wstring(temp, length));
  // The process id keeps test runs going on at the same time from sharing a file.
  const std::string name =
      "qv-storage-" + std::to_string(GetCurrentProcessId());
  std::wstring path;
  ASSERT_TRUE(Utf8ToWide(folder + name, &path));
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const VolumeFacts facts = FactsOfOpenFile(file);
  // The file was opened without sharing, so it is closed before the Env looks it up by name.
  CloseHandle(file);
  // This holds only where the temporary folder is on a fixed disk.
  EXPECT_EQ(facts.drive_type, static_cast<UINT>(DRIVE_FIXED));
  EXPECT_FALSE(facts.file_system.empty());

  WinEnv env;
  FileInfo info;
  ASSERT_EQ(env.GetInfo(folder + name, &info), FsStatus::kOk);
  FileLocation where{folder, name, info.id};
  // The flash bit is left out because it depends on the machine's disk; a ReFS temporary volume
  // would fail here.
  EXPECT_EQ(env.StorageAt(where) &
                (kStorageNetwork | kStorageMemory | kStorageCopyOnWrite),
            0);
  DeleteFileW(path.c_str());
  // The same location must now give no bits at all, flash included, although the folder's volume
  // is still there.
  EXPECT_EQ(env.StorageAt(where), 0) << "the file is gone";
}

}  // namespace
}  // namespace quilvarden
