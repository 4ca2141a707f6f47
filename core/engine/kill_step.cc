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
  TakeListGrowth();

  KillJob job;
  job.row = files_.row(position_);
  job.passes = settings_.passes;
  flight_passes_ = std::max(1, job.passes);
  job.message = std::string(FunnyMessageBytes(settings_));
  job.process_read_only = settings_.processReadOnly != 0;
  job.delete_files = settings_.deleteFiles != 0;
  job.verify = verify_;
  job.rename_counter = rename_counter_;

  files_.SetStatus(position_, RowStatus::kProcessing, settings_.language);
  in_flight_ = true;
  flight_row_removed_ = false;
  shown_waiting_ = false;
  // The clock is first read at the first poll.
  seen_activity_ = UINT64_MAX;
  view_.SetProgressPolling(true);
  // An inline worker applies the outcome before Start returns.
  worker_->Start(std::move(job),
                 [this](KillJobOutcome outcome) { FinishStep(outcome); });
  return true;
}

void KillRun::FinishStep(const KillJobOutcome& outcome) {
  if (!in_flight_) return;
  in_flight_ = false;
  view_.SetProgressPolling(false);
  const JobProgress told = worker_->Progress();
  view_.SetFileProgress(told.done, told.size);
  // The statuses are written in the language of the moment.
  const uint8_t language = settings_.language;

  rename_counter_ = outcome.rename_counter;
  if (outcome.attempted) file_bytes_ = outcome.size;
  if (outcome.filled) done_bytes_ = SaturatingAdd(done_bytes_, outcome.size);
  ShowTotalProgress();
  if (!flight_row_removed_) {
    if (outcome.deleted) {
      // The next row moves up into the position.
      files_.RemoveRow(position_);
      seen_list_total_ = files_.totals().total_size;
    } else {
      files_.SetStatus(position_, outcome.status, language);
      if (outcome.renamed) files_.SetPath(position_, outcome.new_path);
      ++position_;
    }
  }
  // Otherwise the row was removed while its file was written: the outcome
  // has no row to show, and the position already is on the next row.

  if (closing_) {
    view_.CloseMainWindow();
    return;
  }
  if (stop_requested_) {
    // STOP was clicked: the run ends here. While the exit question is open,
    // its answer decides.
    if (!asking_exit_) EndStopped();
    return;
  }
  ContinueOrFinish();
}

void KillRun::PollProgress() {
  if (!in_flight_) return;
  const JobProgress told = worker_->Progress();
  view_.SetFileProgress(told.done, told.size);
  // The file counts once in the total, whatever the number of passes: its
  // share so far is the part of all its passes written.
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

  const uint32_t now = env_.TickCount();
  if (told.activity != seen_activity_ || asking_exit_) {
    // A paused file waits for the user, not for the file system.
    seen_activity_ = told.activity;
    activity_tick_ = now;
  }
  const bool waiting = now - activity_tick_ >= kStallMs;
  if (waiting != shown_waiting_ && !flight_row_removed_) {
    shown_waiting_ = waiting;
    files_.SetStatus(
        position_, waiting ? RowStatus::kWaitingForFs : RowStatus::kProcessing,
        settings_.language);
  }
}

}  // namespace quilvarden
