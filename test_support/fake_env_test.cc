// FakeEnv's own promises beyond the file-system contract: faults, hooks,
// sized files, the clock queue, the options store, the event log.

#include "test_support/fake_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support/env_printers.h"
#include "test_support/listed_location.h"

namespace quilvarden {
namespace {

using ::testing::ElementsAre;

// Four different letters, so that Content shows where a copy began and where a write was cut: six
// bytes of it read "abcdab".
const uint8_t kBlock[4] = {'a', 'b', 'c', 'd'};

// EXPECT_EQ reports a failed open but does not end the test, so the caller then goes on with a
// handle that may be null.
std::unique_ptr<OverwriteFile> OpenOk(FakeEnv& env, const std::string& path) {
  std::unique_ptr<OverwriteFile> file;
  EXPECT_EQ(OpenListed(env, path, &file), FsStatus::kOk);
  return file;
}

TEST(FakeEnvFaults, FailOpCountsDownThenCallsSucceed) {
  FakeEnv env;
  env.AddFile("/f", "x");
  // The path is normalised before it becomes the fault's key, so "//f/" must hit opens of "/f".
  // The count of 2 is used up by the first two opens.
  env.FailOp(FakeOp::kOpen, "//f/", FsStatus::kBusy, 2);
  std::unique_ptr<OverwriteFile> file;
  EXPECT_EQ(OpenListed(env, "/f", &file), FsStatus::kBusy);
  EXPECT_EQ(OpenListed(env, "/f", &file), FsStatus::kBusy);
  EXPECT_EQ(OpenListed(env, "/f", &file), FsStatus::kOk);

  // Without a count the fault never runs out, so the rename below can succeed only after
  // ClearFaults. Faults are kept per call and path, which lets the delete fault stand beside this
  // one.
  env.FailOp(FakeOp::kRename, "/f", FsStatus::kAccessDenied);  // every call
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(file->RenameNoReplace("g"), FsStatus::kAccessDenied);
  }
  env.FailOp(FakeOp::kDelete, "/f", FsStatus::kIoError, 1);
  EXPECT_EQ(file->Remove(), FsStatus::kIoError);
  EXPECT_TRUE(env.Exists("/f")) << "a failed call changes nothing";
  env.ClearFaults();
  EXPECT_EQ(file->RenameNoReplace("g"), FsStatus::kOk);
  EXPECT_TRUE(env.Exists("/g"));
}

// The fake's SyncFolder syncs the folder once for what is owed, and only
// then: nothing before a rename, nothing twice.
TEST(FakeEnvTree, SyncFolderSyncsOnlyWhatIsOwed) {
  FakeEnv env;
  env.AddFile("/d/f", "x");
  auto file = OpenOk(env, "/d/f");
  ASSERT_EQ(file->Close(), FsStatus::kOk);
  // Counts afresh from the event log at each call, so the same lambda serves before and after the
  // rename.
  const auto folder_syncs = [&env] {
    return std::count_if(
        env.events().begin(), env.events().end(),
        [](const FakeEvent& e) { return e.op == FakeOp::kFolderSync; });
  };
  EXPECT_EQ(file->SyncFolder(), FsStatus::kOk);
  EXPECT_EQ(folder_syncs(), 0);
  // Changes the name but leaves the folder's sync owed. The first SyncFolder after it pays that
  // debt, and the second finds nothing left to do.
  ASSERT_EQ(file->RenameNoReplaceUnsynced("00000001"), FsStatus::kOk);
  EXPECT_EQ(folder_syncs(), 0) << "the rename's sync is put off";
  EXPECT_EQ(file->SyncFolder(), FsStatus::kOk);
  EXPECT_EQ(file->SyncFolder(), FsStatus::kOk);
  EXPECT_EQ(folder_syncs(), 1);
}

TEST(FakeEnvFaults, AFailedFolderSyncLeavesTheNameChangeMade) {
  FakeEnv env;
  env.AddFile("/d/f", "x");
  env.AddFile("/d/g", "y");
  // The key is the folder, not a file in it, and the fault has no count, so it meets both the
  // rename of f and the removal of g.
  env.FailOp(FakeOp::kFolderSync, "/d", FsStatus::kIoError);
  auto f = OpenOk(env, "/d/f");
  // The error comes from the sync that follows the rename. The status alone therefore does not
  // tell whether the name changed; name() and the tree do.
  EXPECT_EQ(f->RenameNoReplace("00000001"), FsStatus::kIoError);
  EXPECT_EQ(f->name(), "00000001");
  EXPECT_TRUE(env.Exists("/d/00000001"));
  auto g = OpenOk(env, "/d/g");
  EXPECT_EQ(g->Remove(), FsStatus::kIoError);
  EXPECT_TRUE(g->removed());
  EXPECT_FALSE(env.Exists("/d/g"));
}

TEST(FakeEnvFaults, WriteFailsAfterBytesOrAtACallAcrossHandles) {
  FakeEnv env;
  env.AddFile("/f", "________");
  env.FailWrites("/f", WriteFault{6, 0, FsStatus::kIoError});
  {
    // The block ends the first handle's life, since a file still open for overwriting would answer
    // kBusy to the second open. Its four bytes stay counted against the limit of 6.
    auto file = OpenOk(env, "/f");
    EXPECT_EQ(file->WriteCopiesAt(0, kBlock, 4, 1), FsStatus::kOk);
  }
  auto file = OpenOk(env, "/f");
  // Two bytes are left before the fault: they land, then the call fails.
  EXPECT_EQ(file->WriteCopiesAt(4, kBlock, 4, 1), FsStatus::kIoError);
  EXPECT_EQ(env.Content("/f"), "abcdab__");
  EXPECT_EQ(env.BytesWritten("/f"), 6u);

  env.AddFile("/g", "____");
  // UINT64_MAX switches the byte limit off, leaving only the failure of call 2. That call writes
  // nothing, so byte 1 keeps its '_', yet it still counts among the three write calls.
  env.FailWrites("/g", WriteFault{UINT64_MAX, 2, FsStatus::kAccessDenied});
  auto g = OpenOk(env, "/g");
  EXPECT_EQ(g->WriteAt(0, kBlock, 1), FsStatus::kOk);
  EXPECT_EQ(g->WriteAt(1, kBlock, 1), FsStatus::kAccessDenied);
  EXPECT_EQ(g->WriteAt(2, kBlock, 1), FsStatus::kOk);
  EXPECT_EQ(env.Content("/g"), "a_a_");
  EXPECT_EQ(env.WriteCalls("/g"), 3u);
}

TEST(FakeEnvFaults, ShortAndInterruptedWritesAreResumed) {
  FakeEnv env;
  env.AddFile("/f", "");
  env.SetShortWrites("/f", 3, 2);
  auto file = OpenOk(env, "/f");
  EXPECT_EQ(file->WriteCopiesAt(0, kBlock, 4, 3), FsStatus::kOk);
  EXPECT_EQ(env.Content("/f"), "abcdabcdabcd");
  // 12 bytes in pieces of 3 is four writes; attempts 2, 4 and 6 are
  // interrupted, so seven attempts.
  EXPECT_EQ(env.RawWriteCalls("/f"), 7u);
  // The attempts are resumed inside the handle, so the caller's single WriteCopiesAt counts as one
  // write call.
  EXPECT_EQ(env.WriteCalls("/f"), 1u);
}

TEST(FakeEnvFaults, SyncAndCloseFailures) {
  FakeEnv env;
  env.AddFile("/f", "x");
  env.FailOp(FakeOp::kSync, "/f", FsStatus::kIoError, 1);
  env.FailOp(FakeOp::kClose, "/f", FsStatus::kIoError, 1);
  auto file = OpenOk(env, "/f");
  EXPECT_EQ(env.OpenHandles("/f"), 1);
  EXPECT_EQ(file->Sync(), FsStatus::kIoError);
  EXPECT_EQ(file->Sync(), FsStatus::kOk);
  // Sync was called twice, but the one that failed is not counted.
  EXPECT_EQ(env.Syncs("/f"), 1u);
  EXPECT_EQ(file->Close(), FsStatus::kIoError);
  EXPECT_EQ(env.OpenHandles("/f"), 0) << "a failing close still closes";
  // The fault was good for one call and is spent, yet closing an already closed handle still
  // answers the error of the first Close.
  EXPECT_EQ(file->Close(), FsStatus::kIoError);
}

TEST(FakeEnvFaults, HookSwapsAFileForASymlinkBeforeTheOpen) {
  FakeEnv env;
  env.AddFile("/d/victim", "listed");
  env.AddFile("/elsewhere", "precious");
  // The swap waits for kOpen, so both the GetInfo below and the look OpenListed takes before
  // opening still see the regular file.
  env.SetHook([&](FakeOp op, const std::string& path) {
    if (op == FakeOp::kOpen && path == "/d/victim") {
      env.AddSymlink("/d/victim", "/elsewhere");
    }
  });
  FileInfo info;
  ASSERT_EQ(env.GetInfo("/d/victim", &info), FsStatus::kOk);
  EXPECT_EQ(info.kind, EntryKind::kRegular);
  std::unique_ptr<OverwriteFile> file;
  // The symlink now at the path is not followed as a last component and lacks the listed identity,
  // so the open finds nothing and the target stays untouched.
  EXPECT_EQ(OpenListed(env, "/d/victim", &file), FsStatus::kNotFound);
  EXPECT_EQ(env.Content("/elsewhere"), "precious");
  EXPECT_THAT(env.Names("/d"), ElementsAre("victim"));
}

TEST(FakeEnvTree, SizedFilesTrackSizeWithoutContent) {
  FakeEnv env;
  // The size is above UINT32_MAX, so a size or offset cut to 32 bits anywhere would show.
  env.AddSizedFile("/big", 5368709120u);
  FileInfo info;
  ASSERT_EQ(env.GetInfo("/big", &info), FsStatus::kOk);
  EXPECT_EQ(info.size, 5368709120u);
  auto file = OpenOk(env, "/big");
  EXPECT_EQ(file->size(), 5368709120u);
  // Two copies of 4 bytes starting 4 before the end: the first overwrites the tail, the second
  // grows the file by 4, and all 8 count as written.
  EXPECT_EQ(file->WriteCopiesAt(5368709120u - 4, kBlock, 4, 2), FsStatus::kOk);
  EXPECT_EQ(env.Size("/big"), 5368709120u + 4);
  EXPECT_EQ(env.BytesWritten("/big"), 8u);
  EXPECT_EQ(env.Content("/big"), std::nullopt);
}

TEST(FakeEnvTree, ListsInCreationOrderAndFollowsInnerSymlinks) {
  FakeEnv env;
  env.AddFile("/r/z", "");
  env.AddFolder("/r/a");
  env.AddFile("/r/m", "");
  env.AddFile("/r/z", "replaced in place");
  EXPECT_THAT(env.Names("/r"), ElementsAre("z", "a", "m"));
  // A relative target, resolved here to "/r". The link is followed in "/alias/z" because it is an
  // inner component.
  env.AddSymlink("/alias", "r");
  FileInfo info;
  ASSERT_EQ(env.GetInfo("/alias/z", &info), FsStatus::kOk);
  EXPECT_EQ(info.size, 17u);
  // A link to itself must end in kNotFound, not in endless following. The "/x" is needed, as a
  // link in last place is not followed at all.
  env.AddSymlink("/loop", "/loop");
  EXPECT_EQ(env.GetInfo("/loop/x", &info), FsStatus::kNotFound);
}

TEST(FakeEnvTree, EventsRecordCallsInOrder) {
  FakeEnv env;
  env.AddFile("/f", "1234");
  auto file = OpenOk(env, "/f");
  EXPECT_EQ(file->WriteCopiesAt(0, kBlock, 2, 2), FsStatus::kOk);
  EXPECT_EQ(file->Sync(), FsStatus::kOk);
  EXPECT_EQ(file->Close(), FsStatus::kOk);
  // Renaming and removing still work after Close, and each syncs the folder itself, hence the two
  // folder-sync events.
  EXPECT_EQ(file->RenameNoReplace("00000001"), FsStatus::kOk);
  EXPECT_EQ(file->Remove(), FsStatus::kOk);
  std::vector<std::string> log;
  for (const FakeEvent& e : env.events()) {
    log.push_back(std::string(FakeOpName(e.op)) + " " + e.path +
                  (e.to.empty() ? "" : ">" + e.to) +
                  (e.op == FakeOp::kWrite ? " @" + std::to_string(e.offset) +
                                                "+" + std::to_string(e.bytes)
                                          : ""));
  }
  // The "info" entry comes from OpenListed. Two copies of 2 bytes are logged as one write of 4,
  // and the delete carries the name given by the rename.
  EXPECT_THAT(log,
              ElementsAre("info /f", "open /f", "write /f @0+4", "sync /f",
                          "close /f", "rename /f>/00000001", "folder-sync /",
                          "delete /00000001", "folder-sync /"));
}

TEST(FakeEnvServices, ClockOptionsAndInstance) {
  FakeEnv env;
  env.SetTickCount(7);
  // Zero is a valid queued reading: the fixed 7 is answered once the queue is empty, not at the
  // first 0.
  env.QueueTickCounts({0, 0, 5});
  EXPECT_EQ(env.TickCount(), 0u);
  EXPECT_EQ(env.TickCount(), 0u);
  EXPECT_EQ(env.TickCount(), 5u);
  EXPECT_EQ(env.TickCount(), 7u);
  EXPECT_EQ(env.tick_reads(), 4);

  std::vector<uint8_t> value;
  EXPECT_FALSE(env.ReadOptions(108, &value));
  // One byte more than the capacity asked for below: the read fails instead of handing back a
  // shortened value.
  env.SetStoredOptions(std::vector<uint8_t>(109, 1));
  EXPECT_FALSE(env.ReadOptions(108, &value));
  const uint8_t record[3] = {1, 2, 3};
  EXPECT_TRUE(env.WriteOptions(record, 3));
  EXPECT_TRUE(env.ReadOptions(108, &value));
  EXPECT_THAT(value, ElementsAre(1, 2, 3));
  env.FailOptionsWrites(true);
  EXPECT_FALSE(env.WriteOptions(record, 1));
  EXPECT_THAT(*env.stored_options(), ElementsAre(1, 2, 3));
  // The refused write is counted too, though it left the stored value alone.
  EXPECT_EQ(env.options_writes(), 2);

  // The answer tells whether another instance was already running, so false is the ordinary case
  // for a first start.
  EXPECT_FALSE(env.CreateInstanceMarker());
  env.SetOtherInstanceRunning(true);
  EXPECT_TRUE(env.CreateInstanceMarker());
  EXPECT_EQ(env.instance_marker_calls(), 2);
}

}  // namespace
}  // namespace quilvarden
