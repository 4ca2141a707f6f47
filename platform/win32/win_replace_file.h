// A file written whole and put in place in one step, on Windows.

#ifndef QUILVARDEN_PLATFORM_WIN32_WIN_REPLACE_FILE_H_
#define QUILVARDEN_PLATFORM_WIN32_WIN_REPLACE_FILE_H_

#include <string>

#include "core/env.h"

namespace quilvarden {

// Env::ReplaceFileWith on Windows: the bytes go to a new hidden file beside
// `path` (created only when no entry has its name), are written in full and
// flushed (FlushFileBuffers); the handle is closed and the file moved over
// `path` with MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
// which replaces a link at `path` rather than following it. On any failure
// the new file is deleted and `path` keeps what it named.
FsStatus ReplaceFileContent(const std::string& path, const std::string& bytes);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_WIN32_WIN_REPLACE_FILE_H_
