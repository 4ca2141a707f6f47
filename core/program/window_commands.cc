/*
 * Maps the window's buttons and run-related menu commands onto KillRun calls and the stored
 * options.
 */
#include "core/program/window_commands.h"

#include "core/texts/storage_texts.h"
#include "core/window/layout.h"

namespace quilvarden {

std::string StartQuestion(const Texts& texts, const FileList& files) {
  return StartConfirmation(texts, files.LinkedRowCount()) +
         StorageConfirmLines(texts.language(), files.StorageRowCounts());
}

bool RunButtonCommand(KillRun& run, int id) {
  // True means the id is one of these buttons, not that the run did something: the run itself may
  // ignore the command.
  switch (id) {
    case kIdClearList:
      run.ClearList();
      return true;
    case kIdKill:
      run.StartKillRun();
      return true;
    case kIdExit:
      run.ConfirmExit();
      return true;
    case kIdStop:
      run.StopKillRun();
      return true;
    default:
      return false;
  }
}

bool ToggleVerify(Env& env, ExtraOptions& options, KillRun& run) {
  // The option is flipped and stored first; the run then gets the resulting state, so the two
  // cannot disagree.
  const bool on = ToggleVerifyAfterWriting(env, options);
  run.SetVerifyAfterWriting(on);
  return on;
}

void WithRunSettingsHeld(KillRun& run, const std::function<void()>& dialog) {
  // `dialog` must finish its changes before it returns. One that only opened a window and returned
  // would change settings after the hold has ended.
  run.SettingsChanging();
  dialog();
  run.SettingsChanged();
}

}  // namespace quilvarden
