// The one interface through which the core reaches the operating system.
//
// The core never includes an OS header: settings storage, the instance
// marker, the clock, the language of the system and every file-system call go
// through Env. platform/ holds the POSIX implementation; testing/ holds an
// in-memory, fault-injecting one. A contract test runs the same cases against
// both, so the fake cannot drift from the real thing.

#ifndef QUILVARDEN_CORE_ENV_H_
#define QUILVARDEN_CORE_ENV_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quilvarden {

// Outcome of a file-system call. Each platform maps its own error codes onto
// these in exactly one function.
enum class FsStatus : uint8_t {
  kOk,
  // The path names nothing (or no longer), a component is not a folder, or
  // the entry is not of the kind the call needs: a symlink, FIFO, socket or
  // device where a regular file is required, something that is not a folder
  // where a folder listing is asked for.
  kNotFound,
  // Permission refused: EACCES, EPERM, a read-only file system.
  kAccessDenied,
  // Another process has the file open, holds a lock on it, or runs it.
  kBusy,
  // The target name of a rename is taken.
  kExists,
  // Anything else: an I/O error, a full disk, a quota, a name too long.
  kIoError,
};

// Attribute bits of a file as the file list records them.
constexpr uint32_t kAttrReadOnly = 0x1;  // owner may not write
constexpr uint32_t kAttrHidden = 0x2;    // last name component starts with '.'
constexpr uint32_t kAttrDirectory = 0x10;  // a real folder, never a link

enum class EntryKind : uint8_t {
  kRegular,
  kDirectory,
  kSymlink,  // never followed, whatever it points to
  kOther,    // FIFO, socket, character or block device
};

// What the file list needs to know of one file-system entry. Gathered without
// following a symlink and without opening the entry.
struct FileInfo {
  EntryKind kind = EntryKind::kOther;
  uint32_t attributes = 0;  // kAttr* bits
  uint64_t size = 0;        // byte size of a regular file; 0 for other kinds
};

struct FolderEntry {
  std::string name;  // the bare name, exact bytes; never "." or ".."
  FileInfo info;
};

// A regular file opened for exclusive overwriting. Every write resumes short
// writes and retries interrupted calls; a status other than kOk means the
// bytes asked for did not all reach the file.
class OverwriteFile {
 public:
  virtual ~OverwriteFile() = default;

  // The file's size when it was opened.
  virtual uint64_t size() const = 0;

  // Writes `count` bytes of `data` at `offset`, in place.
  virtual FsStatus WriteAt(uint64_t offset, const uint8_t* data,
                           size_t count) = 0;

  // Writes `copies` back-to-back copies of the `block_size` bytes at `block`,
  // the first at `offset`. Equivalent to that many WriteAt calls, but may
  // hand the kernel several copies per call.
  virtual FsStatus WriteCopiesAt(uint64_t offset, const uint8_t* block,
                                 size_t block_size, size_t copies) = 0;

  // Makes every byte written so far reach the device (fdatasync).
  virtual FsStatus Sync() = 0;

  // Closes the file. Reports a failure of the close itself. After Close the
  // object only answers size(); the destructor closes a file not yet closed.
  virtual FsStatus Close() = 0;
};

class Env {
 public:
  virtual ~Env() = default;

  // --- Settings store: one binary value of at most a fixed size. ---

  // Reads the stored value into `value`. Returns false, leaving `value`
  // empty, when there is no value, it cannot be read, or it is longer than
  // `capacity` bytes. A shorter value is returned as it is.
  virtual bool ReadOptions(size_t capacity, std::vector<uint8_t>* value) = 0;

  // Replaces the stored value atomically: a crash or a full disk leaves
  // either the old value or the new one. Returns false on failure; callers
  // may ignore it.
  virtual bool WriteOptions(const uint8_t* data, size_t size) = 0;

  // --- Instance marker. ---

  // Marks this process as a running instance for the rest of its life and
  // reports whether another instance was already running. Called once, at
  // start-up. The mark stays while any instance that made it lives.
  virtual bool CreateInstanceMarker() = 0;

  // The folder that holds this process's mark, private to this user, where
  // a front end may keep the channel through which later starts reach this
  // instance; "" when there is none. Valid after CreateInstanceMarker.
  virtual std::string InstanceFolder() const { return std::string(); }

  // --- Clock and language. ---

  // Milliseconds of a monotonic clock, truncated to 32 bits.
  virtual uint32_t TickCount() = 0;

  // Language identifiers of the system's and the user's default locale:
  // 0x0419 for Russian as used in Russia (see core/shell/language.h).
  virtual uint16_t SystemDefaultLangId() = 0;
  virtual uint16_t UserDefaultLangId() = 0;

  // --- File system. Paths are exact bytes; '/' separates components. ---

  // Describes the entry at `path` without following a symlink or opening it.
  virtual FsStatus GetInfo(const std::string& path, FileInfo* info) = 0;

  // Lists the folder at `folder` (with or without a trailing '/'), in the
  // order the file system returns the entries, without "." and "..". Each
  // entry is described as GetInfo would; an entry that vanishes while the
  // folder is read is left out. A symlink to a folder is no folder: it gives
  // kNotFound.
  virtual FsStatus ListFolder(const std::string& folder,
                              std::vector<FolderEntry>* entries) = 0;

  // Gives the owner the right to write the regular file at `path`. Never
  // follows a symlink.
  virtual FsStatus ClearReadOnly(const std::string& path) = 0;

  // Opens the regular file at `path` for exclusive overwriting. Never follows
  // a symlink and never opens a FIFO, socket or device (kNotFound); kBusy when
  // another process has the file open, locked or running; kAccessDenied when
  // writing is not permitted.
  virtual FsStatus OpenForOverwrite(const std::string& path,
                                    std::unique_ptr<OverwriteFile>* file) = 0;

  // Renames `from` to `to` (in the same folder) without ever replacing an
  // existing entry: kExists when `to` is taken, kNotFound when `from` is
  // gone. On success the folder's entry change has reached the device.
  virtual FsStatus RenameNoReplace(const std::string& from,
                                   const std::string& to) = 0;

  // Removes the file at `path` (never what a symlink points to). On success
  // the folder's entry change has reached the device.
  virtual FsStatus DeleteFile(const std::string& path) = 0;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENV_H_
