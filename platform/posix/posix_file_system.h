// The file-system half of the POSIX Env. No call follows a symlink in the
// last component of a path, none follows one below a folder the user named,
// and none opens a FIFO, socket or device. A listed file is reached from its
// root through real folders only (see posix_beneath.h), checked to be the
// file that was listed, and its renames and removal act on the folder it was
// opened in.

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
