// Kill runs over real files in a fresh temporary folder, through PosixEnv.
// Other processes, locks, symlinks and FIFOs are made with the system's own
// calls, as a user's other programs would make them.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/fake_run_view.h"
#include "core/engine/fill_pool.h"
#include "core/engine/kill_run.h"
#include "gtest/gtest.h"
#include "platform/posix_env.h"

namespace quilvarden {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  ASSERT_TRUE(out.good()) << path;
}

// Distinct, repeatable content of `size` bytes.
std::string Content(size_t size, char seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

// PosixEnv with a clock that moves by 3 ms at every reading, so that the
// fill of every pass can be derived again, and with the content of every
// file captured at each sync.
class ObservedEnv : public Env {
 public:
  explicit ObservedEnv(PosixEnv& real) : real_(real) {}

  // The file's content at each sync, by the path it was opened under.
  std::map<std::string, std::vector<std::string>> synced;

  bool ReadOptions(size_t capacity, std::vector<uint8_t>* value) override {
    return real_.ReadOptions(capacity, value);
  }
  bool WriteOptions(const uint8_t* data, size_t size) override {
    return real_.WriteOptions(data, size);
  }
  bool CreateInstanceMarker() override { return false; }
  uint32_t TickCount() override { return ticks_ += 3; }
  uint16_t SystemDefaultLangId() override { return 0x0409; }
  uint16_t UserDefaultLangId() override { return 0x0409; }
  FsStatus GetInfo(const std::string& path, FileInfo* info) override {
    return real_.GetInfo(path, info);
  }
  FsStatus ListFolder(const std::string& folder,
                      std::vector<FolderEntry>* entries) override {
    return real_.ListFolder(folder, entries);
  }
  FsStatus ClearReadOnly(const std::string& path) override {
    return real_.ClearReadOnly(path);
  }
  FsStatus OpenForOverwrite(const std::string& path,
                            std::unique_ptr<OverwriteFile>* file) override {
    std::unique_ptr<OverwriteFile> inner;
    const FsStatus status = real_.OpenForOverwrite(path, &inner);
    if (status == FsStatus::kOk) {
      *file = std::make_unique<Capture>(std::move(inner), path, this);
    }
    return status;
  }
  FsStatus RenameNoReplace(const std::string& from,
                           const std::string& to) override {
    return real_.RenameNoReplace(from, to);
  }
  FsStatus DeleteFile(const std::string& path) override {
    return real_.DeleteFile(path);
  }

 private:
  class Capture : public OverwriteFile {
   public:
    Capture(std::unique_ptr<OverwriteFile> inner, std::string path,
            ObservedEnv* env)
        : inner_(std::move(inner)), path_(std::move(path)), env_(env) {}
    uint64_t size() const override { return inner_->size(); }
    FsStatus WriteAt(uint64_t offset, const uint8_t* data,
                     size_t count) override {
      return inner_->WriteAt(offset, data, count);
    }
    FsStatus WriteCopiesAt(uint64_t offset, const uint8_t* block,
                           size_t block_size, size_t copies) override {
      return inner_->WriteCopiesAt(offset, block, block_size, copies);
    }
    FsStatus Sync() override {
      const FsStatus status = inner_->Sync();
      env_->synced[path_].push_back(ReadFile(path_).value_or("<gone>"));
      return status;
    }
    FsStatus Close() override { return inner_->Close(); }

   private:
    std::unique_ptr<OverwriteFile> inner_;
    std::string path_;
    ObservedEnv* env_;
  };

  PosixEnv& real_;
  uint32_t ticks_ = 1000;
};

// A child process that has `path` open (and holds an exclusive flock on it
// when asked) until the object is destroyed.
class OtherProcess {
 public:
  OtherProcess(const std::string& path, bool lock) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      char c = fd >= 0 && (!lock || flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1) _exit(1);
      while (read(release[0], &c, 1) < 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c = 'n';
    ready_ = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
  }
  ~OtherProcess() {
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool ready_ = false;
};

class KillStepFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { RemoveFolder(); }

  // A fresh temporary folder and a fresh program state over it.
  void Reset() {
    RemoveFolder();
    std::string templ = (fs::temp_directory_path() / "qv-engine-XXXXXX");
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    PosixEnvOptions options;
    options.config_folder = dir_ + "/.config";
    options.runtime_folder = dir_ + "/.run";
    run_.reset();
    real_ = std::make_unique<PosixEnv>(options);
    env_ = std::make_unique<ObservedEnv>(*real_);
    settings_ = SettingsRecord();
    settings_.language = kLanguageEnglish;
    settings_.passes = 1;
    files_ = std::make_unique<FileList>();
    fill_ = std::make_unique<FillPool>(*env_);
    fill_->SetOddWordMaskFromTickCount();
    fill_->BuildFillPool();
    view_ = std::make_unique<FakeRunView>();
    run_ = std::make_unique<KillRun>(*env_, settings_, *files_, *fill_, *view_);
  }

  void RemoveFolder() {
    if (dir_.empty()) return;
    std::error_code ignored;
    for (const auto& e : fs::recursive_directory_iterator(dir_, ignored)) {
      if (!e.is_symlink()) {
        fs::permissions(e.path(), fs::perms::owner_all,
                        fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(dir_, ignored);
    dir_.clear();
  }

  // Writes a file in the test folder and lists it as a drop would.
  std::string Make(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    WriteFile(path, content);
    return path;
  }
  void List(const std::string& path) {
    FileInfo info;
    ASSERT_EQ(env_->GetInfo(path, &info), FsStatus::kOk) << path;
    ASSERT_EQ(files_->AddFileRow(path, info.attributes, info.size,
                                settings_.language),
              AddResult::kAdded);
  }
  std::string MakeListed(const std::string& name, const std::string& content) {
    const std::string path = Make(name, content);
    List(path);
    return path;
  }

  void Run() {
    ASSERT_TRUE(run_->StartKillRun());
    for (int guard = 0; view_->armed && guard < 10000; ++guard) {
      run_->KillTimerTick();
    }
    ASSERT_EQ(view_->activity, Activity::kDone);
  }

  void SetMessage(const std::string& text) {
    settings_.funnyMessage.fill(0);
    std::copy(text.begin(), text.end(), settings_.funnyMessage.begin());
    settings_.funnyMessageLength = static_cast<uint8_t>(text.size());
  }

  std::string dir_;
  std::unique_ptr<PosixEnv> real_;
  std::unique_ptr<ObservedEnv> env_;
  SettingsRecord settings_;
  std::unique_ptr<FileList> files_;
  std::unique_ptr<FillPool> fill_;
  std::unique_ptr<FakeRunView> view_;
  std::unique_ptr<KillRun> run_;
};

TEST_F(KillStepFilesTest, EveryPassWritesTheMessageThenThePatternFromItsStart) {
  struct {
    size_t size;
    bool message;
  } const cases[] = {{0, true},     {10, true},     {50, true},
                     {65536, true}, {100000, true}, {65536, false}};
  const std::string message = Content(50, 'M');
  SetMessage(message);
  settings_.passes = 3;
  std::vector<std::string> paths;
  for (size_t i = 0; i < std::size(cases); ++i) {
    paths.push_back(
        MakeListed("f" + std::to_string(i), Content(cases[i].size, 'a' + i)));
  }
  // The message is read for each file as it is processed.
  ASSERT_TRUE(run_->StartKillRun());
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (!cases[i].message) settings_.funnyMessageLength = 0;
    run_->KillTimerTick();
    if (!cases[i].message) SetMessage(message);
  }
  ASSERT_EQ(view_->activity, Activity::kDone);

  // A second pool on the same clock readings gives the same pass blocks.
  ObservedEnv clock(*real_);
  FillPool reference(clock);
  reference.SetOddWordMaskFromTickCount();
  reference.BuildFillPool();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].size);
    const size_t size = cases[i].size;
    const size_t m = cases[i].message ? std::min(size, message.size()) : 0;
    const std::vector<std::string>& synced = env_->synced[paths[i]];
    ASSERT_EQ(synced.size(), 3u);
    for (int pass = 0; pass < 3; ++pass) {
      reference.RefreshPassBuffer();
      std::string expected = message.substr(0, m);
      const char* block = reinterpret_cast<const char*>(reference.pass_buffer());
      for (size_t at = m; at < size; ++at) {
        expected.push_back(block[(at - m) % FillPool::kBlockBytes]);
      }
      EXPECT_EQ(synced[pass], expected) << "pass " << pass;
    }
    EXPECT_EQ(files_->row(i).status, RowStatus::kFilled);
    EXPECT_EQ(ReadFile(files_->row(i).path), synced[2]);
    EXPECT_FALSE(fs::exists(paths[i]));
  }
}

