// Readable names of Env values in test failure messages.

#ifndef QUILVARDEN_TEST_SUPPORT_ENV_PRINTERS_H_
#define QUILVARDEN_TEST_SUPPORT_ENV_PRINTERS_H_

#include <ostream>

#include "core/env.h"
#include "test_support/fake_env.h"

namespace quilvarden {

// The switch has no default, so a compiler that warns on unhandled enumerators can point out a
// status added later; the return after it serves only a value outside the enumerators.
inline const char* FsStatusName(FsStatus status) {
  switch (status) {
    case FsStatus::kOk:
      return "kOk";
    case FsStatus::kNotFound:
      return "kNotFound";
    case FsStatus::kAccessDenied:
      return "kAccessDenied";
    case FsStatus::kBusy:
      return "kBusy";
    case FsStatus::kExists:
      return "kExists";
    case FsStatus::kIoError:
      return "kIoError";
  }
  return "FsStatus(?)";
}

// Found by GoogleTest through argument-dependent lookup.
inline void PrintTo(FsStatus status, std::ostream* out) {
  *out << FsStatusName(status);
}

// Writes straight to the stream and returns from each case; a value outside the four kinds writes
// nothing.
inline void PrintTo(EntryKind kind, std::ostream* out) {
  switch (kind) {
    case EntryKind::kRegular:
      *out << "kRegular";
      return;
    case EntryKind::kDirectory:
      *out << "kDirectory";
      return;
    case EntryKind::kSymlink:
      *out << "kSymlink";
      return;
    case EntryKind::kOther:
      *out << "kOther";
      return;
  }
}

// Gives short lower-case words, not the enumerators' own spelling: kClearReadOnly becomes
// "clear-ro" and kFileSystemSync becomes "fs-sync". A new operation needs a case here, or it
// prints as "?".
inline const char* FakeOpName(FakeOp op) {
  switch (op) {
    case FakeOp::kGetInfo:
      return "info";
    case FakeOp::kListFolder:
      return "list";
    case FakeOp::kClearReadOnly:
      return "clear-ro";
    case FakeOp::kOpen:
      return "open";
    case FakeOp::kWrite:
      return "write";
    case FakeOp::kSync:
      return "sync";
    case FakeOp::kClose:
      return "close";
    case FakeOp::kRename:
      return "rename";
    case FakeOp::kDelete:
      return "delete";
    case FakeOp::kFolderSync:
      return "folder-sync";
    case FakeOp::kOpenTree:
      return "open-tree";
    case FakeOp::kFileSystemSync:
      return "fs-sync";
    case FakeOp::kOpenFolder:
      return "open-folder";
  }
  return "?";
}

// GoogleTest finds this overload as it finds the one for FsStatus, so it has to stay in the
// namespace of FakeOp.
inline void PrintTo(FakeOp op, std::ostream* out) { *out << FakeOpName(op); }

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_ENV_PRINTERS_H_
