// The kill run: from "K I L L" through one step per timer tick to "Done.".

#ifndef QUILVARDEN_CORE_ENGINE_KILL_RUN_H_
#define QUILVARDEN_CORE_ENGINE_KILL_RUN_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/kill_job.h"
#include "core/engine/kill_worker.h"
#include "core/engine/run_view.h"
#include "core/engine/update_pacer.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/settings/settings_record.h"

namespace quilvarden {

// a + b, or UINT64_MAX when the sum does not fit.
inline uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Owns the run state (running, stop requested, run position) and the rename
// counter. Every user command that touches the rows' order goes through it,
// so the run position stays true.
//
// Each file is one KillJob handed to `worker`; exactly one is written at a
// time, in list order, and its outcome is applied to the list when the
// worker hands it back. Without a worker the jobs run inline, within
// KillStep. Every member is called on the UI thread.
//
// A worker that queues is handed the jobs of the next rows (up to
// kQueueDepth) while a file is in flight, so it goes on without waiting for
// the UI thread. Those jobs are taken back before anything that must act
// before the next file (STOP, Exit, the close box, removing a queued row, a
// change of the settings they were made from); a job that had already
// started is the file in flight as soon as the outcomes before it are
// applied, and is stopped or keeps its row as the file in flight does.
class KillRun {
 public:
  KillRun(Env& env, SettingsRecord& settings, FileList& files, FillPool& fill,
          RunView& view, KillWorker* worker = nullptr);

  // "K I L L" (ignored while running, while its own confirmation is open and
  // once the window is closing, also when the close came while a question
  // of the start was open). True when a run was started. Raises `passes` below
  // 1 to 1 in the settings record.
  bool StartKillRun();
  // "STOP": acts only while running with no stop requested. During a file
  // the run is stopping: the file stops part way and the run ends when the
  // worker lets go of it; no later file is started.
  void StopKillRun();
  // "Exit": closes the window when idle; during a run pauses (the file in
  // flight waits at its next checkpoint) and asks. Answered No, the run goes
  // on where it was; answered Yes, the file in flight stops as by STOP and
  // the window closes once the worker has let go of it. While the question
  // is already open it does nothing; while the run is stopping it asks
  // nothing and closes the window (which then waits for the worker as it
  // does for the close box).
  void ConfirmExit();
  // The window is being closed by other means (close box, session end):
  // as Exit answered Yes. False when a file is in flight: the window then
  // stays until the worker lets go of it, and closes itself. From then on no
  // file starts, also when the close came while a question was open: the
  // exit question is then answered Yes, whatever its answer.
  bool CloseRequested();
  // The window is closed again while it waits for the file in flight
  // (closing()). True when the worker has made no progress for kStallMs or
  // more, by what it says now: the window may then go without it. Otherwise
  // the close waits as the first one does, and should the worker later
  // make no progress for kStallMs, the run asks the window to close once
  // more (RunView::CloseMainWindow), which then finds it stalled. A file
  // paused for the exit question counts as making progress.
  bool CloseAgain();
  // A run tick (RunView::ArmRunTick).
  void KillTimerTick();
  // KillStep: starts the job of the row at the run position (rows held for
  // the next run are passed over). Its outcome is later shown in the row,
  // and then the run tick is armed for the next row or the run is finished.
  // True when a row was started. Does nothing while not running, while a stop
  // is requested, while a file is in flight or once the window is closing;
  // finishes the run without a row when the position is at or past the row
  // count, unless a walk whose rows join the run is under way
  // (SetListingPending): the run then waits.
  bool KillStep();
  // While a file is in flight: both bars from the bytes written so far, and
  // the row shows whether the file system has kept it waiting for
  // kStallMs or more. The view calls it while polling is on.
  void PollProgress();
  static constexpr uint32_t kStallMs = 3000;

  // Rows `first` and after arrived by hand-off from a second start: during a
  // run, or while the start confirmation is open, they wait, queued, for
  // the next run.
  void HoldRowsFrom(size_t first);

  // A walk whose rows join a run is under way (`pending`), or no longer:
  // while it is, a run that reaches the end of the rows waits for more
  // instead of finishing, and ends once the walk has ended.
  void SetListingPending(bool pending);
  // Rows were appended that join a run under way (not held): a run that
  // waits for rows goes on with them.
  void RowsListed();

  // The Delete key on row `index`, at any time: removes the row and keeps the
  // run position on the row that was next. A row whose file is being
  // written, or whose job handed ahead has already started, stays in the
  // list (shown as being processed) and later shows the file's outcome: no
  // file is written without a row to show it. A row ahead of the run is
  // never written once removed.
  void RemoveRow(size_t index);
  // "Clear list": ignored while running.
  void ClearList();