TEST_F(KillStepFilesTest, RenamesShareOneCounterOrDeleteTheFiles) {
  for (bool delete_files : {false, true}) {
    SCOPED_TRACE(delete_files);
    Reset();
    view_->delete_box = delete_files;
    const std::string a = MakeListed("one/a.txt", "alpha");
    const std::string b = MakeListed("two/b.txt", "beta");
    Run();
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    if (delete_files) {
      EXPECT_EQ(files_->size(), 0u);
      EXPECT_TRUE(fs::is_empty(dir_ + "/one"));
      EXPECT_TRUE(fs::is_empty(dir_ + "/two"));
      EXPECT_EQ(run_->rename_counter(), 0u);
    } else {
      ASSERT_EQ(files_->size(), 2u);
      EXPECT_EQ(files_->row(0).path, dir_ + "/one/00000001");
      EXPECT_EQ(files_->row(1).path, dir_ + "/two/00000002");
      EXPECT_EQ(ReadFile(files_->row(0).path)->size(), 5u);
      EXPECT_EQ(ReadFile(files_->row(1).path)->size(), 4u);
      EXPECT_NE(ReadFile(files_->row(0).path), "alpha");
      EXPECT_EQ(files_->row(0).status, RowStatus::kFilled);
      EXPECT_EQ(run_->rename_counter(), 2u);
      // The renamed rows are listed under their new names only.
      EXPECT_TRUE(files_->IsListed(dir_ + "/one/00000001"));
      EXPECT_FALSE(files_->IsListed(a));
    }
  }
}

