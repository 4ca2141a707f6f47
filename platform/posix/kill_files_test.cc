// A kill on real files while another process changes them, and where the
// system itself sets limits: a folder swapped for a link and a file that
// grows while it is overwritten, a file-size limit below the file's size,
// folders that refuse the name changes, a path longer than the system's
// limit. The file is written a little slowly, so that a watcher thread can
// act between the first bytes and the rename, as another user's program
// would.
//
// POSIX systems only: each case needs what Windows or Wine cannot show (a
// symlink that is not followed, a writer beside the exclusive open, a
// file-size limit, a second user, a path past PATH_MAX that no call can
// name). The in-memory Env covers the core's side of these on Windows.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/kill_run.h"
#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "core/settings/settings_record.h"
#include "gtest/gtest.h"
#include "platform/posix/descriptor_budget.h"
#include "platform/posix/posix_env.h"
#include "test_support/env_printers.h"
#include "test_support/fake_run_view.h"
#include "test_support/forwarding_env.h"
#include "test_support/real_files.h"
#include "test_support/slow_env.h"

namespace quilvarden {
namespace {

// One kill run, inline, over real files dropped as the user drops them.
struct RealRun {
  explicit RealRun(Env& posix) : env(posix, std::chrono::milliseconds(30)) {
    settings.language = Language::kEnglish;
    settings.passes = 2;
    settings.deleteFiles = 1;
    view.delete_box = true;
    fill.BuildFillPool();
  }
  void Drop(const std::string& path) {
    AcceptDrop(env, files, {path}, Language::kEnglish);
  }
  // Runs every listed row; false when the run did not end.
  bool Run() {
    if (!run.StartKillRun()) return false;
    for (int guard = 0; view.armed && guard < 1000; ++guard) {
      run.KillTimerTick();
    }
    return view.activity == Activity::kDone;
  }

