// The kill step's outcomes for failures that a real disk cannot be made to
// show on demand, through the fault-injecting in-memory Env.

#include <string>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/kill_job.h"
#include "core/engine/kill_run.h"
#include "core/engine/overwrite_passes.h"
#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/fake_run_test.h"
#include "test_support/fake_run_view.h"
#include "test_support/fake_run_world.h"
#include "test_support/listed_location.h"

namespace quilvarden {
namespace {

class KillStepFaultsTest : public FakeRunTest {
 protected:
  KillStepFaultsTest() {
    settings_.passes = 2;
    view_.delete_box = true;
  }

  // The run to its end, which is "Done.".
  void Run() {
    FakeRunTest::Run();
    ASSERT_EQ(view_.activity, Activity::kDone);
  }

  std::vector<std::string> RenameTargets() const {
    return EventPaths(FakeOp::kRename);
  }
};

// "Cannot tell" never counts as "not held": a file opened while no one
// could tell whether another process holds it is closed untouched and its
// row says so; one found free by looking at the processes is destroyed,
// and its row says what was looked at.
TEST_F(KillStepFaultsTest, AFileNoOneCanTellIsFreeIsLeftUntouched) {
  struct {
    const char* name;
    HoldCheck check;
    bool delete_files;
    RowStatus status;  // kQueued: the row left the list
    uint8_t notes;
  } const cases[] = {
      {"the system answered", HoldCheck::kSystem, true, RowStatus::kQueued, 0},
      {"looked at every process, kept", HoldCheck::kProcessesLooked, false,
       RowStatus::kFilled, kNoteHoldersLooked},
      {"looked at every process, deleted", HoldCheck::kProcessesLooked, true,
       RowStatus::kQueued, 0},
      {"no one could tell", HoldCheck::kUnknown, true, RowStatus::kHoldUnknown,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRunWorld world;
    auto& [env, settings, files, fill, view, run] = world;
    view.delete_box = c.delete_files;
    env.AddFile("/d/f", "secret");
    env.SetHoldCheck("/d/f", c.check);
    files.AddFileRow("/d/f", 0, 6, Language::kEnglish, OriginOf(env, "/d/f"));
    ASSERT_TRUE(run.StartKillRun());
    run.KillTimerTick();
    ASSERT_EQ(view.activity, Activity::kDone);
    if (c.status == RowStatus::kQueued) {
      EXPECT_EQ(files.size(), 0u);
      EXPECT_TRUE(env.Names("/d").empty());
      continue;
    }
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.row(0).status, c.status);
    EXPECT_EQ(files.row(0).notes, c.notes);
    if (c.status == RowStatus::kHoldUnknown) {
      EXPECT_EQ(env.Content("/d/f"), "secret");
      EXPECT_EQ(env.WriteCalls("/d/f"), 0u);
      EXPECT_EQ(env.OpenHandles("/d/f"), 0);
    } else {
      EXPECT_EQ(env.BytesWritten(files.row(0).path), 6u);
    }
  }
}

TEST_F(KillStepFaultsTest, AFailedWriteSyncOrCloseIsAWriteError) {
  struct {
    const char* name;
    FakeOp op;
  } const cases[] = {{"write", FakeOp::kWrite},
                     {"sync", FakeOp::kSync},
                     {"close", FakeOp::kClose}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRunWorld world;
    auto& [env, settings, files, fill, view, run] = world;
    settings.passes = 3;
    view.delete_box = true;
    env.AddFile("/d/bad", "sensitive");
    env.AddFile("/d/good", "also sensitive");
    files.AddFileRow("/d/bad", 0, 9, Language::kRussian,
                     OriginOf(env, "/d/bad"));
    files.AddFileRow("/d/good", 0, 14, Language::kRussian,
                     OriginOf(env, "/d/good"));
    env.FailOp(c.op, "/d/bad", FsStatus::kIoError, 1);
    ASSERT_TRUE(run.StartKillRun());
    for (int guard = 0; view.armed && guard < 100; ++guard) {
      run.KillTimerTick();
    }
    // The bad file keeps its name and row; the run went on and destroyed
    // the next file.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.row(0).path, "/d/bad");
    EXPECT_EQ(files.row(0).status, RowStatus::kWriteError);
    EXPECT_TRUE(env.Exists("/d/bad"));
    EXPECT_FALSE(env.Exists("/d/good"));
    EXPECT_EQ(env.OpenHandles("/d/bad"), 0);
    for (const FakeEvent& e : env.events()) {
      EXPECT_FALSE(e.op == FakeOp::kRename && e.path == "/d/bad");
    }
    // Only the bad file's bytes are missing from the total bar.
    EXPECT_EQ(view.total_done, 14u);
    EXPECT_EQ(view.activity, Activity::kDone);
  }
}

TEST_F(KillStepFaultsTest, AWriteFailingMidwayStopsThePasses) {
  List("/d/f", std::string(200000, 'x'));
  env_.FailWrites("/d/f", WriteFault{100000, 0, FsStatus::kIoError});
  Run();
  EXPECT_EQ(files_.row(0).status, RowStatus::kWriteError);
  EXPECT_EQ(env_.BytesWritten("/d/f"), 100000u);
  EXPECT_EQ(env_.Syncs("/d/f"), 0u);
}

TEST_F(KillStepFaultsTest, OpenFailuresLeaveTheFileUntouched) {
  struct {
    FsStatus open;
    RowStatus row;
  } const cases[] = {
      {FsStatus::kNotFound, RowStatus::kNotFound},
      {FsStatus::kAccessDenied, RowStatus::kAccessDenied},
      {FsStatus::kBusy, RowStatus::kBusy},
      {FsStatus::kIoError, RowStatus::kWriteError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.open));
    FakeRunWorld world;
    auto& [env, settings, files, fill, view, run] = world;
    view.delete_box = true;
    env.AddFile("/d/f", "keep me");
    files.AddFileRow("/d/f", 0, 7, Language::kRussian, OriginOf(env, "/d/f"));
    env.FailOp(FakeOp::kOpen, "/d/f", c.open);
    ASSERT_TRUE(run.StartKillRun());
    run.KillTimerTick();
    EXPECT_EQ(files.row(0).status, c.row);
    EXPECT_EQ(env.Content("/d/f"), "keep me");
    EXPECT_EQ(view.total_done, 0u);
    EXPECT_EQ(view.activity, Activity::kDone);
  }
}

TEST_F(KillStepFaultsTest, AReadOnlyMarkThatCannotBeClearedFailsTheOpen) {
  env_.AddFile("/d/ro", "guarded");
  env_.SetReadOnly("/d/ro", true);
  files_.AddFileRow("/d/ro", kAttrReadOnly, 7, Language::kRussian,
                    OriginOf(env_, "/d/ro"));
  env_.FailOp(FakeOp::kClearReadOnly, "/d/ro", FsStatus::kAccessDenied);
  view_.process_read_only_box = true;
  Run();
  EXPECT_EQ(files_.row(0).status, RowStatus::kAccessDenied);
  EXPECT_EQ(env_.Content("/d/ro"), "guarded");
}

TEST_F(KillStepFaultsTest, RenameOutcomes) {
  struct {
    const char* name;
    FsStatus rename;
    RowStatus row;
  } const cases[] = {
      // The file went away after it was overwritten.
      {"gone", FsStatus::kNotFound, RowStatus::kNotFound},
      // Any other refusal keeps the overwritten file under its own name,
      // and the row says so.
      {"refused", FsStatus::kAccessDenied, RowStatus::kFilledNotRenamed},
      {"failed", FsStatus::kIoError, RowStatus::kFilledNotRenamed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRunWorld world;
    auto& [env, settings, files, fill, view, run] = world;
    view.delete_box = true;
    env.AddFile("/d/f", "content");
    files.AddFileRow("/d/f", 0, 7, Language::kRussian, OriginOf(env, "/d/f"));
    env.FailOp(FakeOp::kRename, "/d/f", c.rename);
    ASSERT_TRUE(run.StartKillRun());
    run.KillTimerTick();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.row(0).path, "/d/f");
    EXPECT_EQ(files.row(0).status, c.row);
    EXPECT_EQ(env.BytesWritten("/d/f"), 7u);
    EXPECT_TRUE(env.Exists("/d/f"));  // never deleted under its own name
    for (const FakeEvent& e : env.events()) EXPECT_NE(e.op, FakeOp::kDelete);
    EXPECT_EQ(view.activity, Activity::kDone);
  }
}

// A rename or delete can be made and then fail to reach the device (the
// folder's sync fails): the row follows the file to where it really is,
// and stays even once the file is deleted, since after a crash the file
// may be back.
TEST_F(KillStepFaultsTest, ANameChangeMadeButNotSyncedIsFollowed) {
  for (const bool delete_files : {false, true}) {
    SCOPED_TRACE(delete_files ? "delete" : "keep");
    FakeRunWorld world;
    auto& [env, settings, files, fill, view, run] = world;
    settings.deleteFiles = delete_files ? 1 : 0;
    view.delete_box = delete_files;
    env.AddFile("/d/f", "content");
    files.AddFileRow("/d/f", 0, 7, Language::kRussian, OriginOf(env, "/d/f"));
    // Each name change is made, and the call then answers an I/O error:
    // the folder's sync failed.
    env.FailOp(FakeOp::kFolderSync, "/d", FsStatus::kIoError);
    ASSERT_TRUE(run.StartKillRun());
    run.KillTimerTick();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.row(0).path, "/d/00000001");
    EXPECT_TRUE(files.IsListed("/d/00000001"));
    EXPECT_EQ(files.row(0).status, delete_files ? RowStatus::kDeletedNotSynced
                                                : RowStatus::kRenamedNotSynced);
    EXPECT_EQ(env.Exists("/d/00000001"), !delete_files);
    EXPECT_EQ(view.activity, Activity::kDone);
  }
}

