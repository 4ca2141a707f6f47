// Run control: start, timer ticks, STOP, the exit question, the end of a run
// and the row commands that must keep the run position true.

#include "core/engine/kill_run.h"

#include <algorithm>

namespace quilvarden {
namespace {

// Timer 1's delay before the first file of a run; later files follow as
// soon as the window has handled its pending events.
constexpr int kFirstTickMs = 20;

}  // namespace

KillRun::KillRun(Env& env, SettingsRecord& settings, FileList& files,
                 FillPool& fill, RunView& view)
    : env_(env), settings_(settings), files_(files), fill_(fill), view_(view) {}

bool KillRun::StartKillRun() {
  if (running_ || asking_start_) return false;
  if (files_.size() == 0) {
    files_.ResetEmpty();
    return false;
  }
  asking_start_ = true;
  const bool confirmed = view_.ConfirmStart();
  asking_start_ = false;
  // The confirmation has no owner window: a run may not start twice.
  if (!confirmed || running_) return false;

  settings_.processReadOnly = view_.ProcessReadOnlyChecked() ? 1 : 0;
  settings_.deleteFiles = view_.DeleteFilesChecked() ? 1 : 0;
  if (files_.totals().read_only_count != 0 && settings_.processReadOnly == 0 &&
      view_.AskAllowReadOnly()) {
    settings_.processReadOnly = 1;
    view_.CheckProcessReadOnly();
  }

  view_.ShowActivity(Activity::kKillingFiles);
  stop_requested_ = false;
  position_ = 0;
  running_ = true;
  view_.ShowRunning(true);

  run_bytes_ = files_.totals().total_size;
  seen_list_total_ = run_bytes_;
  done_bytes_ = 0;
  ShowTotalProgress();

  if (settings_.passes < 1) settings_.passes = 1;
  view_.ArmTimer(kFirstTickMs);
  return true;
}

void KillRun::StopKillRun() {
  if (!running_ || stop_requested_) return;
  stop_requested_ = true;
  view_.ShowActivity(Activity::kInterrupted);
  running_ = false;
  view_.KillTimer();
  view_.SetFileProgress(0, file_bytes_);
  view_.ShowRunning(false);
}

void KillRun::ConfirmExit() {
  if (!running_) {
    view_.CloseMainWindow();
    return;
  }
  if (stop_requested_) return;  // the exit question is already open
  stop_requested_ = true;
  view_.ShowActivity(Activity::kPause);
  if (view_.AskExit()) {
    view_.CloseMainWindow();
    return;
  }
  stop_requested_ = false;
  view_.ShowActivity(Activity::kKillingFiles);
  KillStep();
}

void KillRun::KillTimerTick() {
  view_.KillTimer();
  if (!stop_requested_) KillStep();
}

void KillRun::ContinueOrFinish() {
  if (position_ < files_.size()) {
    view_.ArmTimer(0);
  } else {
    FinishKillRun();
  }
}

void KillRun::FinishKillRun() {
  // A tick armed before the exit question was answered is no longer due.
  view_.KillTimer();
  view_.SetFileProgress(0, file_bytes_);
  running_ = false;
  if (files_.size() == 0) files_.ResetEmpty();
  view_.ShowRunning(false);
  view_.ShowActivity(Activity::kDone);
  view_.ShowListTotals();
}

void KillRun::TakeListGrowth() {
  const uint64_t now = files_.totals().total_size;
  if (now > seen_list_total_) run_bytes_ += now - seen_list_total_;
  seen_list_total_ = now;
}

void KillRun::ShowTotalProgress() {
  view_.SetTotalProgress(done_bytes_, std::max(run_bytes_, done_bytes_));
}

void KillRun::RemoveSelectedRow(size_t index) {
  if (index >= files_.size()) return;
  const bool in_run = running_;
  if (in_run) TakeListGrowth();
  const uint64_t size = files_.row(index).size;
  const bool ahead = index >= position_;
  files_.RemoveRow(index);
  if (!ahead) --position_;
  if (in_run) {
    // A row still ahead of the run will not be written.
    if (ahead) {
      const uint64_t left = run_bytes_ - std::min(run_bytes_, done_bytes_);
      run_bytes_ -= std::min(size, left);
    }
    seen_list_total_ = files_.totals().total_size;
    ShowTotalProgress();
  }
  view_.ShowListTotals();
}

void KillRun::ClearList() {
  if (running_) return;
  files_.Clear();
  position_ = 0;
  view_.ShowListTotals();
  view_.SetTotalProgress(0, run_bytes_);
}

}  // namespace quilvarden
