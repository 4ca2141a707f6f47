// The one place where the POSIX layer reads errno.

#ifndef QUILVARDEN_PLATFORM_POSIX_SYS_ERROR_H_
#define QUILVARDEN_PLATFORM_POSIX_SYS_ERROR_H_

#include "core/env.h"

namespace quilvarden {

// The error of the system call that just failed: its errno value, for the
// few callers that must tell codes apart (EINTR, EAGAIN, EINVAL), and the
// FsStatus that the code means.
struct SysError {
  int code;
  FsStatus status;
};

// Reads errno. Call it right after the failing call, before anything else
// that could change errno.
SysError LastSysError();

// The FsStatus of an errno value: EACCES, EPERM and EROFS are kAccessDenied;
// ENOENT, ENOTDIR, ELOOP (a symlink where none may be), EISDIR and ENXIO
// (an entry of the wrong kind) and ENAMETOOLONG (a path this system cannot
// reach) are kNotFound; EAGAIN, EBUSY and ETXTBSY are
// kBusy; EEXIST is kExists; every other code, 0 included, is kIoError, so a
// failure can never read as success.
FsStatus StatusFromErrorCode(int code);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_SYS_ERROR_H_
