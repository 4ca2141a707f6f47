// A kill destroys only what was listed, and a row says "Filled" or leaves
// the list only when the whole file was overwritten: swaps before and during
// the kill, a growing file, refused renames and deletes, through the
// in-memory Env's hook.

#include <string>
#include <vector>

#include "core/filelist/drop_intake.h"
#include "gtest/gtest.h"
#include "test_support/env_printers.h"
#include "test_support/fake_env.h"
#include "test_support/fake_run_view.h"
#include "test_support/fake_run_world.h"
#include "test_support/listed_location.h"

namespace quilvarden {
namespace {

// Kills files through a whole fake run while the folder tree changes under the list, and checks
// that just the file that was dropped is touched. Each test drops paths, alters the tree before
// the run or from a hook inside it, runs to the end, then compares the rows and the victim folder.
// The order matters: a change made before the drop would simply be listed.
class KillIdentityTest : public ::testing::Test {
 protected:
  KillIdentityTest() {
    auto& [env, settings, files, fill, view, run] = world_;
    settings.language = Language::kEnglish;
    settings.passes = 2;
    settings.deleteFiles = 1;
    view.delete_box = true;
    fill.BuildFillPool();
    // The tree another user owns, inside the dropped folder, and a folder
    // of root's that nobody dropped.
    env.AddFile("/tmp/x/tree/sub/secret.conf", "listed");
    env.AddFile("/root/victim/secret.conf", "victim");
    // The name a run's first rename gives, since the counter goes from 0 to 1. A rename or delete
    // that went by path into this folder would meet this file.
    env.AddFile("/root/victim/00000001", "victim too");
  }

  void Drop(const std::string& path) {
    AcceptDrop(world_.env, world_.files, {path}, Language::kEnglish);
  }

  // The guard turns a run that never disarms into a failed activity check instead of an endless
  // loop. A failed ASSERT here leaves only this helper, so the test body still goes on.
  void Run() {
    ASSERT_TRUE(world_.run.StartKillRun());
    for (int guard = 0; world_.view.armed && guard < 1000; ++guard) {
      world_.run.KillTimerTick();
    }
    ASSERT_EQ(world_.view.activity, Activity::kDone);
  }

  void ExpectVictimUntouched() {
    FakeEnv& env = world_.env;
    EXPECT_EQ(env.Content("/root/victim/secret.conf"), "victim");
    EXPECT_EQ(env.Content("/root/victim/00000001"), "victim too");
    // The count catches an entry added or removed, which the two content checks alone could miss.
    EXPECT_EQ(env.Names("/root/victim").size(), 2u);
    EXPECT_EQ(env.BytesWritten("/root/victim/secret.conf"), 0u);
  }