TEST_F(KillStepFaultsTest,
       TakenNamesAreSkippedAndTheCounterRestartsAfterADelete) {
  env_.AddFile("/d/00000001", "not listed");
  List("/d/a", "1");
  List("/d/b", "2");
  List("/e/c", "3");
  env_.FailOp(FakeOp::kDelete, "/d/00000002", FsStatus::kIoError, 1);
  Run();
  // a: 1 is taken, 2 is free; its delete fails (the row says so), so the
  // counter goes on.
  // b: 3, deleted; the counter starts over. c, in another folder: 1.
  EXPECT_EQ(RenameTargets(),
            (std::vector<std::string>{"/d/00000001", "/d/00000002",
                                      "/d/00000003", "/e/00000001"}));
  ASSERT_EQ(files_.size(), 1u);
  EXPECT_EQ(files_.row(0).path, "/d/00000002");
  EXPECT_EQ(files_.row(0).status, RowStatus::kFilledNotDeleted);
  EXPECT_EQ(env_.Content("/d/00000001"), "not listed");
  EXPECT_EQ(run_.rename_counter(), 0u);
}

TEST_F(KillStepFaultsTest, AFileShorterThanTheMessageGetsOnlyItsStart) {
  const std::string text = "0123456789abcdefghij";
  std::copy(text.begin(), text.end(), settings_.funnyMessage.begin());
  settings_.funnyMessageLength = static_cast<uint8_t>(text.size());
  view_.delete_box = false;
  List("/d/short", "abcdefg");
  Run();
  EXPECT_EQ(env_.Content("/d/00000001"), "0123456");
}

