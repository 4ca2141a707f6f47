// Run control: start, timer ticks, STOP, the exit question, the end of a run
// and the row commands that must keep the run position true; and the run's
// side of each file: its job made from the row and the settings, handed to
// the worker, and its outcome shown in the row before the run advances.

#include "core/engine/kill_run.h"

#include <algorithm>

#include "core/engine/kill_job.h"

namespace quilvarden {
namespace {

// Timer 1's delay before the first file of a run; later files follow as
// soon as the window has handled its pending events.
constexpr int kFirstTickMs = 20;

}  // namespace

KillRun::KillRun(Env& env, SettingsRecord& settings, FileList& files,
                 FillPool& fill, RunView& view, KillWorker* worker)
    : env_(env),
      settings_(settings),
      files_(files),
      fill_(fill),
      view_(view),
      own_worker_(worker == nullptr
                      ? std::make_unique<InlineKillWorker>(env, fill)
                      : nullptr),
      worker_(worker == nullptr ? own_worker_.get() : worker) {}

bool KillRun::StartKillRun() {
  if (running_ || asking_start_ || in_flight_ || closing_ || close_requested_) {
    return false;
  }
  if (files_.size() == 0) return false;
  // Rows held for the next run are asked about now; rows handed over while
  // the question is open wait for the run after.
  for (size_t i = 0; i < files_.size(); ++i) files_.SetHeld(i, false);
  asking_start_ = true;
  const bool confirmed = view_.ConfirmStart();
  // The confirmation has no owner window: a run may not start twice, nor
  // once the window is closing.
  if (!confirmed || running_ || close_requested_) {
    asking_start_ = false;
    return false;
  }

  settings_.processReadOnly = view_.ProcessReadOnlyChecked() ? 1 : 0;
  settings_.deleteFiles = view_.DeleteFilesChecked() ? 1 : 0;
  if (files_.totals().read_only_count != 0 && settings_.processReadOnly == 0 &&
      view_.AskAllowReadOnly()) {
    settings_.processReadOnly = 1;
    view_.CheckProcessReadOnly();
  }
  asking_start_ = false;
  if (close_requested_) return false;

  view_.ShowActivity(Activity::kKillingFiles);
  stop_requested_ = false;
  position_ = 0;
  running_ = true;
  view_.ShowRunning(true);

  run_bytes_ = files_.totals().total_size;
  seen_list_total_ = run_bytes_;
  uint64_t held = 0;
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_.row(i).held) held = SaturatingAdd(held, files_.row(i).size);
  }
  // Rows handed over while the questions were open are not in this run.
  if (held != 0) run_bytes_ -= std::min(run_bytes_, held);
  done_bytes_ = 0;
  pacer_.Reset();
  ShowTotalProgress();

  if (settings_.passes < 1) settings_.passes = 1;
  view_.ArmRunTick(kFirstTickMs);
  return true;
}

void KillRun::StopKillRun() {
  if (!running_ || stop_requested_) return;
  // No file starts after STOP: a job handed ahead is taken back, or, when
  // it has already started, is stopped as the file in flight.
  TakeBackQueued();
  stop_requested_ = true;
  view_.ShowActivity(Activity::kInterrupted);
  view_.CancelRunTick();
  if (in_flight_) {
    // Stopping: the run ends when the worker lets go of the file.
    worker_->Stop();
    return;
  }
  EndStopped();
}

void KillRun::EndStopped() {
  running_ = false;
  waiting_for_rows_ = false;
  view_.CancelRunTick();
  view_.SetFileProgress(0, file_bytes_);
  ShowTotalProgress();
  view_.ShowListTotals();
  view_.ShowRunning(false);
}

