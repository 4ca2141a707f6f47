// Kill runs over real files in a fresh temporary folder, through the
// system's own Env. Other processes' handles, locks, symlinks and FIFOs are
// made with the system's own calls, as a user's other programs would make
// them.

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/kill_run.h"
#include "gtest/gtest.h"
#include "test_support/fake_run_view.h"
#include "test_support/forwarding_env.h"
#include "test_support/listed_location.h"
#include "test_support/real_folder.h"
#ifndef _WIN32
#include "test_support/real_files.h"
#endif

namespace quilvarden {
namespace {

// Every other reader of a file opened for overwriting is kept off it:
// Windows refuses it, and on Linux a read that does not wait is refused
// while the write lease is held. The bytes that reached the file are read
// once it is closed.
constexpr bool kReadWhileOpen = false;

// Distinct, repeatable content of `size` bytes.
std::string Content(size_t size, char seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

// The system's Env with a clock that moves by 3 ms at every reading, so
// that the fill of every pass can be derived again, and with the content
// of every file as written when each sync was asked for.
class ObservedEnv : public ForwardingEnv {
 public:
  explicit ObservedEnv(RealFolder& folder)
      : ForwardingEnv(folder.env()), folder_(folder) {}

  // The file's content at each sync, by the path it was opened under.
  std::map<std::string, std::vector<std::string>> synced;
  // Called once, right after the first bytes of a file were written.
  std::function<void()> after_first_write;
  // Whether each sync reads the file back by the path it was opened under.
  bool read_back = kReadWhileOpen;

  bool CreateInstanceMarker() override { return false; }
  uint32_t TickCount() override { return ticks_ += 3; }
  uint16_t SystemDefaultLangId() override { return 0x0409; }
  uint16_t UserDefaultLangId() override { return 0x0409; }
  FsStatus OpenForOverwrite(const FileLocation& where,
                            std::unique_ptr<OverwriteFile>* file) override {
    opening_ = where.root + where.below;
    return ForwardingEnv::OpenForOverwrite(where, file);
  }

 private:
  // Keeps an image of the file from the bytes written through it.
  class Capture : public ForwardingOverwriteFile {
   public:
    Capture(std::unique_ptr<OverwriteFile> inner, std::string path,
            ObservedEnv* env)
        : ForwardingOverwriteFile(std::move(inner)),
          path_(std::move(path)),
          env_(env),
          image_(size(), '\0') {}
    FsStatus WriteAt(uint64_t offset, const uint8_t* data,
                     size_t count) override {
      Put(offset, data, count);
      return Written(ForwardingOverwriteFile::WriteAt(offset, data, count));
    }
    FsStatus WriteCopiesAt(uint64_t offset, const uint8_t* block,
                           size_t block_size, size_t copies) override {
      for (size_t i = 0; i < copies; ++i) {
        Put(offset + i * block_size, block, block_size);
      }
      return Written(ForwardingOverwriteFile::WriteCopiesAt(
          offset, block, block_size, copies));
    }
    FsStatus Sync() override {
      const FsStatus status = ForwardingOverwriteFile::Sync();
      if (env_->read_back) {
        EXPECT_EQ(env_->folder_.ReadFile(path_), image_)
            << path_ << ": the bytes written did not reach the file";
      }
      env_->synced[path_].push_back(image_);
      return status;
    }

   private:
    FsStatus Written(FsStatus status) {
      if (env_->after_first_write) {
        const std::function<void()> act = std::move(env_->after_first_write);
        env_->after_first_write = nullptr;
        act();
      }
      return status;
    }
    void Put(uint64_t offset, const uint8_t* data, size_t count) {
      if (offset + count > image_.size()) image_.resize(offset + count);
      std::copy(data, data + count, image_.begin() + offset);
    }

    std::string path_;
    ObservedEnv* env_;
    std::string image_;
  };

  std::unique_ptr<OverwriteFile> Wrap(
      std::unique_ptr<OverwriteFile> opened) override {
    return std::make_unique<Capture>(std::move(opened), opening_, this);
  }

  RealFolder& folder_;
  std::string opening_;
  uint32_t ticks_ = 1000;
};

class KillStepFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  // A fresh temporary folder and a fresh program state over it.
  void Reset() {
    run_.reset();
    env_.reset();
    folder_.reset();
    folder_ = std::make_unique<RealFolder>();
    ASSERT_FALSE(folder_->path().empty());
    env_ = std::make_unique<ObservedEnv>(*folder_);
    settings_ = SettingsRecord();
    settings_.language = Language::kEnglish;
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
    const std::string path = At(name);
    EXPECT_TRUE(folder_->WriteFile(path, content)) << path;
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

  // The entry `relative` of the test folder.
  std::string At(const std::string& relative) const {
    return folder_->At(relative);
  }
  std::optional<std::string> Read(const std::string& path) {
    return folder_->ReadFile(path);
  }
  bool Exists(const std::string& path) { return folder_->Exists(path); }

  // The status of a file every pass was written to, in the test folder's
  // file system (see FilledStatusAt), and whether such a file, deleted,
  // leaves the list there.
  RowStatus Filled() {
    const std::string probe = Make(".probe", "p");
    const RowStatus status = FilledStatusAt(*env_, probe);
    folder_->RemoveFile(probe);
    return status;
  }
  bool DeletedRowsLeave() { return Filled() == RowStatus::kFilled; }

  std::unique_ptr<RealFolder> folder_;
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
  ObservedEnv clock(*folder_);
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
    EXPECT_EQ(files_->row(i).status, Filled());
    EXPECT_EQ(Read(files_->row(i).path), synced[2]);
    EXPECT_FALSE(Exists(paths[i]));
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
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    if (delete_files) {
      EXPECT_EQ(files_->size(), DeletedRowsLeave() ? 0u : 2u);
      EXPECT_TRUE(folder_->IsEmptyFolder(At("one")));
      EXPECT_TRUE(folder_->IsEmptyFolder(At("two")));
      EXPECT_EQ(run_->rename_counter(), 0u);
    } else {
      ASSERT_EQ(files_->size(), 2u);
      EXPECT_EQ(files_->row(0).path, At("one/00000001"));
      EXPECT_EQ(files_->row(1).path, At("two/00000002"));
      EXPECT_EQ(Read(files_->row(0).path)->size(), 5u);
      EXPECT_EQ(Read(files_->row(1).path)->size(), 4u);
      EXPECT_NE(Read(files_->row(0).path), "alpha");
      EXPECT_EQ(files_->row(0).status, Filled());
      EXPECT_EQ(run_->rename_counter(), 2u);
      // The renamed rows are listed under their new names only.
      EXPECT_TRUE(files_->IsListed(At("one/00000001")));
      EXPECT_FALSE(files_->IsListed(a));
    }
  }
}

TEST_F(KillStepFilesTest, AnExistingHexNameIsNeverReplaced) {
  const std::string taken = Make("00000001", "precious bytes");
  FileInfo before;
  ASSERT_EQ(env_->GetInfo(taken, &before), FsStatus::kOk);
  MakeListed("a", "doomed content");
  Run();
  EXPECT_EQ(Read(taken), "precious bytes");
  FileInfo after;
  ASSERT_EQ(env_->GetInfo(taken, &after), FsStatus::kOk);
  EXPECT_EQ(after.id, before.id) << "the taken name holds another file now";
  EXPECT_EQ(files_->row(0).path, At("00000002"));
  EXPECT_EQ(Read(At("00000002"))->size(), 14u);
}

TEST_F(KillStepFilesTest, TheCounterStartsOverAfterADelete) {
  view_->delete_box = true;
  MakeListed("a", "first");
  Run();
  EXPECT_EQ(run_->rename_counter(), 0u);
  view_->delete_box = false;
  MakeListed("b", "second");
  Run();
  EXPECT_EQ(files_->row(0).path, At("00000001"));
  EXPECT_FALSE(Exists(At("00000002")));
}

TEST_F(KillStepFilesTest, ReadOnlyFilesAreSkippedOrDestroyedAsAllowed) {
  for (bool allow : {false, true}) {
    SCOPED_TRACE(allow);
    Reset();
    const std::string path = Make("ro", "read-only secret");
    ASSERT_TRUE(folder_->SetReadOnly(path, true));
    List(path);
    view_->allow_read_only = allow;
    Run();
    ASSERT_EQ(view_->read_only_questions, 1);
    if (!allow) {
      EXPECT_EQ(files_->row(0).status, RowStatus::kReadOnly);
      EXPECT_EQ(Read(path), "read-only secret");
      EXPECT_EQ(folder_->IsReadOnly(path), true);
    } else {
      EXPECT_EQ(files_->row(0).status, Filled());
      EXPECT_FALSE(Exists(path));
      const std::string renamed = At("00000001");
      EXPECT_NE(Read(renamed), "read-only secret");
      EXPECT_EQ(folder_->IsReadOnly(renamed), false);
    }
  }
}

TEST_F(KillStepFilesTest, FilesInUseByAnotherProcessAreLeftAlone) {
  for (bool lock : {false, true}) {
    SCOPED_TRACE(lock ? "locked" : "open");
    Reset();
    view_->delete_box = true;
    const std::string held = MakeListed("held", "in use elsewhere");
    MakeListed("free", "nobody holds this");
    {
      OtherHolder other(
          held, lock ? OtherHolder::Kind::kLock : OtherHolder::Kind::kOpen);
      ASSERT_TRUE(other.holding());
      Run();
    }
    // The free file is gone with its row (where its placement is known).
    ASSERT_EQ(files_->size(), DeletedRowsLeave() ? 1u : 2u);
    EXPECT_EQ(files_->row(0).path, held);
    EXPECT_EQ(files_->row(0).status, RowStatus::kBusy);
    EXPECT_EQ(Read(held), "in use elsewhere");
  }
}

TEST_F(KillStepFilesTest, AFolderSwappedDuringTheOverwriteKeepsItsOwnFiles) {
  // While the file is written, its folder is moved away and someone else's
  // folder takes its name. The name changes act on the folder the file was
  // opened in, or nowhere: Windows makes them there; Wine would make them
  // through the folder's old path, which WinEnv refuses. The other folder
  // is never touched.
  view_->delete_box = true;
  env_->read_back = false;  // the path leads to the other folder's file
  MakeListed("tree/sub/secret", "listed content");
  Make("victim/secret", "victim");
  Make("victim/00000001", "victim too");
  env_->after_first_write = [&] {
    ASSERT_TRUE(folder_->Move(At("tree/sub"), At("tree/sub.old")));
    ASSERT_TRUE(folder_->Move(At("victim"), At("tree/sub")));
  };
  Run();
  EXPECT_EQ(Read(At("tree/sub/secret")), "victim");
  EXPECT_EQ(Read(At("tree/sub/00000001")), "victim too");
  EXPECT_FALSE(Exists(At("tree/sub/00000002")));
#ifdef _WIN32
  const bool deleted = files_->size() == 0;
#else
  const bool deleted = true;
#endif
  if (deleted) {
    EXPECT_EQ(files_->size(), 0u);
    EXPECT_TRUE(folder_->IsEmptyFolder(At("tree/sub.old")));
  } else {
    ASSERT_EQ(files_->size(), 1u);
    EXPECT_EQ(files_->row(0).status, RowStatus::kNotFound);
    const std::optional<std::string> kept = Read(At("tree/sub.old/secret"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_NE(kept, "listed content") << "overwritten, though not renamed";
  }
}

TEST_F(KillStepFilesTest, GoneOrSwappedFilesAreNotFoundAndNothingIsFollowed) {
  // Windows has no FIFOs, and Wine shows a symlink as the entry it leads
  // to: those swaps are made on POSIX systems only.
  enum Swap { kVanished, kReplaced, kSymlink, kFifo };
#ifdef _WIN32
  const Swap swaps[] = {kVanished, kReplaced};
#else
  const Swap swaps[] = {kVanished, kReplaced, kSymlink, kFifo};
#endif
  for (Swap swap : swaps) {
    SCOPED_TRACE(swap);
    Reset();
    view_->delete_box = true;
    const std::string target = Make("target", "must stay");
    const std::string path = MakeListed("a", "listed as a file");
    if (swap == kReplaced) {
      // Made before the listed file goes, so it cannot be given the listed
      // file's freed number.
      ASSERT_TRUE(folder_->WriteFile(At("new"), "another file, same name"));
      ASSERT_TRUE(folder_->Move(At("new"), path));
    } else {
      ASSERT_TRUE(folder_->RemoveFile(path));
    }
#ifndef _WIN32
    if (swap == kSymlink) {
      ASSERT_TRUE(MakeSymlink(target, path));
    }
    if (swap == kFifo) {
      ASSERT_TRUE(MakeFifo(path, 0666));
    }
#endif
    Run();
    ASSERT_EQ(files_->size(), 1u);
    EXPECT_EQ(files_->row(0).status, RowStatus::kNotFound);
    EXPECT_EQ(files_->row(0).path, path);
    EXPECT_EQ(Read(target), "must stay");
    EXPECT_EQ(Exists(path), swap != kVanished);
    if (swap == kReplaced) {
      EXPECT_EQ(Read(path), "another file, same name");
    }
#ifndef _WIN32
    if (swap == kSymlink) {
      EXPECT_TRUE(IsSymlink(path));
    }
    if (swap == kFifo) {
      EXPECT_TRUE(IsFifo(path));
    }
#endif
    EXPECT_FALSE(Exists(At("00000001")));
  }
}

}  // namespace
}  // namespace quilvarden