TEST(RenameTargetTest, EightHexDigitsInTheSameFolder) {
  struct {
    const char* listed;
    uint32_t counter;
    const char* target;
  } const cases[] = {
      {"/d/a.txt", 1, "/d/00000001"},
      {"/d/a.txt", 255, "/d/000000ff"},
      {"/d/a.txt", 0xffffffffu, "/d/ffffffff"},
      {"/d/a.txt", 0, "/d/00000000"},
      {"/top", 0xabc, "/00000abc"},
      {"bare", 16, "00000010"},
      {"/odd\xff\n/x.bin", 2, "/odd\xff\n/00000002"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenameTarget(c.listed, c.counter), c.target) << c.listed;
  }
}

// Windows paths split at their last separator of either kind, and never
// above their root.
TEST(RenameTargetTest, WindowsPathsKeepTheirFolderAndRoot) {
  struct {
    const char* listed;
    const char* target;
  } const cases[] = {
      {"C:\\d\\f.txt", "C:\\d\\00000001"},
      {"C:\\f.txt", "C:\\00000001"},
      {"C:/d/f", "C:/d/00000001"},
      {"C:\\d/e\\both.", "C:\\d/e\\00000001"},
      {"C:f", "C:00000001"},
      {"\\\\server\\share\\f", "\\\\server\\share\\00000001"},
      {"\\\\?\\C:\\d\\f", "\\\\?\\C:\\d\\00000001"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenameTarget(c.listed, 1, PathStyle::kWindows), c.target)
        << c.listed;
  }
}