void KillRun::ConfirmExit() {
  if (!running_) {
    view_.CloseMainWindow();
    return;
  }
  if (asking_exit_) return;  // the exit question is already open
  if (stop_requested_ || closing_) {
    // Stopping, with the file still held by the worker: as the close box.
    if (in_flight_) view_.CloseMainWindow();
    return;
  }
  // Nothing new starts while the question is open.
  TakeBackQueued();
  stop_requested_ = true;
  view_.ShowActivity(Activity::kPause);
  worker_->SetPaused(true);
  asking_exit_ = true;
  const bool yes = view_.AskExit();
  asking_exit_ = false;
  // A close while the question was open answers it.
  if (yes || closing_ || close_requested_) {
    worker_->Stop();
    worker_->SetPaused(false);
    if (in_flight_) {
      closing_ = true;  // FinishStep closes the window
      view_.ShowActivity(Activity::kInterrupted);
      return;
    }
    view_.CloseMainWindow();
    return;
  }
  stop_requested_ = false;
  worker_->SetPaused(false);
  view_.ShowActivity(Activity::kKillingFiles);
  if (in_flight_) {
    QueueNext();
  } else {
    KillStep();
  }
}

bool KillRun::CloseRequested() {
  close_requested_ = true;
  view_.CancelRunTick();
  TakeBackQueued();
  if (!in_flight_) return true;
  if (!closing_) {
    closing_ = true;
    stop_requested_ = true;
    view_.ShowActivity(Activity::kInterrupted);
    worker_->Stop();
    worker_->SetPaused(false);
  }
  return false;
}

bool KillRun::CloseAgain() {
  if (!in_flight_ || !closing_) return true;
  if (WorkerStalled(env_.TickCount())) return true;
  closed_again_ = true;
  return false;
}

void KillRun::KillTimerTick() {
  view_.CancelRunTick();
  if (!stop_requested_) KillStep();
}

void KillRun::HoldRowsFrom(size_t first) {
  if (!running_) {
    // Not yet asked about by an open start confirmation: they wait too.
    if (asking_start_) {
      for (size_t i = first; i < files_.size(); ++i) files_.SetHeld(i, true);
    }
    return;
  }
  TakeListGrowth();
  // A job handed ahead for a row now held is taken back (it cannot have
  // started: the rows were listed just now).
  if (!queued_.empty() && queued_.back().index >= first) TakeBackQueued();
  uint64_t held = 0;
  for (size_t i = first; i < files_.size(); ++i) {
    files_.SetHeld(i, true);
    held = SaturatingAdd(held, files_.row(i).size);
  }
  // Taken as growth just now, but not part of this run.
  run_bytes_ -= std::min(run_bytes_, held);
  ShowTotalProgress();
  QueueNext();
}

void KillRun::ContinueOrFinish() {
  if (position_ < files_.size()) {
    view_.ArmRunTick(0);
  } else if (listing_pending_) {
    waiting_for_rows_ = true;
  } else {
    FinishKillRun();
  }
}

void KillRun::SetListingPending(bool pending) {
  listing_pending_ = pending;
  if (!pending) RowsListed();
}

void KillRun::RowsListed() {
  if (!running_) return;
  if (in_flight_) {
    QueueNext();
  } else if (waiting_for_rows_ && !stop_requested_) {
    waiting_for_rows_ = false;
    KillStep();
  }
}

void KillRun::FinishKillRun() {
  waiting_for_rows_ = false;
  // A tick armed before the exit question was answered is no longer due.
  view_.CancelRunTick();
  view_.SetFileProgress(0, file_bytes_);
  ShowTotalProgress();
  running_ = false;
  view_.ShowRunning(false);
  view_.ShowActivity(Activity::kDone);
  view_.ShowListTotals();
}

void KillRun::TakeListGrowth() {
  const uint64_t now = files_.totals().total_size;
  if (now > seen_list_total_) {
    run_bytes_ = SaturatingAdd(run_bytes_, now - seen_list_total_);
  }
  seen_list_total_ = now;
}

void KillRun::ShowTotalProgress() {
  view_.SetTotalProgress(done_bytes_, std::max(run_bytes_, done_bytes_));
}