  // "Verify after writing": files started from now on are read back after
  // their last pass. A job already handed ahead is taken back and made
  // again with the new setting.
  void SetVerifyAfterWriting(bool on);
  bool verify_after_writing() const { return verify_; }

  // The user is about to change settings a file's job is made from (the
  // passes, the message): no job is handed ahead to the worker until the
  // matching SettingsChanged, so the next file starts with the settings
  // as they are then.
  void SettingsChanging();
  void SettingsChanged();

  // During a run, the bars, the list totals and the rows are shown at most
  // every `interval_ms`, at the end of every file that took that long or
  // longer, and at the end of the run (see UpdatePacer). 0, the default,
  // shows every update.
  void SetUpdateInterval(uint32_t interval_ms) {
    pacer_.set_interval(interval_ms);
  }

  bool running() const { return running_; }
  bool stop_requested() const { return stop_requested_; }
  // A job was handed to the worker and its outcome is not yet applied.
  bool in_flight() const { return in_flight_; }
  // The window waits for the file in flight to be let go before it closes.
  bool closing() const { return closing_; }
  size_t position() const { return position_; }
  // Jobs handed ahead to the worker and not taken back: each waits, or has
  // started after the file in flight.
  size_t queued() const { return queued_.size(); }
  static constexpr size_t kQueueDepth = 32;
  uint32_t rename_counter() const { return rename_counter_; }

 private:
  // Advances to the next row: arms the run tick, or finishes the run after the
  // last row.
  void ContinueOrFinish();
  // FinishKillRun: "Done." and the new totals.
  void FinishKillRun();
  // Adds to the run's byte total what drops added to the list since the
  // last look, so rows joining the run join the total bar too.
  void TakeListGrowth();
  void ShowTotalProgress();
  // Applies the outcome of the job in flight, then goes on, ends the
  // stopped run, or closes the window.
  void FinishStep(const KillJobOutcome& outcome);
  // The run ends after a stop: "STOP" hidden, file bar emptied.
  void EndStopped();
  // The job of row `index`, from the settings of the moment.
  KillJob MakeJob(size_t index) const;
  // Marks row `index` as the file in flight.
  void BeginFlight(size_t index, int passes);
  // Hands the next rows' jobs ahead to the worker, up to kQueueDepth, when
  // they are due and the worker queues.
  void QueueNext();
  // Takes back the queued jobs not yet started; those left in `queued_`
  // have started.
  void TakeBackQueued();
  // Both bars from what the worker last said and the run's byte counts.
  void ShowBars();
  // Bars, list totals and rows, when the pacer lets them be shown now or
  // `force`; `file_end` at the end of a file.
  void ShowUpdate(bool file_end, bool force);
  // Reads the worker's progress at `now`: true when it has not moved for
  // kStallMs or more.
  bool WorkerStalled(uint32_t now);

  Env& env_;
  SettingsRecord& settings_;
  FileList& files_;
  FillPool& fill_;
  RunView& view_;
  std::unique_ptr<KillWorker> own_worker_;  // inline, when none was given
  KillWorker* worker_;
  bool running_ = false;
  bool stop_requested_ = false;
  size_t position_ = 0;
  uint32_t rename_counter_ = 0;
  bool verify_ = false;
  bool asking_start_ = false;     // the start confirmation is open
  uint64_t run_bytes_ = 0;        // bytes the run is to write, once per file
  uint64_t done_bytes_ = 0;       // bytes of the files the run has filled
  uint64_t seen_list_total_ = 0;  // the list's total size at the last look
  uint64_t file_bytes_ = 0;       // size of the file last opened
  bool in_flight_ = false;
  int flight_passes_ = 1;         // passes of the file in flight
  bool asking_exit_ = false;      // the exit question is open
  bool closing_ = false;          // close once the file is let go
  bool close_requested_ = false;  // the window is closing: nothing starts
  bool closed_again_ = false;     // closed again while the worker moved on
  bool shown_waiting_ = false;    // the row shows kWaitingForFs
  uint64_t seen_activity_ = 0;    // the worker's activity at the last poll
  uint32_t activity_tick_ = 0;    // when it last moved
  // A job handed ahead, in the order handed.
  struct Queued {
    size_t index;  // its row
    int passes;
  };
  std::deque<Queued> queued_;
  int settings_holds_ = 0;         // SettingsChanging calls not yet matched
  bool listing_pending_ = false;   // rows of a walk may still join the run
  bool waiting_for_rows_ = false;  // the run is at the end, waiting for them
  UpdatePacer pacer_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_KILL_RUN_H_
