// The run control with a worker that is handed the next row's job ahead:
// the worker goes on without the UI thread, and every command that must act
// before the next file still does, whether it comes before the file in
// flight ends or after it ended but before its outcome was handled.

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

enum class Cmd { kStop, kExitYes, kExitNo, kClose, kRemoveNext, kPasses };

class QueueWorld {
 public:
  QueueWorld() {
    settings_.language = Language::kEnglish;
    settings_.passes = 1;
    worker_.queues = true;
    for (const char* name : {"/d/a", "/d/b", "/d/c"}) {
      EXPECT_EQ(files_.AddFileRow(name, 0, 100, settings_.language),
                AddResult::kAdded);
    }
  }

  // The outcome of the job in flight: stopped when asked to stop, else
  // filled and renamed, the counter one on.
  KillJobOutcome Outcome() const {
    const KillJob& job = worker_.started.back();
    KillJobOutcome o;
    o.attempted = true;
    o.size = job.row.size;
    o.rename_counter = job.rename_counter;
    if (worker_.stopped) {
      o.status = RowStatus::kStopped;
      return o;
    }
    o.status = RowStatus::kFilled;
    o.filled = true;
    o.renamed = true;
    o.rename_counter = job.rename_counter + 1;
    o.new_path = job.row.path + "+";
    return o;
  }

  void Apply(Cmd cmd) {
    switch (cmd) {
      case Cmd::kStop:
        run_.StopKillRun();
        break;
      case Cmd::kExitYes:
      case Cmd::kExitNo:
        view_.exit_answer = cmd == Cmd::kExitYes;
        view_.while_asking_exit = [this] {
          paused_while_asked_ = worker_.paused;
        };
        run_.ConfirmExit();
        view_.while_asking_exit = nullptr;
        break;
      case Cmd::kClose:
        if (run_.CloseRequested()) view_.window_closed = true;
        break;
      case Cmd::kRemoveNext:
        run_.RemoveRow(1);
        break;
      case Cmd::kPasses:
        run_.SettingsChanging();
        settings_.passes = 3;
        run_.SettingsChanged();
        break;
    }
  }

  // Finishes every file the worker takes on, and ticks every armed timer,
  // until nothing is left to do.
  void Drain() {
    for (int guard = 0; guard < 20; ++guard) {
      if (worker_.in_flight()) {
        worker_.Finish(Outcome());
      } else if (view_.armed) {
        run_.KillTimerTick();
      } else {
        return;
      }
    }
    ADD_FAILURE() << "the run did not end";
  }

