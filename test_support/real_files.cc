/*
 * Gives tests real files to work on: temporary folders that are removed with their contents, small
 * helpers that make and inspect files, and child processes that act without root or keep a file
 * open or locked. The children are forked without an exec and report to the parent through pipes,
 * and the parent closes its copies of the child's pipe ends so that a child's death shows as end
 * of file. Failures come back as false, -1, an empty optional or an unset state, not as exceptions
 * thrown here.
 */
#include "test_support/real_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/posix/read_loop.h"

namespace quilvarden {

namespace {

// Serves as both user and group id of the children that give up root.
constexpr uid_t kNobody = 65534;

bool WriteByte(int fd, char byte) {
  for (;;) {
    const ssize_t n = write(fd, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// One write may take only part of the data: if 4096 of 10000 bytes go out, the loop goes on with
// the other 5904.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// End of file before `size` bytes is a failure, which is how FileHolder notices a child that died
// without answering.
bool ReadExact(int fd, void* data, size_t size) {
  char* out = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, out, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

pid_t WaitFor(pid_t pid, int* status) {
  for (;;) {
    const pid_t result = waitpid(pid, status, 0);
    if (result < 0 && errno == EINTR) continue;
    return result;
  }
}

// The lstat mode of `path`, or 0 when nothing is there.
mode_t LinkMode(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

}  // namespace

// TMPDIR counts only as an absolute path. When mkdtemp fails, `path_` stays empty and the
// destructor removes nothing.
TempFolder::TempFolder() {
  const char* base = getenv("TMPDIR");
  std::string name =
      std::string(base != nullptr && base[0] == '/' ? base : "/tmp") +
      "/qvtest-XXXXXX";
  if (mkdtemp(&name[0]) != nullptr) {
    // mkdtemp makes the folder for its owner alone; children that gave up root must be able to
    // enter it too.
    chmod(name.c_str(), 0755);
    path_ = name;
  }
}

TempFolder::~TempFolder() {
  if (!path_.empty()) RemoveTree(path_);
}

std::string TempFolder::Sub(const std::string& name) const {
  return path_ + "/" + name;
}

namespace {

// Removes the entries of the folder open as `fd` that are no folder, makes
// its subfolders enterable, and names the first of them in `*sub` (false
// when it has none).
bool ClearFilesOf(int fd, std::string* sub) {
  // closedir closes the descriptor it reads from, so it gets a duplicate and `fd` stays usable for
  // the caller.
  const int listing = dup(fd);
  if (listing < 0) return false;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return false;
  }
  // The duplicate shares its read position with `fd`, which an earlier pass over the same folder
  // may have left at the end.
  rewinddir(dir);
  bool found = false;
  while (const struct dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // Links are not followed, so a link to a folder is unlinked below and its target is left
    // alone.
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode)) {
      unlinkat(fd, name.c_str(), 0);
    } else if (!found) {
      // Only the first subfolder is opened up; the others get their turn in later passes, once
      // this one is gone.
      fchmodat(fd, name.c_str(), 0700, 0);
      *sub = name;
      found = true;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

void RemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlink(path.c_str());
    return;
  }
  chmod(path.c_str(), 0700);
  // Down and up again through descriptors, one folder open at a time, so
  // that a tree of any depth goes, whatever the length of its paths.
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // Its length is the depth of `fd` below `path`. With a/b inside, it grows to {a, b}; b is then
  // removed from a, a from the top, and the last rmdir takes the top itself.
  std::vector<std::string> names;  // of the folders entered, from the top
  while (fd >= 0) {
    std::string sub;
    if (ClearFilesOf(fd, &sub)) {
      const int next = openat(fd, sub.c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next >= 0) {
        close(fd);
        fd = next;
        names.push_back(sub);
        continue;
      }
      // Not enterable: it goes when empty, or the removal ends here.
      if (unlinkat(fd, sub.c_str(), AT_REMOVEDIR) == 0) continue;
      break;
    }
    if (names.empty()) break;
    // The parent is reached from the open child, and the child is then removed by its name there,
    // so no long path is built.
    const int parent =
        openat(fd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = parent;
    if (fd >= 0 && unlinkat(fd, names.back().c_str(), AT_REMOVEDIR) != 0) {
      // A folder that cannot go would be entered again and again.
      break;
    }
    names.pop_back();
  }
  if (fd >= 0) close(fd);
  rmdir(path.c_str());
}

bool WriteTextFile(const std::string& path, const std::string& content,
                   mode_t mode) {
  // A fresh file is made each time: a link at `path` is replaced, not written through, and other
  // hard links keep the old content.
  unlink(path.c_str());
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < content.size()) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Set after creation because open would apply the umask: 0666 under umask 022 would end as 0644.
  if (fchmod(fd, mode) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  return ok;
}

std::optional<std::string> ReadTextFile(const std::string& path) {
  std::string content;
  if (!ReadRegularFile(path, content.max_size(), &content, LastLink::kRefuse)) {
    return std::nullopt;
  }
  return content;
}

// The mask keeps the permission, set-id and sticky bits and drops the file type, so 0100644 gives
// 0644. -1 means nothing is there, as 0 is a valid mode.
int ModeOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

// chmod follows a link, whereas ModeOf reports on the link itself.
bool SetMode(const std::string& path, mode_t mode) {
  return chmod(path.c_str(), mode) == 0;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool MakeSymlink(const std::string& target, const std::string& path) {
  return symlink(target.c_str(), path.c_str()) == 0;
}

bool MakeFifo(const std::string& path, mode_t mode) {
  return mkfifo(path.c_str(), mode) == 0;
}

// A link counts as existing even when its target is missing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool IsSymlink(const std::string& path) { return S_ISLNK(LinkMode(path)); }

bool IsFifo(const std::string& path) { return S_ISFIFO(LinkMode(path)); }

// Closes the gaps between the kept descriptors in rising order, sparing 0 to 2: keeping 5 and 8
// closes 3-4, 6-7 and 9 upwards. Neighbours and duplicates leave no gap and close nothing.
void CloseOtherDescriptors(std::initializer_list<int> keep) {
  std::vector<int> kept(keep.begin(), keep.end());
  std::sort(kept.begin(), kept.end());
  unsigned int from = 3;
  for (const int fd : kept) {
    if (fd < 3) continue;
    if (static_cast<unsigned int>(fd) > from) {
      close_range(from, static_cast<unsigned int>(fd) - 1, 0);
    }
    from = static_cast<unsigned int>(fd) + 1;
  }
  close_range(from, ~0u, 0);
}

std::optional<std::string> RunUnprivilegedForOutput(
    const std::function<std::string()>& body) {
  // Without root the body runs in this process; otherwise in a child, whose memory changes are
  // lost, so results must travel in the returned string.
  if (geteuid() != 0) return body();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    // Groups go first, since a process that has given up root may no longer change them.
    if (setgroups(0, nullptr) != 0 ||
        setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0) {
      _exit(2);
    }
    const std::string output = body();
    _exit(WriteAll(fds[1], output.data(), output.size()) ? 0 : 3);
  }
  // While the parent held this write end, its read would never see the end.
  close(fds[1]);
  // Reads to the end before waiting, so that a child with more to say than
  // the pipe holds is never left blocked.
  std::string output;
  bool read_all = true;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_all = false;
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  if (WaitFor(pid, &status) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || !read_all) {
    return std::nullopt;
  }
  return output;
}

// The int crosses the pipe as raw bytes, which suits two copies of one program. A failure gives
// -1, the same as a body that returns -1.
int RunUnprivileged(const std::function<int()>& body) {
  const std::optional<std::string> output = RunUnprivilegedForOutput([&body] {
    const int result = body();
    return std::string(reinterpret_cast<const char*>(&result), sizeof result);
  });
  int result = -1;
  if (!output.has_value() || output->size() != sizeof result) return -1;
  std::memcpy(&result, output->data(), sizeof result);
  return result;
}

// Returns only after the child has answered on `ready`, so holding() state is settled by then. The
// child keeps the file until `release` reaches its end.
FileHolder::FileHolder(const std::string& path, HoldKind kind,
                       HolderUser user) {
  int ready[2];
  int release[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  if (pipe2(release, O_CLOEXEC) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Also drops the child's copy of release[1]; with it open, the read below would never end.
    CloseOtherDescriptors({ready[1], release[0]});
    if (user == HolderUser::kUnprivileged && geteuid() == 0) {
      // A change of user makes the process undumpable, which would hide
      // its descriptors from that same user; a program the user started
      // shows them.
      if (setgroups(0, nullptr) != 0 ||
          setresgid(kNobody, kNobody, kNobody) != 0 ||
          setresuid(kNobody, kNobody, kNobody) != 0 ||
          prctl(PR_SET_DUMPABLE, 1) != 0) {
        WriteByte(ready[1], 'n');
        _exit(2);
      }
    }
    const int fd =
        open(path.c_str(), (kind == HoldKind::kPosixLock ? O_RDWR : O_RDONLY) |
                               O_NOFOLLOW | O_NONBLOCK);
    bool held = fd >= 0;
    if (held && kind == HoldKind::kFlock) held = flock(fd, LOCK_EX) == 0;
    if (held && kind == HoldKind::kPosixLock) {
      struct flock lock = {};
      // Start and length stay zero, which locks the whole file.
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      held = fcntl(fd, F_SETLK, &lock) == 0;
    }
    WriteByte(ready[1], held ? 'y' : 'n');
    char byte;
    // Holds the file until the parent closes its end (or dies).
    while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  if (pid_ < 0) {
    close(ready[0]);
    close(release[1]);
    return;
  }
  release_fd_ = release[1];
  char answer = 'n';
  holding_ = ReadExact(ready[0], &answer, 1) && answer == 'y';
  close(ready[0]);
}

FileHolder::~FileHolder() { Release(); }

// The pipe must be closed before the wait, or the child would never exit. Resetting both fields
// makes a second call, such as the destructor's, do nothing.
void FileHolder::Release() {
  if (release_fd_ >= 0) {
    close(release_fd_);
    release_fd_ = -1;
  }
  if (pid_ > 0) {
    int status = 0;
    WaitFor(pid_, &status);
    pid_ = -1;
  }
  holding_ = false;
}

}  // namespace quilvarden
