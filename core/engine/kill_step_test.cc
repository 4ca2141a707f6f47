// Kill runs over real files in a fresh temporary folder, through PosixEnv.
// Other processes, locks, symlinks and FIFOs are made with the system's own
// calls (through the shared real-file helpers), as a user's other programs
// would make them.

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/kill_run.h"
#include "gtest/gtest.h"
#include "platform/posix/posix_env.h"
#include "testing/fake_run_view.h"
#include "testing/listed_location.h"
#include "testing/real_files.h"

namespace quilvarden {
namespace {

namespace fs = std::filesystem;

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
  FsStatus OpenTree(const std::string& folder,
                    std::unique_ptr<FolderTree>* tree) override {
    return real_.OpenTree(folder, tree);
  }
  FsStatus GetInfoAt(const FileLocation& where, FileInfo* info) override {
    return real_.GetInfoAt(where, info);
  }
  FsStatus ClearReadOnly(const FileLocation& where) override {
    return real_.ClearReadOnly(where);
  }
  FsStatus OpenForOverwrite(const FileLocation& where,
                            std::unique_ptr<OverwriteFile>* file) override {
    std::unique_ptr<OverwriteFile> inner;
    const FsStatus status = real_.OpenForOverwrite(where, &inner);
    if (status == FsStatus::kOk) {
      *file = std::make_unique<Capture>(std::move(inner),
                                        where.root + where.below, this);
    }
    return status;
  }

 private:
  class Capture : public OverwriteFile {
   public:
    Capture(std::unique_ptr<OverwriteFile> inner, std::string path,
            ObservedEnv* env)
        : inner_(std::move(inner)), path_(std::move(path)), env_(env) {}
    uint64_t size() const override { return inner_->size(); }
    const std::string& name() const override { return inner_->name(); }
    bool removed() const override { return inner_->removed(); }
    FsStatus CurrentSize(uint64_t* size) override {
      return inner_->CurrentSize(size);
    }
    FsStatus RenameNoReplace(const std::string& new_name) override {
      return inner_->RenameNoReplace(new_name);
    }
    FsStatus Remove() override { return inner_->Remove(); }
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
      env_->synced[path_].push_back(ReadTextFile(path_).value_or("<gone>"));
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

class KillStepFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  // A fresh temporary folder and a fresh program state over it.
  void Reset() {
    folder_.reset();
    folder_ = std::make_unique<TempFolder>();
    ASSERT_FALSE(folder_->path().empty());
    dir_ = folder_->path();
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

  // Writes a file in the test folder and lists it as a drop would.
  std::string Make(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_TRUE(WriteTextFile(path, content)) << path;
    return path;
  }
  void List(const std::string& path) {
    FileInfo info;
    ASSERT_EQ(env_->GetInfo(path, &info), FsStatus::kOk) << path;
    ASSERT_EQ(files_->AddFileRow(path, info.attributes, info.size,
                                 settings_.language, OriginOf(*env_, path)),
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

  std::unique_ptr<TempFolder> folder_;
  std::string dir_;  // folder_->path()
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
      const char* block =
          reinterpret_cast<const char*>(reference.pass_buffer());
      for (size_t at = m; at < size; ++at) {
        expected.push_back(block[(at - m) % FillPool::kBlockBytes]);
      }
      EXPECT_EQ(synced[pass], expected) << "pass " << pass;
    }
    EXPECT_EQ(files_->row(i).status, RowStatus::kFilled);
    EXPECT_EQ(ReadTextFile(files_->row(i).path), synced[2]);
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
      EXPECT_EQ(ReadTextFile(files_->row(0).path)->size(), 5u);
      EXPECT_EQ(ReadTextFile(files_->row(1).path)->size(), 4u);
      EXPECT_NE(ReadTextFile(files_->row(0).path), "alpha");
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
  SetMode(taken, 0640);
  MakeListed("a", "doomed content");
  Run();
  EXPECT_EQ(ReadTextFile(taken), "precious bytes");
  const int mode = ModeOf(taken);
  ASSERT_NE(mode, -1);
  EXPECT_EQ(mode, 0640);
  EXPECT_EQ(files_->row(0).path, dir_ + "/00000002");
  EXPECT_EQ(ReadTextFile(dir_ + "/00000002")->size(), 14u);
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
    ASSERT_TRUE(SetMode(path, 0444));
    List(path);
    view_->allow_read_only = allow;
    Run();
    ASSERT_EQ(view_->read_only_questions, 1);
    if (!allow) {
      EXPECT_EQ(files_->row(0).status, RowStatus::kReadOnly);
      EXPECT_EQ(ReadTextFile(path), "read-only secret");
      const int mode = ModeOf(path);
      ASSERT_NE(mode, -1);
      EXPECT_EQ(mode & 0777, 0444);
    } else {
      EXPECT_EQ(files_->row(0).status, RowStatus::kFilled);
      EXPECT_FALSE(fs::exists(path));
      const std::string renamed = dir_ + "/00000001";
      EXPECT_NE(ReadTextFile(renamed), "read-only secret");
      const int mode = ModeOf(renamed);
      ASSERT_NE(mode, -1);
      EXPECT_NE(mode & 0200, 0);  // owner write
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
      FileHolder other(held,
                       lock ? HoldKind::kFlock : HoldKind::kOpenForReading);
      ASSERT_TRUE(other.holding());
      Run();
    }
    ASSERT_EQ(files_->size(), 1u);  // the free file is gone with its row
    EXPECT_EQ(files_->row(0).path, held);
    EXPECT_EQ(files_->row(0).status, RowStatus::kBusy);
    EXPECT_EQ(ReadTextFile(held), "in use elsewhere");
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
    ASSERT_TRUE(RemoveFile(path));
    if (swap == kSymlink) {
      ASSERT_TRUE(MakeSymlink(target, path));
    }
    if (swap == kFifo) {
      ASSERT_TRUE(MakeFifo(path, 0666));
    }
    Run();
    ASSERT_EQ(files_->size(), 1u);
    EXPECT_EQ(files_->row(0).status, RowStatus::kNotFound);
    EXPECT_EQ(files_->row(0).path, path);
    EXPECT_EQ(ReadTextFile(target), "must stay");
    EXPECT_EQ(Exists(path), swap != kVanished);
    if (swap == kSymlink) {
      EXPECT_TRUE(IsSymlink(path));
    }
    if (swap == kFifo) {
      EXPECT_TRUE(IsFifo(path));
    }
    EXPECT_FALSE(fs::exists(dir_ + "/00000001"));
  }
}

}  // namespace
}  // namespace quilvarden
