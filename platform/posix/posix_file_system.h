// The file-system half of the POSIX Env. No call follows a symlink in the
// last component of a path, none follows one below a folder the user named,
// and none opens a FIFO, socket or device. A listed file is reached from its
// root through real folders only (see posix_beneath.h), checked to be the
// file that was listed (st_dev and st_ino), and its renames and removal act
// on the folder it was opened in, through that folder's descriptor.
//
// How the Env calls map onto POSIX (Linux):
//   GetInfo          lstat, trailing '/' stripped first (it would make the
//                    kernel follow a symlink in the last component).
//   ListFolder       open with O_DIRECTORY | O_NOFOLLOW, then readdir and a
//                    statx with AT_SYMLINK_NOFOLLOW of each entry.
//   OpenTree         open of the named folder as O_PATH | O_DIRECTORY
//                    (symlinks in it followed: the user named it).
//   FolderTree::OpenChild
//                    openat2 of the one name, O_PATH | O_DIRECTORY |
//                    O_NOFOLLOW, with RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV
//                    | RESOLVE_BENEATH (where the kernel has no openat2:
//                    openat, then the device compared and
//                    STATX_ATTR_MOUNT_ROOT looked at), then fstat of what
//                    was opened against the identity listed.
//   FolderTree::List openat2 of the path below the held folder (one openat
//                    per component where the path is too long for it),
//                    then as ListFolder.
//   ClearReadOnly    S_IWUSR added with chmod of the checked descriptor's
//                    /proc/self/fd name (fchmod of the file opened without
//                    blocking where there is no /proc).
//   OpenForOverwrite openat with O_WRONLY | O_NOFOLLOW | O_NOCTTY |
//                    O_NONBLOCK after fstatat showed the regular file
//                    listed, and fstat of what was opened checked again;
//                    busy, and hold_check(), as PosixEnv::OpenForOverwrite
//                    tells.
//   CurrentSize      fstat.
//   ReadLayout       FS_IOC_FIEMAP with FIEMAP_FLAG_SYNC on the opened
//                    descriptor (posix_extents.h).
//   Contended        the write lease taken at the open (where it was
//                    granted) is being broken for a writer: another process
//                    opened the file for writing, or cut or grew it by
//                    name. It is held until BeginReadBack or Close, and let
//                    go at once when seen broken (for a reader too, who
//                    then reads on), so that no one waits longer.
//   WriteAt          pwritev, short writes resumed and EINTR retried
//                    (write_loop.h); WriteCopiesAt hands the kernel up to
//                    IOV_MAX copies per call, then starts the device write
//                    of the range with sync_file_range and waits for the
//                    range written before it.
//   Sync             fdatasync.
//   BeginDeviceRead  the block device /dev/block/MAJOR:MINOR of the file's
//                    st_dev opened with O_DIRECT and checked to be that
//                    device (st_rdev); ReadDeviceAt reads it only inside the
//                    extents ReadLayout answered last (posix_extents.h).
//   BeginReadBack    the file's cached pages dropped (posix_fadvise
//                    POSIX_FADV_DONTNEED) and a second descriptor opened
//                    with O_DIRECT where the file system allows it (see
//                    ReadBackFile in posix_storage.h).
//   Close            close; the exclusive flock goes with the descriptor.
//   RenameNoReplace  renameat2 with RENAME_NOREPLACE in the folder's
//                    descriptor; where the file system refuses the flag,
//                    linkat then unlinkat (never rename, which replaces);
//                    then fsync of the folder. RenameNoReplaceUnsynced
//                    leaves the fsync to SyncFolder or the next Remove.
//   Remove           unlinkat, then fsync of the folder.
//   SyncFolder       fsync of the folder's descriptor; kIoError where the
//                    folder could only be opened as O_PATH (no read right)
//                    or the file system offers no folder sync.

#ifndef QUILVARDEN_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
#define QUILVARDEN_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_

#include <memory>
#include <string>
#include <vector>

#include "core/env.h"

namespace quilvarden {

// Each as the Env call of the same name promises.
FsStatus PosixGetInfo(const std::string& path, FileInfo* info);
FsStatus PosixListFolder(const std::string& folder,
                         std::vector<FolderEntry>* entries);
FsStatus PosixOpenTree(const std::string& folder,
                       std::unique_ptr<FolderTree>* tree);
FsStatus PosixGetInfoAt(const FileLocation& where, FileInfo* info);
FsStatus PosixClearReadOnly(const FileLocation& where);
FsStatus PosixOpenForOverwrite(const FileLocation& where,
                               std::unique_ptr<OverwriteFile>* file);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_POSIX_FILE_SYSTEM_H_
