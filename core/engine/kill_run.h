// The kill run: from "K I L L" through one step per timer tick to "Done.".

#ifndef QUILVARDEN_CORE_ENGINE_KILL_RUN_H_
#define QUILVARDEN_CORE_ENGINE_KILL_RUN_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/engine/fill_pool.h"
#include "core/engine/kill_job.h"
#include "core/engine/run_view.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/shell/settings_record.h"

namespace quilvarden {

// Owns the run state (running, stop requested, run position) and the rename
// counter. Every user command that touches the rows' order goes through it,
// so the run position stays true.
class KillRun {
 public:
  KillRun(Env& env, SettingsRecord& settings, FileList& files, FillPool& fill,
          RunView& view);

  // "K I L L" (ignored while running, and while its own confirmation is
  // open). True when a run was started. Raises `passes` below 1 to 1 in the
  // settings record.
  bool StartKillRun();
  // "STOP": acts only while running with no stop requested.
  void StopKillRun();
  // "Exit": closes the window when idle; during a run pauses and asks. While
  // the question is already open it does nothing.
  void ConfirmExit();
  // A tick of timer 1.
  void KillTimerTick();
  // KillStep: destroys the file of the row at the run position, shows the
  // outcome in the row, and then either arms timer 1 for the next row or
  // finishes the run. True when a row was processed. Does nothing while not
  // running or while a stop is requested; finishes the run without a row
  // when the position is at or past the row count.
  bool KillStep();

  // The Delete key on row `index`, at any time: removes the row and keeps the
  // run position on the row that was next.
  void RemoveSelectedRow(size_t index);
  // "Clear list": ignored while running.
  void ClearList();

  bool running() const { return running_; }
  bool stop_requested() const { return stop_requested_; }
  size_t position() const { return position_; }
  uint32_t rename_counter() const { return rename_counter_; }

 private:
  // Advances to the next row: arms timer 1, or finishes the run after the
  // last row.
  void ContinueOrFinish();
  // FinishKillRun: "Done." and the new totals.
  void FinishKillRun();
  // Adds to the run's byte total what drops added to the list since the
  // last look, so rows joining the run join the total bar too.
  void TakeListGrowth();
  void ShowTotalProgress();

  Env& env_;
  SettingsRecord& settings_;
  FileList& files_;
  FillPool& fill_;
  RunView& view_;
  bool running_ = false;
  bool stop_requested_ = false;
  size_t position_ = 0;
  uint32_t rename_counter_ = 0;
  bool asking_start_ = false;     // the start confirmation is open
  uint64_t run_bytes_ = 0;        // bytes the run is to write, once per file
  uint64_t done_bytes_ = 0;       // bytes of the files the run has filled
  uint64_t seen_list_total_ = 0;  // the list's total size at the last look
  uint64_t file_bytes_ = 0;       // size of the file last opened
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_KILL_RUN_H_
