// Path helpers and folder syncing shared by the POSIX Env's source files.

#ifndef QUILVARDEN_PLATFORM_POSIX_PATHS_H_
#define QUILVARDEN_PLATFORM_POSIX_PATHS_H_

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

// Renames `from` to `to` by making `to` a hard link and removing `from`:
// the link fails with kExists rather than replace anything. When `from`
// cannot be removed, the new link is taken back and the failure returned.
// For file systems that refuse an atomic no-replace rename.
FsStatus RenameByLinking(const std::string& from, const std::string& to);

// Makes the entries of `folder` reach the device (fsync of the folder).
// kIoError when the sync reports an error; kOk when it succeeds, and also
// where the folder cannot be opened for reading or its file system offers
// no folder sync (EINVAL), since nothing more can be done there.
FsStatus SyncFolder(const std::string& folder);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_PATHS_H_
