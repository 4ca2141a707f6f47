// Helpers for tests on real files: a fresh temporary folder, small file
// utilities, an unprivileged child for cases that root would bypass, and a
// child process that holds a file open or locked.

#ifndef QUILVARDEN_TEST_SUPPORT_REAL_FILES_H_
#define QUILVARDEN_TEST_SUPPORT_REAL_FILES_H_

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace quilvarden {

// A fresh folder under $TMPDIR (default /tmp), mode 0755 so that the
// unprivileged child of RunUnprivileged can reach it. The destructor removes
// it with everything in it, unreadable and read-only folders included, and
// never follows a symlink.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();

  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string Sub(const std::string& name) const;

 private:
  std::string path_;
};

// Removes `path` and, for a folder, everything in it at any depth,
// unreadable and read-only folders included. Only the folder that holds
// `path` is reached by its path; below it every entry is reached from its
// folder's descriptor (openat, unlinkat), and a symlink is removed itself,
// never followed.
void RemoveTree(const std::string& path);

// As RemoveTree, for the entry `name` of the folder open at `folder`.
void RemoveTreeAt(int folder, const std::string& name);

// Creates or replaces the file at `path` with `content` and mode `mode`.
// Returns false on any failure.
bool WriteTextFile(const std::string& path, const std::string& content,
                   mode_t mode = 0644);

// The content of the regular file at `path`, or nullopt.
std::optional<std::string> ReadTextFile(const std::string& path);

// The mode bits (07777) of `path` without following a symlink, or -1.
int ModeOf(const std::string& path);

// Sets the mode bits of `path` (a symlink is followed) to `mode`. Returns
// false on any failure.
bool SetMode(const std::string& path, mode_t mode);

// Removes the entry at `path` that is not a folder (a file, symlink or FIFO;
// a symlink itself, never its target). Returns false on any failure.
bool RemoveFile(const std::string& path);

// Creates a symlink at `path` that points to `target`, which need not exist.
// Returns false on any failure, an existing `path` included.
bool MakeSymlink(const std::string& target, const std::string& path);

// Creates a FIFO at `path` with `mode` (less the umask). Returns false on any
// failure, an existing `path` included.
bool MakeFifo(const std::string& path, mode_t mode);

// Whether an entry of any kind is at `path`, without following a symlink: a
// dangling symlink exists.
bool Exists(const std::string& path);

// Whether `path` is a symlink, and whether it is a FIFO, without following
// a symlink. False when nothing is there.
bool IsSymlink(const std::string& path);
bool IsFifo(const std::string& path);

// Runs `body` as the unprivileged user 65534 when this process is root (in a
// forked child, whose exit the call waits for), or directly otherwise, and
// returns what `body` returns; -1 when the child could not be run. `body`
// must not use gtest assertions.
int RunUnprivileged(const std::function<int()>& body);

// As RunUnprivileged, for a `body` that returns bytes of any length: returns
// them, or nullopt when the child could not be run or did not exit cleanly.
std::optional<std::string> RunUnprivilegedForOutput(
    const std::function<std::string()>& body);

// In a freshly forked child: closes every descriptor from 3 up except those
// in `keep`, so the child holds no file, lock or pipe end of its parent.
void CloseOtherDescriptors(std::initializer_list<int> keep);

// How a FileHolder holds its file.
enum class HoldKind {
  kOpenForReading,  // open(O_RDONLY)
  kOpenForWriting,  // open(O_RDWR), no lock
  kFlock,           // open(O_RDONLY) and flock(LOCK_EX)
  kPosixLock,       // open(O_RDWR) and fcntl(F_SETLK, F_WRLCK) on the file
};

// Who the child of a FileHolder runs as.
enum class HolderUser {
  kThisUser,
  // The unprivileged user of RunUnprivileged when this process is root
  // (this user otherwise), with its /proc entries open to that user, as a
  // program that user started has them.
  kUnprivileged,
};

// A child process that holds the file at `path` until the holder is
// destroyed. The constructor returns once the child holds the file.
class FileHolder {
 public:
  FileHolder(const std::string& path, HoldKind kind,
             HolderUser user = HolderUser::kThisUser);
  ~FileHolder();

  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  // Whether the child runs and holds the file.
  bool holding() const { return holding_; }
  pid_t pid() const { return pid_; }

  // Ends the child and waits for it.
  void Release();

 private:
  pid_t pid_ = -1;
  int release_fd_ = -1;
  bool holding_ = false;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_REAL_FILES_H_
