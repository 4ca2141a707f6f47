// A fresh folder on the system's own disk with the system's own Env over it
// (PosixEnv, or WinEnv under Windows), and the system's own calls that tests
// make on the files in it, as a user's other programs would make them. Tests
// of the core on real files are written against it once and run on every
// system.

#ifndef QUILVARDEN_TEST_SUPPORT_REAL_FOLDER_H_
#define QUILVARDEN_TEST_SUPPORT_REAL_FOLDER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/env.h"

namespace quilvarden {

class RealFolder {
 public:
  // Makes the folder; path() is empty when that failed.
  RealFolder();
  // Removes the folder with everything in it, read-only and unreadable
  // entries included, and never follows a link.
  ~RealFolder();

  RealFolder(const RealFolder&) = delete;
  RealFolder& operator=(const RealFolder&) = delete;

  // The folder's full path, in the Env's path style, without a trailing
  // separator.
  const std::string& path() const { return path_; }

  // The full path of `relative` below the folder, whose components are
  // separated by '/' here and by the system's separator in the answer;
  // path() itself for "". A trailing '/' stays, as the separator.
  std::string At(const std::string& relative) const;

  // The system's Env. Its settings and instance marker are private to this
  // folder's test and kept outside path().
  Env& env() { return *env_; }

  // --- The system's calls on full paths; false or nullopt on any failure.

  // Makes the folder at `path` and any missing parents.
  bool MakeFolders(const std::string& path);
  // Creates or replaces the file at `path` with `content`, making missing
  // parent folders.
  bool WriteFile(const std::string& path, const std::string& content);
  // Creates or replaces the file at `path` as a sparse file of `size`
  // bytes: zeros, then `tail` at its very end.
  bool MakeSparse(const std::string& path, uint64_t size,
                  const std::string& tail);
  // The content of the regular file at `path`.
  std::optional<std::string> ReadFile(const std::string& path);
  // Up to `count` bytes of the file at `path` from `offset`; "" when it
  // cannot be read.
  std::string ReadAt(const std::string& path, uint64_t offset, size_t count);
  // Whether an entry of any kind is at `path` (a link itself counts).
  bool Exists(const std::string& path);
  // Whether `path` is a folder with no entries.
  bool IsEmptyFolder(const std::string& path);
  // Removes the file at `path`.
  bool RemoveFile(const std::string& path);
  // Renames the entry at `from` to `to`, replacing a file there.
  bool Move(const std::string& from, const std::string& to);
  // Makes the file at `path` read-only as the Env tells it (POSIX: no write
  // bit for anyone; Windows: the read-only attribute), or writable again.
  bool SetReadOnly(const std::string& path, bool read_only);
  // Whether the Env tells the file at `path` read-only; nullopt when it
  // cannot be described.
  std::optional<bool> IsReadOnly(const std::string& path);
  // Makes the entry at `path` hidden as the Env tells it. POSIX has no
  // such mark: there a name that starts with '.' is hidden, and this
  // does nothing.
  bool Hide(const std::string& path);

 private:
  struct Own;  // what each system keeps of its own
  std::string path_;
  std::unique_ptr<Own> own_;
  std::unique_ptr<Env> env_;
};

// Someone else holding a file open until this object is destroyed, so that
// an exclusive open of it is refused as "in use". POSIX: a child process
// that opens the file for reading, or locks it with flock. Windows: a
// handle opened for reading with a share mode of 0, or one that lets
// everyone in and holds a byte-range lock on the whole file. Windows
// checks share modes per handle, so this process's handle is refused to
// the exclusive open exactly as another process's.
class OtherHolder {
 public:
  enum class Kind { kOpen, kLock };
  OtherHolder(const std::string& path, Kind kind);
  ~OtherHolder();

  OtherHolder(const OtherHolder&) = delete;
  OtherHolder& operator=(const OtherHolder&) = delete;

  // Whether the file is held.
  bool holding() const;

 private:
  struct Own;
  std::unique_ptr<Own> own_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_REAL_FOLDER_H_