// A kill on a Windows tree renames the file in its own folder, and the row
// follows it there.
TEST(RenameTargetTest, KillOnAWindowsTreeRenamesInTheFilesFolder) {
  FakeEnv env(PathStyle::kWindows);
  env.AddFile("C:\\d\\f.txt", "abc");
  FillPool fill(env);
  fill.BuildFillPool();
  FileList list(4);
  AcceptDrop(env, list, {"C:\\d\\f.txt"}, Language::kEnglish);
  ASSERT_EQ(list.size(), 1u);
  KillJob job;
  job.row = list.row(0);
  job.message = "m";
  const KillJobOutcome outcome = RunKillJob(env, fill, job, {});
  EXPECT_TRUE(outcome.renamed);
  EXPECT_EQ(outcome.new_path, "C:\\d\\00000001");
  EXPECT_EQ(env.Content("C:\\d\\00000001").value_or("").size(), 3u);
  EXPECT_FALSE(env.Exists("C:\\d\\f.txt"));
}

// Opens and overwrites with a progress callback, as the run does it.
TEST(OverwritePassesTest, ProgressIsToldPerPassAndNeverPastTheSize) {
  FakeEnv env;
  FillPool fill(env);
  fill.BuildFillPool();
  const uint64_t size = 40ull * 65536 * kCopiesPerWrite / 10 + 123;
  env.AddSizedFile("/big", size);
  std::vector<std::pair<uint64_t, uint64_t>> told;
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(OpenListed(env, "/big", &file), FsStatus::kOk);
  const OverwriteResult result = OverwritePasses(
      *file, fill, 2, "hello",
      [&](uint64_t done, uint64_t total) { told.emplace_back(done, total); });
  EXPECT_EQ(result.stage, OverwriteStage::kDone);
  EXPECT_EQ(result.size, size);
  EXPECT_EQ(env.BytesWritten("/big"), 2 * size);
  EXPECT_EQ(env.Syncs("/big"), 2u);
  int pass_starts = 0;
  uint64_t last = 0;
  for (const auto& [done, total] : told) {
    EXPECT_EQ(total, size);
    if (done == 0) {
      ++pass_starts;
    } else {
      EXPECT_GT(done, last);
    }
    last = done;
  }
  EXPECT_EQ(pass_starts, 2);
  EXPECT_EQ(last, size);
}

}  // namespace
}  // namespace quilvarden
