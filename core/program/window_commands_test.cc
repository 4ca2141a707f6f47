#include "core/program/window_commands.h"

#include "core/filelist/drop_intake.h"
#include "core/window/layout.h"
#include "core/window/menu_commands.h"
#include "gtest/gtest.h"
#include "test_support/fake_run_world.h"

namespace quilvarden {
namespace {

// Each run button reaches its own member of the run; "K I L L" during a
// run asks nothing again; any other id is left to the front end.
TEST(RunButtonCommandTest, EachButtonActsOnTheRunAndNothingElseDoes) {
  FakeRunWorld world;
  auto& [env, settings, files, fill, view, run] = world;
  env.AddFile("/d/a", "aa");
  AcceptDrop(env, files, {"/d/a"}, Language::kEnglish);
  ASSERT_EQ(files.size(), 1u);

  for (int id : {static_cast<int>(kIdFileList), static_cast<int>(kIdStatusBar),
                 static_cast<int>(kCommandAbout), 0}) {
    EXPECT_FALSE(RunButtonCommand(run, id)) << id;
  }
  EXPECT_EQ(view.confirmations, 0);

  EXPECT_TRUE(RunButtonCommand(run, kIdKill));
  EXPECT_TRUE(run.running());
  EXPECT_EQ(view.confirmations, 1);
  EXPECT_TRUE(RunButtonCommand(run, kIdKill));
  EXPECT_EQ(view.confirmations, 1);
  // "Clear list" is ignored while running.
  EXPECT_TRUE(RunButtonCommand(run, kIdClearList));
  EXPECT_EQ(files.size(), 1u);
  EXPECT_TRUE(RunButtonCommand(run, kIdStop));
  EXPECT_TRUE(run.stop_requested());
  run.KillTimerTick();
  ASSERT_FALSE(run.running());

  EXPECT_TRUE(RunButtonCommand(run, kIdClearList));
  EXPECT_EQ(files.size(), 0u);
  EXPECT_FALSE(view.window_closed);
  EXPECT_TRUE(RunButtonCommand(run, kIdExit));
  EXPECT_TRUE(view.window_closed);
}

// The option is stored at once each time, and the run follows it.
TEST(ToggleVerifyTest, StoresAtOnceAndTheRunFollows) {
  FakeRunWorld world;
  auto& [env, settings, files, fill, view, run] = world;
  ExtraOptions options = LoadExtraOptions(env);
  ASSERT_FALSE(options.verify_after_writing());

  EXPECT_TRUE(ToggleVerify(env, options, run));
  EXPECT_TRUE(run.verify_after_writing());
  EXPECT_TRUE(LoadExtraOptions(env).verify_after_writing());

  EXPECT_FALSE(ToggleVerify(env, options, run));
  EXPECT_FALSE(run.verify_after_writing());
  EXPECT_FALSE(LoadExtraOptions(env).verify_after_writing());
}

}  // namespace
}  // namespace quilvarden
