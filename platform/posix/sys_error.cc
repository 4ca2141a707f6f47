/*
 * Turns errno into the status callers act on, copying it first so that code and status describe
 * the same failure.
 */
#include "platform/posix/sys_error.h"

#include <cerrno>

namespace quilvarden {

SysError LastSysError() {
  const int code = errno;
  return SysError{code, StatusFromErrorCode(code)};
}

FsStatus StatusFromErrorCode(int code) {
  switch (code) {
    case EACCES:
    case EPERM:
    case EROFS:
      return FsStatus::kAccessDenied;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case EISDIR:
    case ENXIO:
    case ENAMETOOLONG:
      return FsStatus::kNotFound;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both codes have one value, a second label would be a duplicate case and not compile.
    case EWOULDBLOCK:
#endif
    case EBUSY:
    case ETXTBSY:
      return FsStatus::kBusy;
    case EEXIST:
      return FsStatus::kExists;
    default:
      return FsStatus::kIoError;
  }
}

}  // namespace quilvarden
