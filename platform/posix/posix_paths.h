// Path helpers and folder syncing shared by the POSIX Env's source files.

#ifndef QUILVARDEN_PLATFORM_POSIX_POSIX_PATHS_H_
#define QUILVARDEN_PLATFORM_POSIX_POSIX_PATHS_H_

#include <string>

#include "core/env.h"

namespace quilvarden {

// `path` without trailing '/' characters; "/" and "" stay as they are. A
// trailing '/' would make the kernel follow a symlink in the last component,
// so every call that must not follow one strips them first.
std::string StripTrailingSlashes(const std::string& path);

// The folder that holds the entry `path` names: "." for a bare name, "/"
// for an entry of the root.
std::string ParentFolder(const std::string& path);

// The last component of `path` (trailing '/' ignored).
std::string LastComponent(const std::string& path);

// Renames `from` to `to`, both relative to the folder open as `folder`
// (AT_FDCWD: the current folder), by making `to` a hard link and removing
// `from`: the link fails with kExists rather than replace anything. When
// `from` cannot be removed, the new link is taken back and the failure
// returned. For file systems that refuse an atomic no-replace rename.
FsStatus RenameByLinking(int folder, const std::string& from,
                         const std::string& to);

// Makes the entries of the folder open as `fd` reach the device (fsync).
// kOk only when the sync was made; kIoError for every failure: a
// descriptor that cannot sync (opened without read access) and a file
// system that offers no folder sync (EINVAL) included, since the changes
// are then not known to be on the device.
FsStatus SyncFolderFd(int fd);

// SyncFolderFd on the folder at `folder`; kIoError when it cannot be opened.
FsStatus SyncFolder(const std::string& folder);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_POSIX_PATHS_H_
