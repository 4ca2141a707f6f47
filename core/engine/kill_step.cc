// The run control's side of one file: the job is made from the row and the
// settings, and its outcome is shown in the row before the run advances.

#include "core/engine/kill_job.h"
#include "core/engine/kill_run.h"

namespace quilvarden {

bool KillRun::KillStep() {
  if (!running_ || stop_requested_) return false;
  if (position_ >= files_.size()) {
    // Rows removed during the run left nothing at or after the position.
    FinishKillRun();
    return false;
  }
  TakeListGrowth();
  const uint8_t language = settings_.language;

  KillJob job;
  job.row = files_.row(position_);
  job.passes = settings_.passes;
  job.message = std::string(FunnyMessageBytes(settings_));
  job.process_read_only = settings_.processReadOnly != 0;
  job.delete_files = settings_.deleteFiles != 0;
  job.rename_counter = rename_counter_;

  files_.SetStatus(position_, RowStatus::kProcessing, language);
  const KillJobOutcome outcome =
      RunKillJob(env_, fill_, job, [this](uint64_t done, uint64_t size) {
        view_.SetFileProgress(done, size);
      });

  rename_counter_ = outcome.rename_counter;
  if (outcome.attempted) file_bytes_ = outcome.size;
  if (outcome.filled) {
    done_bytes_ += outcome.size;
    ShowTotalProgress();
  }
  if (outcome.deleted) {
    files_.RemoveRow(position_);
    seen_list_total_ = files_.totals().total_size;
    // The next row has moved up into the position.
    ContinueOrFinish();
    return true;
  }
  files_.SetStatus(position_, outcome.status, language);
  if (outcome.renamed) files_.SetPath(position_, outcome.new_path);
  ++position_;
  ContinueOrFinish();
  return true;
}

}  // namespace quilvarden
