// A kill run driven without a window: the run's view for programs that have
// no screen of their own to keep (the console program, the benchmarks), and
// the loop that steps the run until it ends.

#ifndef QUILVARDEN_CORE_ENGINE_HEADLESS_RUN_H_
#define QUILVARDEN_CORE_ENGINE_HEADLESS_RUN_H_

#include <cstdint>
#include <functional>
#include <utility>

#include "core/engine/kill_run.h"
#include "core/engine/kill_worker.h"
#include "core/engine/run_view.h"

namespace quilvarden {

// Answers Yes to the start (the program asked, or was told not to, before
// the run), No to the read-only and exit questions, keeps the boxes as the
// program set them, remembers the bars and whether the run tick is armed.
// Draws nothing; a program that shows progress reads the bars.
class HeadlessRunView : public RunView {
 public:
  HeadlessRunView(bool process_read_only, bool delete_files)
      : process_read_only_(process_read_only), delete_files_(delete_files) {}

  bool ConfirmStart() override { return true; }
  bool AskAllowReadOnly() override { return false; }
  bool AskExit() override { return false; }
  bool ProcessReadOnlyChecked() override { return process_read_only_; }
  void CheckProcessReadOnly() override {}
  bool DeleteFilesChecked() override { return delete_files_; }
  void ShowActivity(Activity activity) override { activity_ = activity; }
  void ShowRunning(bool) override {}
  void ShowListTotals() override {}
  void SetFileProgress(uint64_t done, uint64_t total) override {
    file_done_ = done;
    file_total_ = total;
  }
  void SetTotalProgress(uint64_t done, uint64_t total) override {
    run_done_ = done;
    run_total_ = total;
  }
  void ArmRunTick(int) override { armed_ = true; }
  void CancelRunTick() override { armed_ = false; }
  void SetProgressPolling(bool) override {}
  void CloseMainWindow() override {}
  void FileStarted(size_t index) override {
    if (on_file_started_) on_file_started_(index);
  }

  // `hook` is called with the row of each file as it becomes the file in
  // flight.
  void OnFileStarted(std::function<void(size_t)> hook) {
    on_file_started_ = std::move(hook);
  }

  bool armed() const { return armed_; }
  Activity activity() const { return activity_; }
  uint64_t file_done() const { return file_done_; }
  uint64_t file_total() const { return file_total_; }
  uint64_t run_done() const { return run_done_; }
  uint64_t run_total() const { return run_total_; }

 private:
  bool process_read_only_;
  bool delete_files_;
  bool armed_ = false;
  Activity activity_ = Activity::kDone;
  uint64_t file_done_ = 0;
  uint64_t file_total_ = 0;
  uint64_t run_done_ = 0;
  uint64_t run_total_ = 0;
  std::function<void(size_t)> on_file_started_;
};

// Steps `run`, started with `view` as its view and a worker that posts to
// `posted`, until no tick is armed and no file is in flight: ticks are taken
// at once, outcomes as the worker posts them. While a file is in flight,
// `between` (when set) is called at least every `poll_ms` milliseconds, and
// after every outcome; it may stop the run. False when `between` answered
// false: the loop then returns at once, with the run as it stands.
bool DriveKillRun(KillRun& run, const HeadlessRunView& view,
                  PostedTasks& posted, uint32_t poll_ms = 100,
                  const std::function<bool()>& between = {});

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_HEADLESS_RUN_H_
