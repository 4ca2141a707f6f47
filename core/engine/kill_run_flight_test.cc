// The run control while a file is in flight on the worker: events in order,
// with a worker that the test steps by hand. No threads, no sleeps.

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine/kill_run.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/fake_kill_worker.h"
#include "test_support/fake_run_view.h"
#include "test_support/row_summary.h"

namespace quilvarden {
namespace {

enum class Ev {
  kKill,           // "K I L L", confirmed
  kTick,           // a tick of timer 1
  kFinish,         // the worker hands back its outcome: stopped when asked to
                   // stop, else filled and renamed
  kStop,           // "STOP"
  kExitYes,        // "Exit", answered Yes
  kExitNo,         // "Exit", answered No
  kExitYesMidway,  // "Exit"; the file ends while the question is open; Yes
  kExitNoMidway,   // the same, answered No
  kClose,          // the close box
  kRemoveFlight,   // the Delete key on the row being written
  kRemoveNext,     // the Delete key on the row after it
  kDrop,           // a drop adds a row
  kHandOff,        // a second start hands a row over
  kKillHandOff,    // "K I L L", and a row is handed over while it is asked
};

// A run with a hand-stepped worker, over three listed rows of 100 bytes.
class FlightWorld {
 public:
  FlightWorld() {
    settings_.language = Language::kEnglish;
    settings_.passes = 1;
    for (const char* name : {"/d/a", "/d/b", "/d/c"}) Add(name, 100);
  }

  void Add(const std::string& path, uint64_t size) {
    ASSERT_EQ(files_.AddFileRow(path, 0, size, settings_.language),
              AddResult::kAdded);
  }

  // The outcome the worker hands back now.
  KillJobOutcome Outcome() const {
    KillJobOutcome o;
    o.attempted = true;
    o.size = worker_.started.back().row.size;
    if (worker_.stopped) {
      o.status = RowStatus::kStopped;
    } else {
      o.status = RowStatus::kFilled;
      o.filled = true;
      o.renamed = true;
      o.new_path = worker_.started.back().row.path + ".renamed";
      o.rename_counter = worker_.started.back().rename_counter + 1;
    }
    return o;
  }

  void Apply(Ev ev) {
    switch (ev) {
      case Ev::kKill:
        view_.confirm_start = true;
        run_.StartKillRun();
        break;
      case Ev::kKillHandOff:
        view_.confirm_start = true;
        view_.while_confirming = [this] { Apply(Ev::kHandOff); };
        run_.StartKillRun();
        view_.while_confirming = nullptr;
        break;
      case Ev::kTick:
        run_.KillTimerTick();
        break;
      case Ev::kFinish:
        worker_.Finish(Outcome());
        break;
      case Ev::kStop:
        run_.StopKillRun();
        break;
      case Ev::kExitYes:
      case Ev::kExitNo:
      case Ev::kExitYesMidway:
      case Ev::kExitNoMidway: {
        view_.exit_answer = ev == Ev::kExitYes || ev == Ev::kExitYesMidway;
        const bool midway = ev == Ev::kExitYesMidway || ev == Ev::kExitNoMidway;
        view_.while_asking_exit = [this, midway] {
          paused_while_asked_ = worker_.paused;
          if (midway) worker_.Finish(Outcome());
        };
        run_.ConfirmExit();
        view_.while_asking_exit = nullptr;
        break;
      }
      case Ev::kClose:
        if (run_.CloseRequested()) view_.window_closed = true;
        break;
      case Ev::kRemoveFlight:
        run_.RemoveRow(run_.position());
        break;
      case Ev::kRemoveNext:
        run_.RemoveRow(run_.position() + 1);
        break;
      case Ev::kDrop:
        Add("/d/dropped", 100);
        break;
      case Ev::kHandOff: {
        const size_t first = files_.size();
        Add("/d/handed", 100);
        run_.HoldRowsFrom(first);
        break;
      }
    }
  }

  std::string Statuses() const { return StatusLetters(files_); }