void KillRun::RemoveRow(size_t index) {
  if (index >= files_.size()) return;
  // A row whose file is being written stays: it is to show what happened
  // to its file.
  if (in_flight_ && index == position_) return;
  for (const Queued& q : queued_) {
    if (q.index != index) continue;
    // Its job is taken back unless it has already started after the file
    // in flight; then the row stays and shows it is being written.
    TakeBackQueued();
    for (const Queued& started : queued_) {
      if (started.index == index) {
        files_.SetStatus(index, RowStatus::kProcessing, settings_.language);
        view_.ShowListTotals();
        QueueNext();
        return;
      }
    }
    break;
  }
  const bool in_run = running_;
  if (in_run) TakeListGrowth();
  const uint64_t size = files_.row(index).size;
  const bool held = files_.row(index).held;
  for (Queued& q : queued_) {
    if (index < q.index) --q.index;
  }
  const bool ahead = index >= position_;
  files_.RemoveRow(index);
  if (!ahead) --position_;
  if (in_run) {
    // A row still ahead of the run will not be written.
    if (ahead && !held) {
      const uint64_t left = run_bytes_ - std::min(run_bytes_, done_bytes_);
      run_bytes_ -= std::min(size, left);
    }
    seen_list_total_ = files_.totals().total_size;
    ShowTotalProgress();
  }
  view_.ShowListTotals();
  QueueNext();
}

void KillRun::SettingsChanging() {
  ++settings_holds_;
  TakeBackQueued();
}

void KillRun::SettingsChanged() {
  if (settings_holds_ > 0) --settings_holds_;
  QueueNext();
}

void KillRun::SetVerifyAfterWriting(bool on) {
  SettingsChanging();
  verify_ = on;
  SettingsChanged();
}

void KillRun::ClearList() {
  if (running_) return;
  files_.Clear();
  position_ = 0;
  view_.ShowListTotals();
  view_.SetTotalProgress(0, run_bytes_);
}

// --- One file: its job, its flight and its outcome. ---

bool KillRun::KillStep() {
  if (!running_ || stop_requested_ || in_flight_ || close_requested_) {
    return false;
  }
  // Rows handed over by a second start during the run wait for the next.
  while (position_ < files_.size() && files_.row(position_).held) ++position_;
  if (position_ >= files_.size()) {
    // Rows removed during the run left nothing at or after the position;
    // a walk under way may still bring some.
    ContinueOrFinish();
    return false;
  }
  KillJob job = MakeJob(position_);
  job.rename_counter = rename_counter_;
  BeginFlight(position_, std::max(1, job.passes));
  view_.SetProgressPolling(true);
  // An inline worker applies the outcome before Start returns.
  worker_->Start(std::move(job),
                 [this](KillJobOutcome outcome) { FinishStep(outcome); });
  QueueNext();
  return true;
}

KillJob KillRun::MakeJob(size_t index) const {
  KillJob job;
  job.row = files_.row(index);
  job.passes = settings_.passes;
  job.message = std::string(FunnyMessageBytes(settings_));
  job.process_read_only = settings_.processReadOnly != 0;
  job.delete_files = settings_.deleteFiles != 0;
  job.verify = verify_;
  return job;
}

void KillRun::BeginFlight(size_t index, int passes) {
  TakeListGrowth();
  position_ = index;
  flight_passes_ = passes;
  view_.FileStarted(index);
  files_.SetStatus(index, RowStatus::kProcessing, settings_.language);
  in_flight_ = true;
  shown_waiting_ = false;
  // The clock is first read at the first poll.
  seen_activity_ = UINT64_MAX;
  if (pacer_.paced()) pacer_.FileStarted(env_.TickCount());
}

void KillRun::QueueNext() {
  if (!in_flight_ || stop_requested_ || closing_ || close_requested_ ||
      asking_exit_ || settings_holds_ > 0) {
    return;
  }
  while (queued_.size() < kQueueDepth) {
    size_t next = queued_.empty() ? position_ + 1 : queued_.back().index + 1;
    while (next < files_.size() && files_.row(next).held) ++next;
    if (next >= files_.size()) return;
    KillJob job = MakeJob(next);
    const int passes = std::max(1, job.passes);
    if (!worker_->Queue(std::move(job), [this](KillJobOutcome outcome) {
          FinishStep(outcome);
        })) {
      return;
    }
    queued_.push_back(Queued{next, passes});
  }
}

void KillRun::TakeBackQueued() {
  if (queued_.empty()) return;
  const size_t revoked = std::min(worker_->Revoke(), queued_.size());
  queued_.resize(queued_.size() - revoked);
}