  // The started jobs' rows (last letter of each path) and passes.
  std::string Started() const {
    std::string s;
    for (const KillJob& job : worker_.started) {
      s += job.row.path.substr(3, 1) + std::to_string(job.passes);
    }
    return s;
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

TEST(KillRunQueueTest, TheWorkerGoesOnToTheNextRowWithoutATimerInListOrder) {
  QueueWorld w;
  ASSERT_TRUE(w.run_.StartKillRun());
  w.run_.KillTimerTick();
  EXPECT_EQ(w.Started(), "a1");
  EXPECT_TRUE(w.worker_.has_queued());
  EXPECT_TRUE(w.run_.queued());

  // a ends: the worker starts b at once, its counter following on from a.
  w.worker_.End(w.Outcome());
  EXPECT_EQ(w.Started(), "a1b1");
  EXPECT_EQ(w.worker_.started[1].rename_counter, 1u);
  EXPECT_EQ(w.Statuses(), "PQQ");  // the UI thread has not heard yet
  w.worker_.Deliver();
  EXPECT_EQ(w.Statuses(), "FPQ");
  EXPECT_EQ(w.files_.row(0).path, "/d/a+");
  EXPECT_EQ(w.run_.position(), 1u);
  EXPECT_TRUE(w.run_.in_flight());
  EXPECT_TRUE(w.worker_.has_queued());  // c, ahead
  EXPECT_FALSE(w.view_.armed);          // no round trip through a timer

  w.worker_.Finish(w.Outcome());
  w.worker_.Finish(w.Outcome());
  EXPECT_EQ(w.Started(), "a1b1c1");
  EXPECT_EQ(w.worker_.started[2].rename_counter, 2u);
  EXPECT_EQ(w.Statuses(), "FFF");
  EXPECT_EQ(w.run_.rename_counter(), 3u);
  EXPECT_EQ(w.view_.activity, Activity::kDone);
  EXPECT_FALSE(w.run_.running());
  EXPECT_FALSE(w.run_.in_flight());
  EXPECT_FALSE(w.view_.polling);
  EXPECT_EQ(w.view_.total_done, 300u);
}

TEST(KillRunQueueTest, CommandsActBeforeTheNextFileOrOnTheOneAlreadyStarted) {
  struct {
    const char* name;
    Cmd cmd;
    // The command comes after the worker ended a (and so took b) but before
    // the UI thread handled a's outcome.
    bool after_end;
    const char* started;  // rows started, each with its passes
    const char* rows;     // the rows' statuses at the end
    bool closed;
  } const cases[] = {
      {"STOP: a stops, b never starts", Cmd::kStop, false, "a1", "SQQ", false},
      {"STOP: b, already started, stops", Cmd::kStop, true, "a1b1", "FSQ",
       false},
      {"Exit, Yes", Cmd::kExitYes, false, "a1", "SQQ", true},
      {"Exit, Yes: b stops, then the window closes", Cmd::kExitYes, true,
       "a1b1", "FSQ", true},
      {"Exit, No: the run goes on", Cmd::kExitNo, false, "a1b1c1", "FFF",
       false},
      {"Exit, No, b already started", Cmd::kExitNo, true, "a1b1c1", "FFF",
       false},
      {"close box", Cmd::kClose, false, "a1", "SQQ", true},
      {"close box: b stops, then the window closes", Cmd::kClose, true, "a1b1",
       "FSQ", true},
      {"b's row removed: b is never written", Cmd::kRemoveNext, false, "a1c1",
       "FF", false},
      {"b's row removed after it started: it stays for its outcome",
       Cmd::kRemoveNext, true, "a1b1c1", "FFF", false},
      {"passes changed: b is made anew", Cmd::kPasses, false, "a1b3c3", "FFF",
       false},
      {"passes changed after b started: c has them", Cmd::kPasses, true,
       "a1b1c3", "FFF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QueueWorld w;
    ASSERT_TRUE(w.run_.StartKillRun());
    w.run_.KillTimerTick();
    ASSERT_TRUE(w.worker_.has_queued());
    if (c.after_end) {
      w.worker_.End(w.Outcome());
      w.Apply(c.cmd);
      EXPECT_FALSE(w.view_.window_closed);  // b is still held by the worker
      w.worker_.Deliver();
    } else {
      w.Apply(c.cmd);
      if (c.cmd == Cmd::kExitYes || c.cmd == Cmd::kClose) {
        EXPECT_FALSE(w.view_.window_closed);  // a is still held
      }
      w.worker_.Finish(w.Outcome());
    }
    if (c.cmd == Cmd::kExitYes || c.cmd == Cmd::kExitNo) {
      EXPECT_TRUE(w.paused_while_asked_);
    }
    w.Drain();
    EXPECT_EQ(w.Started(), c.started);
    EXPECT_EQ(w.Statuses(), c.rows);
    EXPECT_EQ(w.view_.window_closed, c.closed);
    EXPECT_FALSE(w.run_.in_flight());
    EXPECT_FALSE(w.run_.queued());
    EXPECT_FALSE(w.worker_.has_queued());
  }
}

// Several files ended on the worker before the UI thread heard of any: a
// command then acts on the file the worker holds and on the rows after it.
TEST(KillRunQueueTest, CommandsAfterSeveralFilesEndedUnheard) {
  struct {
    const char* name;
    Cmd cmd;
    size_t remove;        // the row removed, for kRemoveNext
    const char* started;  // rows started, each with its passes
    const char* rows;
  } const cases[] = {
      {"STOP: the file held stops, no later one starts", Cmd::kStop, 0,
       "a1b1c1", "FFSQQ"},
      {"a waiting row removed: it is never written", Cmd::kRemoveNext, 3,
       "a1b1c1e1", "FFFF"},
      {"the held file's row removed: it stays for its outcome",
       Cmd::kRemoveNext, 2, "a1b1c1d1e1", "FFFFF"},
      {"passes changed: the rows after the held file get them", Cmd::kPasses, 0,
       "a1b1c1d3e3", "FFFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QueueWorld w;
    for (const char* name : {"/d/d", "/d/e"}) {
      ASSERT_EQ(w.files_.AddFileRow(name, 0, 100, w.settings_.language),
                AddResult::kAdded);
    }
    ASSERT_TRUE(w.run_.StartKillRun());
    w.run_.KillTimerTick();
    EXPECT_EQ(w.worker_.queued_count(), 4u);  // b to e, ahead
    w.worker_.End(w.Outcome());               // a
    w.worker_.End(w.Outcome());               // b; the worker holds c
    if (c.cmd == Cmd::kRemoveNext) {
      w.run_.RemoveRow(c.remove);
    } else {
      w.Apply(c.cmd);
    }
    w.worker_.Deliver();
    w.worker_.Deliver();
    w.Drain();
    EXPECT_EQ(w.Started(), c.started);
    EXPECT_EQ(w.Statuses(), c.rows);
    EXPECT_FALSE(w.run_.in_flight());
    EXPECT_EQ(w.run_.queued(), 0u);
    EXPECT_EQ(w.view_.activity,
              c.cmd == Cmd::kStop ? Activity::kInterrupted : Activity::kDone);
  }
}

// The Delete key at the file boundary: on a row whose job is only handed
// ahead the row goes and its job is taken back; on the row whose job the
// worker has already started, the row stays and shows at once that its
// file is being written; on the row in flight, nothing happens.
TEST(KillRunQueueTest, ARowWhoseFileIsWrittenIsNeverRemoved) {
  QueueWorld w;
  ASSERT_TRUE(w.run_.StartKillRun());
  w.run_.KillTimerTick();
  EXPECT_EQ(w.Statuses(), "PQQ");
  w.run_.RemoveRow(0);  // the row in flight
  EXPECT_EQ(w.Statuses(), "PQQ");
  w.worker_.End(w.Outcome());  // a ends; the worker has started b, unheard
  w.run_.RemoveRow(1);
  EXPECT_EQ(w.Statuses(), "PPQ");
  EXPECT_EQ(w.files_.size(), 3u);
  w.run_.RemoveRow(2);  // c: only handed ahead, taken back
  EXPECT_EQ(w.Statuses(), "PP");
  w.worker_.Deliver();
  w.Drain();
  EXPECT_EQ(w.Started(), "a1b1");
  EXPECT_EQ(w.Statuses(), "FF");
}

TEST(KillRunQueueTest, NothingIsHandedAheadForHeldRowsOrWhileAsked) {
  QueueWorld w;
  // A hand-off during the run: its row waits for the next run, so after
  // the last listed row nothing is queued.
  ASSERT_TRUE(w.run_.StartKillRun());
  w.run_.KillTimerTick();
  const size_t first = w.files_.size();
  ASSERT_EQ(w.files_.AddFileRow("/d/h", 0, 100, w.settings_.language),
            AddResult::kAdded);
  w.run_.HoldRowsFrom(first);
  w.worker_.Finish(w.Outcome());
  w.worker_.Finish(w.Outcome());
  EXPECT_FALSE(w.worker_.has_queued());  // only the held row is left
  w.Drain();
  EXPECT_EQ(w.Started(), "a1b1c1");
  EXPECT_EQ(w.Statuses(), "FFFQ");
  EXPECT_EQ(w.view_.activity, Activity::kDone);

  // While a settings dialog is open nothing is handed ahead; the next file
  // then starts from the UI thread, with the settings of that moment.
  QueueWorld d;
  ASSERT_TRUE(d.run_.StartKillRun());
  d.run_.KillTimerTick();
  d.run_.SettingsChanging();
  EXPECT_FALSE(d.worker_.has_queued());
  d.worker_.Finish(d.Outcome());
  EXPECT_EQ(d.Started(), "a1");
  ASSERT_TRUE(d.view_.armed);
  d.settings_.passes = 2;
  d.run_.KillTimerTick();
  EXPECT_EQ(d.Started(), "a1b2");
  EXPECT_FALSE(d.worker_.has_queued());
  d.run_.SettingsChanged();
  EXPECT_TRUE(d.worker_.has_queued());
  d.Drain();
  EXPECT_EQ(d.Started(), "a1b2c2");

  // "Verify after writing" switched on mid-run: the jobs handed ahead (the
  // two rows left) were made without it, so they are taken back and made
  // again.
  QueueWorld v;
  ASSERT_TRUE(v.run_.StartKillRun());
  v.run_.KillTimerTick();
  ASSERT_TRUE(v.worker_.has_queued());
  v.run_.SetVerifyAfterWriting(true);
  ASSERT_TRUE(v.worker_.has_queued());
  EXPECT_EQ(v.worker_.revoked, 2);
  v.Drain();
  ASSERT_EQ(v.worker_.started.size(), 3u);
  EXPECT_FALSE(v.worker_.started[0].verify);  // began before the switch
  EXPECT_TRUE(v.worker_.started[1].verify);
  EXPECT_TRUE(v.worker_.started[2].verify);
}

}  // namespace
}  // namespace quilvarden
