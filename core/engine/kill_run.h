// The kill run: from "K I L L" through one step per timer tick to "Done.".

#ifndef QUILVARDEN_CORE_ENGINE_KILL_RUN_H_
#define QUILVARDEN_CORE_ENGINE_KILL_RUN_H_

#include <cstddef>
#include <cstdint>

#include "core/engine/fill_pool.h"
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

  // "K I L L" (ignored while running). True when a run was started.
  bool StartKillRun();
  // "STOP": acts only while running with no stop requested.
  void StopKillRun();
  // "Exit": closes the window when idle; during a run pauses and asks.
  void ConfirmExit();
  // A tick of timer 1.
  void KillTimerTick();
  // One row; true when a row was processed.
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
  Env& env_;
  SettingsRecord& settings_;
  FileList& files_;
  FillPool& fill_;
  RunView& view_;
  bool running_ = false;
  bool stop_requested_ = false;
  size_t position_ = 0;
  uint32_t rename_counter_ = 0;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_KILL_RUN_H_