  FakeRunWorld world_;
};

TEST_F(KillIdentityTest, AFolderSwappedForALinkBeforeTheKillIsNotFollowed) {
  FakeEnv& env = world_.env;
  Drop("/tmp/x/tree");
  ASSERT_EQ(world_.files.size(), 1u);
  env.Move("/tmp/x/tree/sub", "/tmp/x/tree/sub.old");
  // The listed path now leads through the link to a file of the same name, so opening by path
  // alone would overwrite the victim.
  env.AddSymlink("/tmp/x/tree/sub", "/root/victim");
  Run();
  ASSERT_EQ(world_.files.size(), 1u);
  EXPECT_EQ(world_.files.row(0).status, RowStatus::kNotFound);
  ExpectVictimUntouched();
  EXPECT_EQ(env.Content("/tmp/x/tree/sub.old/secret.conf"), "listed");
}

TEST_F(KillIdentityTest, AFolderSwappedDuringTheOverwriteKeepsTheNameChanges) {
  FakeEnv& env = world_.env;
  Drop("/tmp/x/tree");
  bool swapped = false;
  env.SetHook([&](FakeOp op, const std::string&) {
    // The flag limits the swap to the first write, when the file is already open; later writes
    // find the link in place.
    if (op == FakeOp::kWrite && !swapped) {
      swapped = true;
      env.Move("/tmp/x/tree/sub", "/tmp/x/tree/sub.old");
      env.AddSymlink("/tmp/x/tree/sub", "/root/victim");
    }
  });
  Run();
  ASSERT_TRUE(swapped);
  // The opened file was overwritten, renamed and deleted in the folder it
  // was opened in; nothing in the folder the link leads to was touched.
  EXPECT_EQ(world_.files.size(), 0u);
  EXPECT_TRUE(env.Names("/tmp/x/tree/sub.old").empty());
  ExpectVictimUntouched();
}

TEST_F(KillIdentityTest, AFileReplacedByAnotherOfTheSameNameIsNotFound) {
  FakeEnv& env = world_.env;
  Drop("/tmp/x/tree/sub/secret.conf");
  env.Move("/tmp/x/tree/sub/secret.conf", "/tmp/x/tree/moved");
  // No link lies on the path this time: the folder is the listed one and only the file behind the
  // name differs.
  env.AddHardLink("/tmp/x/tree/sub/secret.conf", "/root/victim/secret.conf");
  Run();
  EXPECT_EQ(world_.files.row(0).status, RowStatus::kNotFound);
  ExpectVictimUntouched();
  EXPECT_EQ(env.Content("/tmp/x/tree/moved"), "listed");
}

TEST_F(KillIdentityTest, ARowOfNoKnownIdentityFindsNoFile) {
  FakeEnv& env = world_.env;
  // No origin is passed, yet the path exists and 6 is the true length of "victim", so only the
  // missing identity can make the row fail.
  world_.files.AddFileRow("/root/victim/secret.conf", 0, 6, Language::kEnglish);
  Run();
  EXPECT_EQ(world_.files.row(0).status, RowStatus::kNotFound);
  ExpectVictimUntouched();
  EXPECT_EQ(env.Content("/root/victim/secret.conf"), "victim");
}

TEST_F(KillIdentityTest, AFileThatGrowsDuringItsPassesIsInUse) {
  FakeEnv& env = world_.env;
  env.AddFile("/d/log", std::string(1000, 'a'));
  Drop("/d/log");
  int syncs = 0;
  env.SetHook([&](FakeOp op, const std::string& path) {
    // The path is compared before the count goes up, so only this file's syncs count and the
    // append happens once.
    if (op == FakeOp::kSync && path == "/d/log" && ++syncs == 1) {
      env.Append("/d/log", "appended after the open");
    }
  });
  Run();
  ASSERT_EQ(world_.files.size(), 1u);
  EXPECT_EQ(world_.files.row(0).status, RowStatus::kBusy);
  EXPECT_EQ(world_.files.row(0).path, "/d/log");
  EXPECT_TRUE(env.Exists("/d/log")) << "deleted with bytes never overwritten";
  const std::string content = *env.Content("/d/log");
  // The file had 1000 bytes when dropped, so everything from offset 1000 is the appended text,
  // which must survive unwritten.
  EXPECT_EQ(content.substr(1000), "appended after the open");
  EXPECT_EQ(world_.view.total_done, 0u);
}

TEST_F(KillIdentityTest, ARefusedRenameOrDeleteHasItsOwnStatus) {
  struct {
    const char* name;
    bool folder_read_only;  // the rename is refused
    bool delete_refused;
    RowStatus row;
    const char* path;  // where the row says the file is
  } const cases[] = {
      {"folder not writable", true, false, RowStatus::kFilledNotRenamed,
       "/d/f"},
      {"delete refused", false, true, RowStatus::kFilledNotDeleted,
       "/d/00000001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world per case starts the rename counter anew, so both cases can expect 00000001 as
    // the first name.
    FakeRunWorld world;
    auto& [env, settings, files, fill, view, run] = world;
    settings.deleteFiles = 1;
    view.delete_box = true;
    env.AddFile("/d/f", "content");
    AcceptDrop(env, files, {"/d/f"}, Language::kEnglish);
    if (c.folder_read_only) env.SetReadOnly("/d", true);
    if (c.delete_refused) {
      // The fault is set on the new name because the rename comes before the delete.
      env.FailOp(FakeOp::kDelete, "/d/00000001", FsStatus::kAccessDenied);
    }
    ASSERT_TRUE(run.StartKillRun());
    run.KillTimerTick();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.row(0).status, c.row);
    EXPECT_EQ(files.row(0).path, c.path);
    EXPECT_TRUE(env.Exists(c.path));
    // Asked under the name the row shows, so the count must have followed the file through its
    // rename; 7 is the length of "content".
    EXPECT_EQ(env.BytesWritten(c.path), 7u) << "overwritten all the same";
    EXPECT_NE(StatusText(Language::kEnglish, c.row), "Filled");
  }
}

}  // namespace
}  // namespace quilvarden
