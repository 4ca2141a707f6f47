// The run control's side of one file: the job is made from the row and the
// settings, handed to the worker, and its outcome is shown in the row before
// the run advances.

#include <algorithm>

#include "core/engine/kill_job.h"
#include "core/engine/kill_run.h"

namespace quilvarden {

bool KillRun::KillStep() {
  if (!running_ || stop_requested_ || in_flight_) return false;
  // Rows handed over by a second start during the run wait for the next.
  while (position_ < files_.size() && files_.row(position_).held) ++position_;
  if (position_ >= files_.size()) {
    // Rows removed during the run left nothing at or after the position.
    FinishKillRun();
    return false;
  }
  KillJob job = MakeJob(position_);
  job.rename_counter = rename_counter_;
  BeginFlight(position_, /*row_removed=*/false, std::max(1, job.passes));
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

void KillRun::BeginFlight(size_t index, bool row_removed, int passes) {
  TakeListGrowth();
  position_ = index;
  flight_passes_ = passes;
  if (!row_removed) {
    files_.SetStatus(index, RowStatus::kProcessing, settings_.language);
  }
  in_flight_ = true;
  flight_row_removed_ = row_removed;
  shown_waiting_ = false;
  // The clock is first read at the first poll.
  seen_activity_ = UINT64_MAX;
  if (pacer_.paced()) pacer_.FileStarted(env_.TickCount());
}

void KillRun::QueueNext() {
  if (!in_flight_ || stop_requested_ || closing_ || asking_exit_ ||
      settings_holds_ > 0) {
    return;
  }
  while (queued_.size() < kQueueDepth) {
    size_t next = 0;
    if (queued_.empty()) {
      next = flight_row_removed_ ? position_ : position_ + 1;
    } else {
      const Queued& last = queued_.back();
      next = last.row_removed ? last.index : last.index + 1;
    }
    while (next < files_.size() && files_.row(next).held) ++next;
    if (next >= files_.size()) return;
    KillJob job = MakeJob(next);
    const int passes = std::max(1, job.passes);
    if (!worker_->Queue(std::move(job), [this](KillJobOutcome outcome) {
          FinishStep(outcome);
        })) {
      return;
    }
    queued_.push_back(Queued{next, false, passes});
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
  // The statuses are written in the language of the moment.
  const Language language = settings_.language;

  rename_counter_ = outcome.rename_counter;
  if (outcome.attempted) file_bytes_ = outcome.size;
  if (outcome.filled) done_bytes_ = SaturatingAdd(done_bytes_, outcome.size);
  bool row_left = false;  // the outcome took its row out of the list
  if (!flight_row_removed_) {
    if (outcome.deleted) {
      // The next row moves up into the position.
      files_.RemoveRow(position_);
      seen_list_total_ = files_.totals().total_size;
      row_left = true;
    } else {
      files_.SetStatus(position_, outcome.status, language);
      if (outcome.renamed) files_.SetPath(position_, outcome.new_path);
      ++position_;
    }
  }
  // Otherwise the row was removed while its file was written: the outcome
  // has no row to show, and the position already is on the next row.

  if (!queued_.empty()) {
    // The worker went on to the first queued job when this one ended: it
    // is the file in flight now, whatever happened meanwhile.
    if (row_left) {
      for (Queued& q : queued_) --q.index;
    }
    const Queued next = queued_.front();
    queued_.pop_front();
    BeginFlight(next.index, next.row_removed, next.passes);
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
  const JobProgress told = worker_->Progress();
  const uint32_t now = env_.TickCount();
  if (told.activity != seen_activity_ || asking_exit_) {
    // A paused file waits for the user, not for the file system.
    seen_activity_ = told.activity;
    activity_tick_ = now;
  }
  const bool waiting = now - activity_tick_ >= kStallMs;
  bool row_changed = false;
  if (waiting != shown_waiting_ && !flight_row_removed_) {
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

}  // namespace quilvarden
