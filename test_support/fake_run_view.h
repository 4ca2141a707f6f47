// A RunView for the engine's tests: scripted answers, the screen's state as
// the run left it, and timer 1 as the interval of its pending tick, which the
// test delivers itself.

#ifndef QUILVARDEN_TEST_SUPPORT_FAKE_RUN_VIEW_H_
#define QUILVARDEN_TEST_SUPPORT_FAKE_RUN_VIEW_H_

#include <cstdint>
#include <functional>
#include <optional>

#include "core/engine/run_view.h"

namespace quilvarden {

class FakeRunView : public RunView {
 public:
  // Answers of the three questions and the two check boxes.
  bool confirm_start = true;
  bool allow_read_only = false;
  bool exit_answer = false;
  bool process_read_only_box = false;
  bool delete_box = false;

  // Run while the start confirmation or the exit question is open, as the
  // box's own event loop would deliver clicks and ticks.
  std::function<void()> while_confirming;
  std::function<void()> while_asking_exit;

  // What the screen shows.
  std::optional<Activity> activity;
  bool shown_running = false;
  bool window_closed = false;
  std::optional<int> armed;  // interval of the pending tick of timer 1
  bool polling = false;
  uint64_t file_done = 0, file_total = 0;
  uint64_t total_done = 0, total_total = 0;
  int totals_shown = 0;
  int confirmations = 0, read_only_questions = 0, exit_questions = 0;
  // The largest `done` ever shown beyond its `total` (0 when never).
  uint64_t file_overshoot = 0, total_overshoot = 0;

  bool ConfirmStart() override {
    ++confirmations;
    if (while_confirming) while_confirming();
    return confirm_start;
  }
  bool AskAllowReadOnly() override {
    ++read_only_questions;
    return allow_read_only;
  }
  bool AskExit() override {
    ++exit_questions;
    if (while_asking_exit) while_asking_exit();
    return exit_answer;
  }
  bool ProcessReadOnlyChecked() override { return process_read_only_box; }
  void CheckProcessReadOnly() override { process_read_only_box = true; }
  bool DeleteFilesChecked() override { return delete_box; }

  void ShowActivity(Activity a) override { activity = a; }
  void ShowRunning(bool running) override { shown_running = running; }
  void ShowListTotals() override { ++totals_shown; }
  void SetFileProgress(uint64_t done, uint64_t total) override {
    file_done = done;
    file_total = total;
    if (done > total && done - total > file_overshoot) {
      file_overshoot = done - total;
    }
  }
  void SetTotalProgress(uint64_t done, uint64_t total) override {
    total_done = done;
    total_total = total;
    if (done > total && done - total > total_overshoot) {
      total_overshoot = done - total;
    }
  }
  void ArmRunTick(int interval_ms) override { armed = interval_ms; }
  void CancelRunTick() override { armed.reset(); }
  void SetProgressPolling(bool on) override { polling = on; }
  void CloseMainWindow() override { window_closed = true; }
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_FAKE_RUN_VIEW_H_
