// What the run control needs of the screen. The main window's controller
// (core/controller/main_controller.h) implements it over the front end's
// view; the engine's tests fake it.

#ifndef QUILVARDEN_CORE_ENGINE_RUN_VIEW_H_
#define QUILVARDEN_CORE_ENGINE_RUN_VIEW_H_

#include <cstddef>
#include <cstdint>

namespace quilvarden {

struct KillJobOutcome;

// The activity texts of status-bar part 2.
enum class Activity : uint8_t {
  kKillingFiles,
  kPause,
  kInterrupted,
  kDone,
};

// The string slot that shows `activity`.
int ActivitySlot(Activity activity);

class RunView {
 public:
  virtual ~RunView() = default;

  // The start confirmation (Texts::confirm(), caption slot 3, question icon,
  // Yes/No, no owner window). True only for Yes.
  virtual bool ConfirmStart() = 0;
  // The read-only question (slot 7, caption slot 8, warning icon, Yes/No,
  // owned by the main window). True only for Yes.
  virtual bool AskAllowReadOnly() = 0;
  // The exit question (slot 25, caption slot 24, warning icon, Yes/No, no
  // owner window). True only for Yes.
  virtual bool AskExit() = 0;

  // Check boxes 1124 ("Process read-only files") and 1131 ("Delete files").
  virtual bool ProcessReadOnlyChecked() = 0;
  virtual void CheckProcessReadOnly() = 0;
  virtual bool DeleteFilesChecked() = 0;

  // Status-bar part 2, in the language current at the call.
  virtual void ShowActivity(Activity activity) = 0;
  // Running: "STOP" shown, "K I L L" and "Clear list" disabled. Not running:
  // the reverse.
  virtual void ShowRunning(bool running) = 0;
  // ShowListTotals: status-bar parts 0 and 1 from the file list's totals.
  virtual void ShowListTotals() = 0;

  // The two progress bars, in bytes; the view scales them to its range.
  virtual void SetFileProgress(uint64_t done, uint64_t total) = 0;
  virtual void SetTotalProgress(uint64_t done, uint64_t total) = 0;

  // The run tick: one call of KillRun::KillTimerTick after `interval_ms` (0: as
  // soon as pending events are handled). Arming replaces a tick still due;
  // CancelRunTick cancels it.
  virtual void ArmRunTick(int interval_ms) = 0;
  virtual void CancelRunTick() = 0;

  // While on, the view calls KillRun::PollProgress about every 50 ms; the
  // run turns it on while a file is in flight.
  virtual void SetProgressPolling(bool on) = 0;

  // Closes the main window (its close handling stores the state).
  virtual void CloseMainWindow() = 0;

  // Row `index` has become the file in flight. The default does nothing.
  virtual void FileStarted(size_t index) { (void)index; }
  // The file in flight, row `index`, ended with `outcome`: told before the
  // outcome is applied, while the row still shows the file as it started.
  // The default does nothing.
  virtual void FileEnded(size_t index, const KillJobOutcome& outcome) {
    (void)index;
    (void)outcome;
  }
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_RUN_VIEW_H_
