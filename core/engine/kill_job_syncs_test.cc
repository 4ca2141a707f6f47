// The folder syncs of one file's rename and delete: one sync where a delete
// follows the rename, a rename whose delete failed is on the device before
// its row shows the new name, and a sync that failed shows in the row.

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/fake_run_world.h"
#include "test_support/listed_location.h"

namespace quilvarden {
namespace {

// The name changes and folder syncs, in order: "rename", "delete" (with
// "!" when the call failed) and "sync".
std::vector<std::string> NameCalls(const FakeEnv& env) {
  std::vector<std::string> calls;
  for (const FakeEvent& e : env.events()) {
    std::string call;
    if (e.op == FakeOp::kRename) call = "rename";
    if (e.op == FakeOp::kDelete) call = "delete";
    if (e.op == FakeOp::kFolderSync) call = "sync";
    if (call.empty()) continue;
    if (e.status != FsStatus::kOk) call += "!";
    calls.push_back(call);
  }
  return calls;
}

// A name change whose folder sync fails is not shown as one on the device:
// the row keeps the file (at the name it was last given) and says so.
TEST(KillJobSyncsTest, ADeleteSyncsTheRenameBeforeItAndAFailedSyncShows) {
  struct {
    const char* name;
    bool delete_files;
    bool delete_fails;
    bool sync_fails;
    std::vector<std::string> calls;
    const char* row_path;  // nullptr: the row left the list
    RowStatus row_status;
    bool file_there;  // the file's entry is in the folder under row_path
  } const cases[] = {
      {"deleted: the delete's sync covers the rename",
       true,
       false,
       false,
       {"rename", "delete", "sync"},
       nullptr,
       RowStatus::kFilled,
       false},
      {"deleted, but the sync fails: the row stays",
       true,
       false,
       true,
       {"rename", "delete", "sync!"},
       "/d/00000001",
       RowStatus::kDeletedNotSynced,
       false},
      {"kept: the rename syncs itself",
       false,
       false,
       false,
       {"rename", "sync"},
       "/d/00000001",
       RowStatus::kFilled,
       true},
      {"kept, but the sync fails",
       false,
       false,
       true,
       {"rename", "sync!"},
       "/d/00000001",
       RowStatus::kRenamedNotSynced,
       true},
      {"delete refused: the rename is synced before the row follows it",
       true,
       true,
       false,
       {"rename", "delete!", "sync"},
       "/d/00000001",
       RowStatus::kFilledNotDeleted,
       true},
      {"delete refused and the sync fails: the row still follows the file",
       true,
       true,
       true,
       {"rename", "delete!", "sync!"},
       "/d/00000001",
       RowStatus::kRenamedNotSynced,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRunWorld world;
    auto& [env, settings, files, fill, view, run] = world;
    settings.passes = 1;
    view.delete_box = c.delete_files;
    env.AddFile("/d/f", "content");
    files.AddFileRow("/d/f", 0, 7, Language::kRussian, OriginOf(env, "/d/f"));
    if (c.delete_fails) {
      env.FailOp(FakeOp::kDelete, "/d/00000001", FsStatus::kAccessDenied);
    }
    if (c.sync_fails) {
      env.FailOp(FakeOp::kFolderSync, "/d", FsStatus::kIoError);
    }
    ASSERT_TRUE(run.StartKillRun());
    run.KillTimerTick();
    ASSERT_EQ(view.activity, Activity::kDone);

    EXPECT_EQ(NameCalls(env), c.calls);
    if (c.row_path == nullptr) {
      EXPECT_EQ(files.size(), 0u);
    } else {
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(files.row(0).path, c.row_path);
      EXPECT_EQ(files.row(0).status, c.row_status);
    }
    if (c.file_there) {
      EXPECT_EQ(env.Names("/d"), std::vector<std::string>{"00000001"});
      EXPECT_EQ(env.BytesWritten("/d/00000001"), 7u);
    } else {
      EXPECT_EQ(env.Names("/d"), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace quilvarden