TEST_F(KillStepFilesTest, AnExistingHexNameIsNeverReplaced) {
  const std::string taken = Make("00000001", "precious bytes");
  chmod(taken.c_str(), 0640);
  MakeListed("a", "doomed content");
  Run();
  EXPECT_EQ(ReadFile(taken), "precious bytes");
  struct stat st;
  ASSERT_EQ(stat(taken.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(files_->row(0).path, dir_ + "/00000002");
  EXPECT_EQ(ReadFile(dir_ + "/00000002")->size(), 14u);
}

TEST_F(KillStepFilesTest, TheCounterStartsOverAfterADelete) {
  view_->delete_box = true;
  MakeListed("a", "first");
  Run();
  EXPECT_EQ(run_->rename_counter(), 0u);
  view_->delete_box = false;
  MakeListed("b", "second");
  Run();
  EXPECT_EQ(files_->row(0).path, dir_ + "/00000001");
  EXPECT_FALSE(fs::exists(dir_ + "/00000002"));
}

TEST_F(KillStepFilesTest, ReadOnlyFilesAreSkippedOrDestroyedAsAllowed) {
  for (bool allow : {false, true}) {
    SCOPED_TRACE(allow);
    Reset();
    const std::string path = Make("ro", "read-only secret");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    List(path);
    view_->allow_read_only = allow;
    Run();
    ASSERT_EQ(view_->read_only_questions, 1);
    struct stat st;
    if (!allow) {
      EXPECT_EQ(files_->row(0).status, RowStatus::kReadOnly);
      EXPECT_EQ(ReadFile(path), "read-only secret");
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0444u);
    } else {
      EXPECT_EQ(files_->row(0).status, RowStatus::kFilled);
      EXPECT_FALSE(fs::exists(path));
      const std::string renamed = dir_ + "/00000001";
      EXPECT_NE(ReadFile(renamed), "read-only secret");
      ASSERT_EQ(stat(renamed.c_str(), &st), 0);
      EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    }
  }
}

TEST_F(KillStepFilesTest, FilesInUseByAnotherProcessAreLeftAlone) {
  for (bool lock : {false, true}) {
    SCOPED_TRACE(lock ? "flock" : "open");
    Reset();
    view_->delete_box = true;
    const std::string held = MakeListed("held", "in use elsewhere");
    MakeListed("free", "nobody holds this");
    {
      OtherProcess other(held, lock);
      ASSERT_TRUE(other.ready());
      Run();
    }
    ASSERT_EQ(files_->size(), 1u);  // the free file is gone with its row
    EXPECT_EQ(files_->row(0).path, held);
    EXPECT_EQ(files_->row(0).status, RowStatus::kBusy);
    EXPECT_EQ(ReadFile(held), "in use elsewhere");
  }
}

TEST_F(KillStepFilesTest, GoneOrSwappedFilesAreNotFoundAndNothingIsFollowed) {
  enum Swap { kVanished, kSymlink, kFifo };
  for (Swap swap : {kVanished, kSymlink, kFifo}) {
    SCOPED_TRACE(swap);
    Reset();
    view_->delete_box = true;
    const std::string target = Make("target", "must stay");
    const std::string path = MakeListed("a", "listed as a file");
    ASSERT_EQ(unlink(path.c_str()), 0);
    if (swap == kSymlink) {
      ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    }
    if (swap == kFifo) {
      ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    }
    Run();
    ASSERT_EQ(files_->size(), 1u);
    EXPECT_EQ(files_->row(0).status, RowStatus::kNotFound);
    EXPECT_EQ(files_->row(0).path, path);
    EXPECT_EQ(ReadFile(target), "must stay");
    struct stat st;
    EXPECT_EQ(lstat(path.c_str(), &st) == 0, swap != kVanished);
    if (swap == kSymlink) {
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
    if (swap == kFifo) {
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
    EXPECT_FALSE(fs::exists(dir_ + "/00000001"));
  }
}

}  // namespace
}  // namespace quilvarden
