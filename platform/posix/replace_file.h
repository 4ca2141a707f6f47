// A file written whole and put in place in one step.

#ifndef QUILVARDEN_PLATFORM_POSIX_REPLACE_FILE_H_
#define QUILVARDEN_PLATFORM_POSIX_REPLACE_FILE_H_

#include <string>

#include "core/env.h"

namespace quilvarden {

// Env::ReplaceFileWith on POSIX: the folder of `path` is opened once and
// everything after acts on its descriptor. The bytes go to a new file of
// mode 0600 (a report names the files it lists) created in that folder
// under a free hidden name, are written in full and fsync'ed; the file is
// closed, renamed over the last component of `path` and the folder is
// fsync'ed. On any failure the new file is unlinked and `path` keeps what
// it named.
FsStatus ReplaceFileContent(const std::string& path, const std::string& bytes);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_REPLACE_FILE_H_
