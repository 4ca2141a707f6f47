// The file-system half of the Windows Env. No call follows a reparse point
// in the last component of a path, none follows one below a folder the
// user named, and none opens a device. A listed file is reached from its
// root through real folders of its volume only (see win_beneath.h), checked
// to be the file that was listed; it is opened exclusively (share mode 0),
// and its renames and removal go through that handle (or, after Close,
// through a handle opened again relative to the same folder and checked
// again).
//
// How the Env calls map onto Win32:
//   GetInfo          CreateFileW for FILE_READ_ATTRIBUTES with
//                    FILE_FLAG_OPEN_REPARSE_POINT, then
//                    GetFileInformationByHandle; no share mode refuses it.
//   ListFolder       the folder opened the same way, listed by its handle.
//   FolderTree::OpenChild
//                    NtCreateFile of the one name relative to the held
//                    folder's handle, with FILE_DIRECTORY_FILE and
//                    FILE_OPEN_REPARSE_POINT; it must be a real folder of
//                    the held folder's volume with the identity listed.
//   FolderTree::List the folder reached the same way, one component at a
//                    time, listed by its handle (FileIdBothDirectoryInfo).
//   OpenForOverwrite NtCreateFile relative to the file's folder, share mode
//                    0, for writing, reading and deleting (asking for less
//                    where the file or folder refuses reading or deleting);
//                    another process's open is a sharing violation: kBusy.
//   WriteAt          WriteFile at an offset, resumed until every byte is
//                    written; WriteCopiesAt lays the copies side by side in
//                    a buffer of up to 4 MiB per WriteFile.
//   Sync             FlushFileBuffers of the file.
//   ReadLayout       FlushFileBuffers, then FSCTL_GET_RETRIEVAL_POINTERS on
//                    the opened handle (win_extents.h). Contended is never
//                    true: the open shared nothing, so no other process
//                    can open, cut or grow the file while it is open.
//   BeginReadBack    reads through the file's own handle, so through the
//                    system's cache: Windows drops no cached pages on
//                    request, and the exclusive open leaves no room for a
//                    second, uncached handle.
//   RenameNoReplace  FileRenameInformation with ReplaceIfExists FALSE and
//                    the name relative to the folder's handle, then
//                    FlushFileBuffers of the folder. Renames are always
//                    synced at once: RenameNoReplaceUnsynced is
//                    RenameNoReplace.
//   Remove           the file marked delete-on-close; the folder flushed
//                    once the last handle is closed.
//   SyncFolder       FlushFileBuffers of a handle of the folder opened for
//                    writing it; kIoError when no such handle could be
//                    opened.
//   ClearReadOnly    FILE_ATTRIBUTE_READONLY taken away with
//                    SetFileInformationByHandle (FileBasicInfo).

#ifndef QUILVARDEN_PLATFORM_WIN32_WIN_FILE_SYSTEM_H_
#define QUILVARDEN_PLATFORM_WIN32_WIN_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <vector>

#include "core/env.h"
// The paths, handles and error mapping these calls are built on
// (WideFilePath, StatusOfWin32Error) come with this header.
#include "platform/win32/win_beneath.h"

namespace quilvarden {

// Each as the Env call of the same name promises.
FsStatus WinGetInfo(const std::string& path, FileInfo* info);
FsStatus WinListFolder(const std::string& folder,
                       std::vector<FolderEntry>* entries);
FsStatus WinOpenTree(const std::string& folder,
                     std::unique_ptr<FolderTree>* tree);
FsStatus WinGetInfoAt(const FileLocation& where, FileInfo* info);
FsStatus WinClearReadOnly(const FileLocation& where);
FsStatus WinOpenForOverwrite(const FileLocation& where,
                             std::unique_ptr<OverwriteFile>* file);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_WIN32_WIN_FILE_SYSTEM_H_
