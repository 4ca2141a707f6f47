// The file-system half of the Windows Env. Paths come in as the core keeps
// them (WTF-8, '\' or '/' between components) and reach Win32 as UTF-16 with
// the \\?\ prefix, so every name means exactly the entry it spells.
//
// A dropped folder is opened once; every folder below it is opened relative
// to its parent's handle, never through a reparse point, never onto another
// volume, and checked to be the folder that was listed (volume serial and
// file index). A listed file is opened the same way, exclusively, and its
// renames and removal go through that handle (or, after Close, through a
// handle opened again relative to the same folder and checked again).

#ifndef QUILVARDEN_PLATFORM_WIN32_WIN_FILE_SYSTEM_H_
#define QUILVARDEN_PLATFORM_WIN32_WIN_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <vector>

#include "core/env.h"
#include "platform/win32/windows_api.h"

namespace quilvarden {

// The one mapping of Win32 error codes onto FsStatus.
FsStatus StatusOfWin32Error(DWORD error);

// The UTF-16 form of `path` that the W functions take literally: trailing
// separators dropped (except the root's), a relative path made absolute
// under the current folder, "." and ".." components taken back as Win32
// itself would, and \\?\ or \\?\UNC\ put in front. False when `path` is no
// WTF-8.
bool WideFilePath(const std::string& path, std::wstring* wide);

FsStatus WinGetInfo(const std::string& path, FileInfo* info);
FsStatus WinListFolder(const std::string& folder,
                       std::vector<FolderEntry>* entries);
FsStatus WinOpenTree(const std::string& folder,
                     std::unique_ptr<FolderTree>* tree);
FsStatus WinGetInfoAt(const FileLocation& where, FileInfo* info);
FsStatus WinClearReadOnly(const FileLocation& where);
FsStatus WinOpenForOverwrite(const FileLocation& where,
                             std::unique_ptr<OverwriteFile>* file);

// Whether this process runs under Wine rather than on Windows.
bool RunsUnderWine();

// Opens the listed file at `where`, checked to be its regular file, for
// reading its attributes and its volume's only; it shares everything, so
// it stands in no one's way. The caller closes `*file`.
FsStatus WinOpenListedForQuery(const FileLocation& where, HANDLE* file);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_WIN32_WIN_FILE_SYSTEM_H_