  FakeEnv env_;
  SettingsRecord settings_;
  FileList files_;
  FillPool fill_{env_};
  FakeRunView view_;
  FakeKillWorker worker_;
  KillRun run_{env_, settings_, files_, fill_, view_, &worker_};
  bool paused_while_asked_ = false;
};

class KillRunFlightTest : public ::testing::Test, public FlightWorld {};

struct FlightCase {
  const char* name;
  std::vector<Ev> events;
  std::string statuses;  // see Statuses()
  size_t started;        // jobs handed to the worker
  bool in_flight;
  bool running;
  size_t position;
  bool closed = false;
  bool shown_running = true;
};

TEST_F(KillRunFlightTest, EventsWhileAFileIsInFlight) {
  using E = Ev;
  // clang-format off
  const FlightCase cases[] = {
      // name, events, statuses, started, in flight, running, position,
      // closed, STOP shown
      {"a tick starts one file and waits for it",
       {E::kKill, E::kTick, E::kTick}, "PQQ", 1, true, true, 0},
      {"its outcome shows and the next file waits for the next tick",
       {E::kKill, E::kTick, E::kFinish}, "FQQ", 1, false, true, 1},
      {"files go one at a time, in list order, to the end",
       {E::kKill, E::kTick, E::kFinish, E::kTick, E::kFinish, E::kTick,
        E::kFinish}, "FFF", 3, false, false, 3, false, false},
      {"STOP mid-file: stopping until the worker lets go",
       {E::kKill, E::kTick, E::kStop}, "PQQ", 1, true, true, 0},
      {"STOP mid-file: the file shows stopped and no later file starts",
       {E::kKill, E::kTick, E::kStop, E::kFinish, E::kTick, E::kTick},
       "SQQ", 1, false, false, 1, false, false},
      {"STOP twice is one STOP",
       {E::kKill, E::kTick, E::kStop, E::kStop, E::kFinish},
       "SQQ", 1, false, false, 1, false, false},
      {"K I L L while stopping is ignored",
       {E::kKill, E::kTick, E::kStop, E::kKill, E::kTick},
       "PQQ", 1, true, true, 0},
      {"Exit answered No mid-file: the same file goes on",
       {E::kKill, E::kTick, E::kExitNo, E::kFinish}, "FQQ", 1, false, true, 1},
      {"Exit answered No after the file ended meanwhile: the next starts",
       {E::kKill, E::kTick, E::kExitNoMidway}, "FPQ", 2, true, true, 1},
      {"Exit answered Yes mid-file: closes once the worker lets go",
       {E::kKill, E::kTick, E::kExitYes}, "PQQ", 1, true, true, 0},
      {"Exit answered Yes mid-file, then the file ends stopped",
       {E::kKill, E::kTick, E::kExitYes, E::kFinish, E::kTick},
       "SQQ", 1, false, true, 1, true},
      {"Exit answered Yes after the file ended meanwhile: closes at once",
       {E::kKill, E::kTick, E::kExitYesMidway, E::kTick},
       "FQQ", 1, false, true, 1, true},
      {"Exit while stopping asks nothing and closes as the close box does",
       {E::kKill, E::kTick, E::kStop, E::kExitNo},
       "PQQ", 1, true, true, 0, true},
      {"close box mid-file: as Exit answered Yes",
       {E::kKill, E::kTick, E::kClose}, "PQQ", 1, true, true, 0},
      {"close box mid-file, then the file ends",
       {E::kKill, E::kTick, E::kClose, E::kFinish, E::kTick},
       "SQQ", 1, false, true, 1, true},
      {"the row in flight removed: it stays for its outcome, the run goes on",
       {E::kKill, E::kTick, E::kRemoveFlight, E::kFinish, E::kTick},
       "FPQ", 2, true, true, 1},
      {"the row after it removed: the position stays on the file",
       {E::kKill, E::kTick, E::kRemoveNext, E::kFinish, E::kTick},
       "FP", 2, true, true, 1},
      {"a drop mid-file joins the run",
       {E::kKill, E::kTick, E::kDrop, E::kFinish, E::kTick, E::kFinish,
        E::kTick, E::kFinish, E::kTick, E::kFinish},
       "FFFF", 4, false, false, 4, false, false},
      {"a hand-off mid-file waits for the next run",
       {E::kKill, E::kTick, E::kHandOff, E::kFinish, E::kTick, E::kFinish,
        E::kTick, E::kFinish, E::kTick},
       "FFFQ", 3, false, false, 4, false, false},
      {"a hand-off while the start is asked about waits too",
       {E::kKillHandOff, E::kTick, E::kFinish, E::kTick, E::kFinish, E::kTick,
        E::kFinish, E::kTick},
       "FFFQ", 3, false, false, 4, false, false},
      {"a held row joins the next run",
       {E::kKill, E::kTick, E::kHandOff, E::kFinish, E::kTick, E::kFinish,
        E::kTick, E::kFinish, E::kTick, E::kKill, E::kTick, E::kTick,
        E::kFinish, E::kTick, E::kFinish, E::kTick, E::kFinish, E::kTick,
        E::kFinish},
       "FFFF", 7, false, false, 4, false, false},
  };
  // clang-format on
  for (const FlightCase& c : cases) {
    SCOPED_TRACE(c.name);
    FlightWorld fresh;
    FakeKillWorker& worker = fresh.worker_;
    for (Ev ev : c.events) fresh.Apply(ev);
    EXPECT_EQ(fresh.Statuses(), c.statuses);
    EXPECT_EQ(worker.started.size(), c.started);
    EXPECT_EQ(fresh.run_.in_flight(), c.in_flight);
    EXPECT_EQ(worker.in_flight(), c.in_flight);
    EXPECT_EQ(fresh.run_.running(), c.running);
    EXPECT_EQ(fresh.run_.position(), c.position);
    EXPECT_EQ(fresh.view_.window_closed, c.closed);
    EXPECT_EQ(fresh.view_.shown_running, c.shown_running);
    // Polling runs exactly while a file is in flight.
    EXPECT_EQ(fresh.view_.polling, c.in_flight);
  }
}

TEST_F(KillRunFlightTest, StopAndExitReachTheWorker) {
  Apply(Ev::kKill);
  Apply(Ev::kTick);
  Apply(Ev::kExitNo);
  EXPECT_TRUE(paused_while_asked_);
  EXPECT_FALSE(worker_.paused);
  EXPECT_FALSE(worker_.stopped);
  EXPECT_EQ(view_.activity, Activity::kKillingFiles);

  Apply(Ev::kStop);
  EXPECT_TRUE(worker_.stopped);
  EXPECT_EQ(view_.activity, Activity::kInterrupted);
  // While stopping, Exit asks nothing more.
  Apply(Ev::kExitNo);
  EXPECT_EQ(view_.exit_questions, 1);
}

TEST_F(KillRunFlightTest, TheJobIsACopyOfTheRowAndTheSettingsOfItsStart) {
  settings_.passes = 3;
  settings_.deleteFiles = 0;
  view_.delete_box = true;
  Apply(Ev::kKill);
  Apply(Ev::kTick);
  ASSERT_EQ(worker_.started.size(), 1u);
  const KillJob& job = worker_.started[0];
  EXPECT_EQ(job.row.path, "/d/a");
  EXPECT_EQ(job.row.size, 100u);
  EXPECT_EQ(job.passes, 3);
  EXPECT_TRUE(job.delete_files);
  // Changes made while the file is written reach the next file only.
  settings_.passes = 1;
  Apply(Ev::kFinish);
  Apply(Ev::kTick);
  ASSERT_EQ(worker_.started.size(), 2u);
  EXPECT_EQ(worker_.started[1].passes, 1);
  EXPECT_EQ(worker_.started[1].rename_counter, 1u);
  EXPECT_EQ(files_.row(0).path, "/d/a.renamed");
}

TEST_F(KillRunFlightTest, BarsFollowTheBytesWrittenSoFar) {
  settings_.passes = 2;
  Apply(Ev::kKill);
  Apply(Ev::kTick);
  // Second pass, a quarter written: the file bar shows the pass, the total
  // bar the file's share of all its passes.
  worker_.progress = {25, 100, 2, 7};
  run_.PollProgress();
  EXPECT_EQ(view_.file_done, 25u);
  EXPECT_EQ(view_.file_total, 100u);
  EXPECT_EQ(view_.total_done, 62u);
  EXPECT_EQ(view_.total_total, 300u);
  Apply(Ev::kFinish);
  EXPECT_EQ(view_.total_done, 100u);
}

TEST_F(KillRunFlightTest, ARowWaitsForTheFileSystemOnlyWhileNothingMoves) {
  env_.SetTickCount(1000);
  Apply(Ev::kKill);
  Apply(Ev::kTick);
  worker_.progress.activity = 1;
  run_.PollProgress();
  env_.SetTickCount(1000 + KillRun::kStallMs - 1);
  run_.PollProgress();
  EXPECT_EQ(Statuses(), "PQQ");
  env_.SetTickCount(1000 + KillRun::kStallMs);
  run_.PollProgress();
  EXPECT_EQ(Statuses(), "WQQ");
  // STOP cannot end the call; the row keeps waiting and the run stops.
  Apply(Ev::kStop);
  EXPECT_TRUE(run_.running());
  worker_.progress.activity = 2;
  run_.PollProgress();
  EXPECT_EQ(Statuses(), "PQQ");
  Apply(Ev::kFinish);
  EXPECT_EQ(Statuses(), "SQQ");
  EXPECT_FALSE(run_.running());
}

TEST_F(KillRunFlightTest, APauseForTheExitQuestionIsNoStall) {
  env_.SetTickCount(0);
  Apply(Ev::kKill);
  Apply(Ev::kTick);
  run_.PollProgress();
  view_.exit_answer = false;
  view_.while_asking_exit = [this] {
    env_.SetTickCount(10 * KillRun::kStallMs);
    run_.PollProgress();
  };
  run_.ConfirmExit();
  EXPECT_EQ(Statuses(), "PQQ");
}

TEST_F(KillRunFlightTest, HugeFilesSaturateTheTotalsInsteadOfWrapping) {
  constexpr uint64_t kHuge = (uint64_t{1} << 63) - 1;
  files_.Clear();
  for (const char* name : {"/d/x", "/d/y", "/d/z"}) Add(name, kHuge);
  EXPECT_EQ(files_.totals().total_size, UINT64_MAX);
  Apply(Ev::kKill);
  EXPECT_EQ(view_.total_total, UINT64_MAX);
  uint64_t last_done = 0;
  for (int i = 0; i < 3; ++i) {
    Apply(Ev::kTick);
    worker_.progress = {kHuge / 2, kHuge, 1, 1};
    run_.PollProgress();
    EXPECT_GE(view_.total_done, last_done);
    Apply(Ev::kFinish);
    EXPECT_GE(view_.total_done, last_done) << i;
    EXPECT_LE(view_.total_done, view_.total_total);
    last_done = view_.total_done;
  }
  EXPECT_EQ(last_done, UINT64_MAX);
}

}  // namespace
}  // namespace quilvarden
