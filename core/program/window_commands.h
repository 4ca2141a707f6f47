// What the main window's buttons and run-related menu commands ask of the
// core, once for both front ends. A front end shows the dialogs and marks
// its menu items; these say what the commands do to the run and the
// stored options.

#ifndef QUILVARDEN_CORE_PROGRAM_WINDOW_COMMANDS_H_
#define QUILVARDEN_CORE_PROGRAM_WINDOW_COMMANDS_H_

#include <functional>
#include <string>

#include "core/engine/kill_run.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/settings/extra_options.h"
#include "core/texts/string_table.h"

namespace quilvarden {

// The question "K I L L" asks before a run, in the texts' language: the
// start confirmation, with how many listed files have other names, and one
// line per kind of storage where overwriting cannot reach every copy, with
// how many listed files are on it. The user decides; nothing is refused.
std::string StartQuestion(const Texts& texts, const FileList& files);

// "Clear list", "K I L L", "Exit" and "STOP" (their control ids): each acts
// on `run` as its member says (ClearList, StartKillRun, ConfirmExit,
// StopKillRun). False, doing nothing, for any other id.
bool RunButtonCommand(KillRun& run, int id);

// "Verify after writing": flips the option and stores it at once; files
// started from now on are read back after their last pass, or not (a job
// handed ahead is made again; the file in flight keeps its own). Returns
// the option's new state.
bool ToggleVerify(Env& env, ExtraOptions& options, KillRun& run);

// An option dialog that may change what a file's job is made from (the
// funny message, the passes): runs `dialog` while no job is handed ahead to
// the worker, so the next file starts with what the dialog leaves.
void WithRunSettingsHeld(KillRun& run, const std::function<void()>& dialog);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_PROGRAM_WINDOW_COMMANDS_H_