  SlowEnv env;
  SettingsRecord settings;
  FileList files;
  FillPool fill{env};
  FakeRunView view;
  KillRun run{env, settings, files, fill, view};
};

PosixEnvOptions OptionsIn(const TempFolder& folder) {
  PosixEnvOptions options;
  options.config_folder = folder.Sub(".config");
  options.runtime_folder = folder.Sub(".run");
  return options;
}

std::string ReadAt(const std::string& path, off_t offset, size_t count) {
  std::string bytes(count, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t n = ::pread(fd, bytes.data(), count, offset);
  ::close(fd);
  bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return bytes;
}

bool SetOldTime(const std::string& path) {
  const struct timespec times[2] = {{946684800, 0}, {946684800, 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Watches `path` from another thread and calls `act` once, as soon as the
// file's modification time shows that its first bytes were written. `act`
// returns whether it found the file still under its name, that is, whether
// it acted during the overwrite rather than after it.
class Watcher {
 public:
  Watcher(const std::string& path, std::function<bool()> act)
      : thread_([this, path, act] {
          struct stat st;
          while (!done_) {
            if (stat(path.c_str(), &st) == 0 &&
                st.st_mtim.tv_sec != 946684800) {
              acted_during_ = act();
              acted_ = true;
              return;
            }
          }
        }) {}
  ~Watcher() { Join(); }
  void Join() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool acted() const { return acted_; }
  bool acted_during() const { return acted_during_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> acted_{false};
  std::atomic<bool> acted_during_{false};
  std::thread thread_;
};

class KillFilesTest : public ::testing::Test {
 protected:
  KillFilesTest() : posix_(OptionsIn(temp_)) {
    tree_ = temp_.Sub("tree");
    sub_ = tree_ + "/sub";
    file_ = sub_ + "/secret.conf";
    victim_ = temp_.Sub("victim");
    mkdir(tree_.c_str(), 0755);
    mkdir(sub_.c_str(), 0755);
    mkdir(victim_.c_str(), 0755);
    WriteTextFile(victim_ + "/secret.conf", "victim");
    WriteTextFile(victim_ + "/00000001", "victim too");
  }

  // A file of a few chunks, with `tail` at its end.
  void MakeListedFile(const std::string& tail) {
    std::string content(kSize - tail.size(), 'c');
    content += tail;
    ASSERT_TRUE(WriteTextFile(file_, content));
    ASSERT_TRUE(SetOldTime(file_));
  }

  void ExpectVictimUntouched() {
    EXPECT_EQ(ReadTextFile(victim_ + "/secret.conf"), "victim");
    EXPECT_EQ(ReadTextFile(victim_ + "/00000001"), "victim too");
    EXPECT_FALSE(Exists(victim_ + "/00000002"));
  }

  // The folder swapped for a link to a folder nobody dropped; true when the
  // listed file was still under its name.
  bool SwapFolderForLink() {
    if (rename(sub_.c_str(), (tree_ + "/sub.old").c_str()) != 0) return false;
    const bool named = Exists(tree_ + "/sub.old/secret.conf");
    return symlink(victim_.c_str(), sub_.c_str()) == 0 && named;
  }

  static constexpr size_t kSize = size_t{48} << 20;  // three chunks a pass
  TempFolder temp_;
  PosixEnv posix_;
  std::string tree_, sub_, file_, victim_;
};

TEST_F(KillFilesTest, AFolderSwappedForALinkBeforeTheKillIsNotFollowed) {
  MakeListedFile("tail");
  RealRun run(posix_);
  run.Drop(tree_);
  ASSERT_EQ(run.files.size(), 1u);
  ASSERT_TRUE(SwapFolderForLink());
  ASSERT_TRUE(run.Run());
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files.row(0).status, RowStatus::kNotFound);
  ExpectVictimUntouched();
  EXPECT_EQ(ReadAt(tree_ + "/sub.old/secret.conf", 0, 4), "cccc");
}

TEST_F(KillFilesTest, AFolderSwappedForALinkDuringTheOverwriteIsNotFollowed) {
  MakeListedFile("tail");
  RealRun run(posix_);
  run.Drop(tree_);
  ASSERT_EQ(run.files.size(), 1u);
  Watcher watcher(file_, [this] { return SwapFolderForLink(); });
  ASSERT_TRUE(run.Run());
  watcher.Join();
  ASSERT_TRUE(watcher.acted_during()) << "the swap came too late to count";
  // The opened file was overwritten, renamed and deleted in the folder it
  // was opened in; the folder the link leads to is as it was.
  EXPECT_EQ(run.files.size(), 0u);
  std::vector<FolderEntry> left;
  ASSERT_EQ(posix_.ListFolder(tree_ + "/sub.old", &left), FsStatus::kOk);
  EXPECT_TRUE(left.empty());
  ExpectVictimUntouched();
}

TEST_F(KillFilesTest, AFileThatGrowsDuringItsOverwriteIsInUseAndKept) {
  MakeListedFile("tail");
  RealRun run(posix_);
  run.Drop(file_);
  ASSERT_EQ(run.files.size(), 1u);
  const std::string appended = "appended by another process";
  Watcher watcher(file_, [&] {
    const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, appended.data(), appended.size()) ==
                         static_cast<ssize_t>(appended.size());
    ::close(fd);
    return written;
  });
  ASSERT_TRUE(run.Run());
  watcher.Join();
  ASSERT_TRUE(watcher.acted_during());
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files.row(0).status, RowStatus::kBusy);
  EXPECT_EQ(run.files.row(0).path, file_);
  // Kept under its name, with the bytes beyond the size at the open.
  EXPECT_EQ(ReadAt(file_, kSize, appended.size()), appended);
  EXPECT_NE(ReadAt(file_, 0, 4), "cccc");
}

// Runs `body` in a forked child and returns its exit code; -1 when the
// child ended by a signal.
int InChild(const std::function<int()>& body, int* signal_number) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  *signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(KillFilesTest, AFileSizeLimitBelowTheFileIsAWriteError) {
  MakeListedFile("tail");
  int signal_number = 0;
  const int status = InChild(
      [&] {
        const struct rlimit limit = {1 << 20, 1 << 20};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
        PosixEnv posix(OptionsIn(temp_));
        RealRun run(posix);
        run.Drop(file_);
        if (run.files.size() != 1 || !run.Run()) return 101;
        return static_cast<int>(run.files.row(0).status);
      },
      &signal_number);
  EXPECT_EQ(signal_number, 0) << "the child was ended by a signal";
  EXPECT_EQ(status, static_cast<int>(RowStatus::kWriteError));
  EXPECT_EQ(ReadAt(file_, kSize - 4, 4), "tail") << "kept, not deleted";
}

// A descriptor limit reached during a run: the file work keeps the
// reserve free for the rest of the process, the file it could not open is
// left untouched and its row says so, and nothing is leaked; with room
// enough the same file is destroyed.
TEST_F(KillFilesTest, TheDescriptorReserveIsNeverTakenByARun) {
  struct Case {
    int room;      // descriptors the limit leaves beyond the reserve
    int expected;  // the row's status, or kDestroyed: its row is gone
  };
  constexpr int kDestroyed = 200;
  for (const Case c : {Case{0, static_cast<int>(RowStatus::kWriteError)},
                       Case{8, kDestroyed}}) {
    SCOPED_TRACE(c.room);
    MakeListedFile("tail");
    int signal_number = 0;
    const int status = InChild(
        [&] {
          PosixEnv posix(OptionsIn(temp_));
          RealRun run(posix);
          run.Drop(file_);
          if (run.files.size() != 1) return 100;
          const int lowest = fcntl(0, F_DUPFD_CLOEXEC, 0);
          close(lowest);
          const rlim_t soft =
              static_cast<rlim_t>(lowest) + kReservedDescriptors + c.room;
          struct rlimit limit {};
          if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 101;
          limit.rlim_cur = soft;
          if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 102;
          if (!run.Run()) return 103;
          const int after = fcntl(0, F_DUPFD_CLOEXEC, 0);
          close(after);
          if (after != lowest) return 104;  // a descriptor was leaked
          return run.files.size() == 0
                     ? kDestroyed
                     : static_cast<int>(run.files.row(0).status);
        },
        &signal_number);
    EXPECT_EQ(signal_number, 0) << "the child was ended by a signal";
    EXPECT_EQ(status, c.expected);
    if (c.expected != kDestroyed) {
      EXPECT_EQ(ReadAt(file_, kSize - 4, 4), "tail") << "untouched";
    }
  }
}

// Raised at start, the soft limit is the hard one.
TEST(DescriptorLimitTest, TheSoftLimitIsRaisedToTheHardOne) {
  int signal_number = 0;
  const int status = InChild(
      [] {
        struct rlimit limit {};
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 100;
        if (limit.rlim_max < 64) return 0;  // nothing to raise
        limit.rlim_cur = 40;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 101;
        if (!RaiseDescriptorLimit()) return 102;
        struct rlimit raised {};
        getrlimit(RLIMIT_NOFILE, &raised);
        const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ||
                                      limit.rlim_max > (rlim_t{1} << 20)
                                  ? rlim_t{1} << 20
                                  : limit.rlim_max;
        return raised.rlim_cur == wanted ? 0 : 103;
      },
      &signal_number);
  EXPECT_EQ(signal_number, 0);
  EXPECT_EQ(status, 0);
}

TEST_F(KillFilesTest, FoldersThatRefuseTheNameChangesHaveTheirOwnStatus) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, to hand the folder to an ordinary user whose "
                    "rights the kernel then enforces";
  }
  struct {
    const char* name;
    mode_t folder_mode;
    bool delete_files;
    RowStatus status;
    bool renamed;
    bool there;  // the file's entry is still in the folder
  } const cases[] = {
      // Not writable: the file is filled but keeps its name and its entry.
      {"folder 0500", 0500, true, RowStatus::kFilledNotRenamed, false, true},
      // Writable but not readable: the name changes are made, but the
      // folder can be opened only as an O_PATH descriptor, which fsync
      // refuses (EBADF); the row follows the file and says that its new
      // name, or its removal, may not be on the disk.
      {"folder 0333, kept", 0333, false, RowStatus::kRenamedNotSynced, true,
       true},
      {"folder 0333, deleted", 0333, true, RowStatus::kDeletedNotSynced, true,
       false},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = temp_.Sub("d" + std::to_string(++number));
    const std::string path = folder + "/f";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(WriteTextFile(path, "content of the file"));
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    const std::optional<std::string> outcome = RunUnprivilegedForOutput([&] {
      PosixEnv posix(OptionsIn(temp_));
      RealRun run(posix);
      run.settings.deleteFiles = c.delete_files ? 1 : 0;
      run.view.delete_box = c.delete_files;
      run.Drop(path);
      if (chmod(folder.c_str(), c.folder_mode) != 0) return std::string("?");
      if (run.files.size() != 1 || !run.Run()) return std::string("!");
      if (run.files.size() != 1) return std::string("row gone");
      return std::string(1, static_cast<char>(run.files.row(0).status)) +
             run.files.row(0).path;
    });
    chmod(folder.c_str(), 0755);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_GT(outcome->size(), 1u) << *outcome;
    EXPECT_EQ(static_cast<RowStatus>((*outcome)[0]), c.status);
    const std::string now_at = outcome->substr(1);
    EXPECT_EQ(now_at != path, c.renamed) << now_at;
    EXPECT_EQ(Exists(now_at), c.there) << "the row says where the file is";
    if (c.renamed) {
      EXPECT_FALSE(Exists(path));
    }
    if (c.there) {
      EXPECT_EQ(ReadTextFile(now_at)->size(), 19u);
      EXPECT_NE(ReadTextFile(now_at), "content of the file");
    }
  }
}

// An ordinary user may write a file of root's in the user's own folder, but
// gets no lease on it, and cannot see root's processes: whether one holds
// the file cannot be told, so it is not destroyed, with a holder (root's,
// open for writing) and without one. The user's own file beside it keeps
// the lease check, and is destroyed.
TEST_F(KillFilesTest, AFileNoOneCanTellIsFreeIsNotDestroyed) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root, for a file of root's that an ordinary user "
                    "may write and a holder that user cannot see";
  }
  const std::string folder = temp_.Sub("home");
  const std::string roots = folder + "/roots";
  const std::string own = folder + "/own";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(WriteTextFile(roots, "root's content"));
  ASSERT_TRUE(SetMode(roots, 0666));
  const auto run_as_user = [&] {
    return RunUnprivilegedForOutput([&] {
      PosixEnv posix(OptionsIn(temp_));
      RealRun run(posix);
      run.Drop(folder);
      if (!run.Run()) return std::string("!");
      std::string rows;
      for (size_t i = 0; i < run.files.size(); ++i) {
        rows += std::string(1, static_cast<char>(run.files.row(i).status)) +
                run.files.row(i).path + "\n";
      }
      return rows;
    });
  };
  const std::string unknown =
      std::string(1, static_cast<char>(RowStatus::kHoldUnknown)) + roots + "\n";
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held by root" : "no holder");
    ASSERT_TRUE(WriteTextFile(own, "the user's own content"));
    ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
    std::optional<FileHolder> holder;
    if (held) {
      holder.emplace(roots, HoldKind::kOpenForWriting);
      ASSERT_TRUE(holder->holding());
    }
    EXPECT_EQ(run_as_user(), unknown);
    holder.reset();
    EXPECT_EQ(ReadTextFile(roots), "root's content");
    EXPECT_FALSE(Exists(own)) << "the user's own file was destroyed";
    EXPECT_EQ(ModeOf(folder + "/00000001"), -1);
  }
}