void KillRun::FinishStep(const KillJobOutcome& outcome) {
  if (!in_flight_) return;
  in_flight_ = false;
  view_.FileEnded(position_, outcome);
  // The statuses are written in the language of the moment.
  const Language language = settings_.language;

  rename_counter_ = outcome.rename_counter;
  if (outcome.attempted) file_bytes_ = outcome.size;
  if (outcome.filled) done_bytes_ = SaturatingAdd(done_bytes_, outcome.size);
  bool row_left = false;  // the outcome took its row out of the list
  if (outcome.deleted) {
    // The next row moves up into the position.
    files_.RemoveRow(position_);
    seen_list_total_ = files_.totals().total_size;
    row_left = true;
  } else {
    files_.SetStatus(position_, outcome.status, language, outcome.notes,
                     outcome.device);
    if (outcome.renamed) files_.SetPath(position_, outcome.new_path);
    ++position_;
  }

  if (!queued_.empty()) {
    // The worker went on to the first queued job when this one ended: it
    // is the file in flight now, whatever happened meanwhile.
    if (row_left) {
      for (Queued& q : queued_) --q.index;
    }
    const Queued next = queued_.front();
    queued_.pop_front();
    BeginFlight(next.index, next.passes);
    ShowUpdate(/*file_end=*/true, /*force=*/false);
    // After STOP, Exit or the close box, the run waits for it to end.
    if (!closing_ && !stop_requested_) QueueNext();
    return;
  }
  view_.SetProgressPolling(false);

  if (closing_) {
    ShowBars();
    view_.CloseMainWindow();
    return;
  }
  if (stop_requested_) {
    // STOP was clicked: the run ends here. While the exit question is open,
    // its answer decides.
    if (asking_exit_) {
      ShowUpdate(/*file_end=*/true, /*force=*/true);
    } else {
      EndStopped();
    }
    return;
  }
  ShowUpdate(/*file_end=*/true, /*force=*/false);
  ContinueOrFinish();
}

void KillRun::ShowBars() {
  const JobProgress told = worker_->Progress();
  view_.SetFileProgress(told.done, told.size);
  if (!in_flight_) {
    ShowTotalProgress();
    return;
  }
  // The file counts once in the total, whatever the number of passes: its
  // share so far is the fraction of all its passes written.
  const int passes = flight_passes_;
  uint64_t share = 0;
  if (told.size != 0 && told.pass > 0) {
    const long double part =
        (static_cast<long double>(told.pass - 1) * told.size + told.done) /
        (static_cast<long double>(passes) * told.size);
    share = static_cast<uint64_t>(std::min<long double>(part, 1.0L) *
                                  static_cast<long double>(told.size));
  }
  const uint64_t done = SaturatingAdd(done_bytes_, share);
  view_.SetTotalProgress(done, std::max(run_bytes_, done));
}

void KillRun::ShowUpdate(bool file_end, bool force) {
  if (pacer_.paced()) {
    const uint32_t now = env_.TickCount();
    if (!pacer_.Due(now, file_end) && !force) return;
    pacer_.Shown(now);
  }
  ShowBars();
  view_.ShowListTotals();
}

void KillRun::PollProgress() {
  if (!in_flight_) return;
  ShowBars();
  const uint32_t now = env_.TickCount();
  const bool waiting = WorkerStalled(now);
  if (waiting && closed_again_ && closing_) {
    // A close that waited for a worker moving on finds it stalled now.
    closed_again_ = false;
    view_.CloseMainWindow();
    if (!in_flight_) return;
  }
  bool row_changed = false;
  if (waiting != shown_waiting_) {
    shown_waiting_ = waiting;
    files_.SetStatus(
        position_, waiting ? RowStatus::kWaitingForFs : RowStatus::kProcessing,
        settings_.language);
    row_changed = true;
  }
  if (pacer_.paced() && (row_changed || pacer_.pending())) {
    // The rows and totals held back at the end of the last file, and the
    // row in flight, reach the screen.
    pacer_.Shown(now);
    view_.ShowListTotals();
  }
}

bool KillRun::WorkerStalled(uint32_t now) {
  const JobProgress told = worker_->Progress();
  if (told.activity != seen_activity_ || asking_exit_) {
    // A paused file waits for the user, not for the file system.
    seen_activity_ = told.activity;
    activity_tick_ = now;
  }
  return now - activity_tick_ >= kStallMs;
}

}  // namespace quilvarden
