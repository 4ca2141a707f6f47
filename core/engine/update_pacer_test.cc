// How often a run of many short files brings the screen up to date.

#include "core/engine/update_pacer.h"

#include <string>
#include <vector>

#include "core/engine/kill_run.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/fake_kill_worker.h"
#include "test_support/fake_run_view.h"

namespace quilvarden {
namespace {

TEST(UpdatePacerTest, AtMostOncePerIntervalAndAtTheEndOfAnyLongFile) {
  struct Step {
    uint32_t now;
    bool file_end;
    uint32_t file_started;
    bool shown;
  };
  struct {
    const char* name;
    uint32_t start;  // the clock's first reading
    std::vector<Step> steps;
  } const cases[] = {
      {"short files: the first, then one per interval",
       0,
       {{1, true, 0, true},
        {2, true, 1, false},
        {30, true, 29, false},
        {31, true, 30, true},
        {40, true, 39, false},
        {61, true, 60, true}}},
      {"a long file is shown as it ends, whenever the last update was",
       0,
       {{1, true, 0, true}, {5, true, 1, false}, {40, true, 5, true}}},
      {"a poll is no file end: only the interval counts",
       0,
       {{1, true, 0, true}, {20, false, 0, false}, {31, false, 0, true}}},
      {"the clock wraps",
       0xFFFFFFF0u,
       {{0xFFFFFFF0u, true, 0xFFFFFFF0u, true},
        {0xFFFFFFFFu, true, 0xFFFFFFFEu, false},
        {0x0000000Eu, true, 0x0000000Du, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UpdatePacer pacer(30);
    bool held_back = false;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.now);
      pacer.FileStarted(step.file_started);
      const bool due = pacer.Due(step.now, step.file_end);
      EXPECT_EQ(due, step.shown);
      if (due) {
        pacer.Shown(step.now);
        held_back = false;
      } else {
        held_back = true;
      }
      EXPECT_EQ(pacer.pending(), held_back);
    }
  }
  UpdatePacer unpaced;
  EXPECT_TRUE(unpaced.Due(0, false));
  unpaced.Shown(0);
  EXPECT_TRUE(unpaced.Due(0, true));
}

// A paced run over five short files: the list totals (and with them the
// rows) and the bars are shown for the first file, held back for files
// that end within the interval, shown by the next poll, at the end of a
// long file and at the end of the run.
TEST(UpdatePacerTest, APacedRunShowsLessButEndsShowingEverything) {
  FakeEnv env;
  SettingsRecord settings;
  settings.language = Language::kEnglish;
  settings.passes = 1;
  FileList files;
  for (const char* name : {"/d/a", "/d/b", "/d/c", "/d/d", "/d/e"}) {
    ASSERT_EQ(files.AddFileRow(name, 0, 100, settings.language),
              AddResult::kAdded);
  }
  FillPool fill(env);
  FakeRunView view;
  FakeKillWorker worker;
  worker.queues = true;
  KillRun run(env, settings, files, fill, view, &worker);
  run.SetUpdateInterval(30);
  const auto finish_at = [&](uint32_t now) {
    env.SetTickCount(now);
    KillJobOutcome o;
    o.attempted = true;
    o.size = 100;
    o.status = RowStatus::kFilled;
    o.filled = true;
    worker.Finish(o);
  };

  ASSERT_TRUE(run.StartKillRun());
  env.SetTickCount(0);
  run.KillTimerTick();
  int shown = view.totals_shown;
  finish_at(5);  // a: the first update
  EXPECT_EQ(view.totals_shown, ++shown);
  EXPECT_EQ(view.total_done, 100u);
  finish_at(10);  // b: held back
  EXPECT_EQ(view.totals_shown, shown);
  EXPECT_EQ(view.total_done, 100u);
  EXPECT_EQ(files.row(1).status, RowStatus::kFilled);  // the list is true
  env.SetTickCount(20);
  run.PollProgress();  // c in flight: what was held back is shown
  EXPECT_EQ(view.totals_shown, ++shown);
  EXPECT_EQ(view.total_done, 200u);
  finish_at(25);  // c: held back again
  EXPECT_EQ(view.totals_shown, shown);
  finish_at(70);  // d took 45 ms: shown as it ends
  EXPECT_EQ(view.totals_shown, ++shown);
  EXPECT_EQ(view.total_done, 400u);
  finish_at(71);  // e, the last: the end of the run shows everything
  EXPECT_GT(view.totals_shown, shown);
  EXPECT_EQ(view.total_done, 500u);
  EXPECT_EQ(view.total_total, 500u);
  EXPECT_EQ(view.file_done, 0u);
  EXPECT_EQ(view.activity, Activity::kDone);
  EXPECT_EQ(worker.started.size(), 5u);
}

}  // namespace
}  // namespace quilvarden