// Folders nested below `top` until the path of a file in the deepest is
// longer than PATH_MAX; made through descriptors, since no path call
// reaches that deep, and removed with whatever a run left in them.
class DeepTree {
 public:
  explicit DeepTree(const std::string& top) : top_(top) {
    mkdir(top.c_str(), 0755);
    fds_.push_back(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    path_ = top;
    const std::string name(200, 'n');
    while (path_.size() <= PATH_MAX) {
      mkdirat(fds_.back(), name.c_str(), 0755);
      fds_.push_back(openat(fds_.back(), name.c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      path_ += "/" + name;
    }
    const int fd =
        openat(fds_.back(), "deep", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    made_ = fd >= 0 && ::write(fd, "deep file", 9) == 9;
    if (fd >= 0) ::close(fd);
    path_ += "/deep";
  }
  ~DeepTree() {
    for (const int fd : fds_) ::close(fd);
    RemoveTree(top_);
  }
  bool made() const { return made_; }
  // The file's full path, longer than PATH_MAX.
  const std::string& path() const { return path_; }
  // The identity of the file.
  FileId Id() const {
    struct stat st;
    if (fstatat(fds_.back(), "deep", &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
    return FileId{static_cast<uint64_t>(st.st_dev),
                  static_cast<uint64_t>(st.st_ino)};
  }
  // The content of the deepest folder's entry `name`, read through the
  // folder's descriptor.
  std::optional<std::string> Content(const char* name) const {
    const int fd = openat(fds_.back(), name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes(64, '\0');
    const ssize_t n = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return bytes;
  }

 private:
  std::string top_;
  std::string path_;
  std::vector<int> fds_;
  bool made_ = false;
};

TEST_F(KillFilesTest, APathLongerThanTheSystemsLimitIsNoWriteError) {
  DeepTree deep(temp_.Sub("deep"));
  ASSERT_TRUE(deep.made());
  {
    // A row whose folder the system cannot name: nothing is written.
    RealRun run(posix_);
    RowOrigin origin;
    origin.id = deep.Id();
    origin.root_length = deep.path().size() - 4;
    run.files.AddFileRow(deep.path(), 0, 9, Language::kEnglish, origin);
    ASSERT_TRUE(run.Run());
    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files.row(0).status, RowStatus::kNotFound);
    EXPECT_EQ(deep.Content("deep"), "deep file");
  }
  {
    // Reached from a dropped folder, one folder at a time, it is found.
    RealRun run(posix_);
    run.settings.deleteFiles = 0;
    run.view.delete_box = false;
    run.Drop(temp_.Sub("deep"));
    ASSERT_EQ(run.files.size(), 1u);
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.files.row(0).status, RowStatus::kFilled);
    EXPECT_EQ(deep.Content("deep"), std::nullopt);
    EXPECT_NE(deep.Content("00000001"), std::nullopt);
    EXPECT_NE(deep.Content("00000001"), "deep file");
  }
}

}  // namespace
}  // namespace quilvarden
