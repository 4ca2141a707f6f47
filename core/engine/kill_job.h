// The work of one file of a kill run: the read-only mark, the overwrite
// passes, the rename to a free hexadecimal name and the delete.

#ifndef QUILVARDEN_CORE_ENGINE_KILL_JOB_H_
#define QUILVARDEN_CORE_ENGINE_KILL_JOB_H_

#include <cstdint>
#include <memory>
#include <string>

#include "core/engine/device_facts.h"
#include "core/engine/fill_pool.h"
#include "core/engine/overwrite_passes.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/path_style.h"

namespace quilvarden {

// The path a listed file is renamed to: the folder part of `listed_path`
// (up to and including its last separator of `style`, never less than its
// root), then `counter` as eight lowercase hexadecimal digits (1 gives
// 00000001, 0xffffffff gives ffffffff). Without a folder part, the bare name.
std::string RenameTarget(const std::string& listed_path, uint32_t counter,
                         PathStyle style = PathStyle::kPosix);

// Everything one file's destruction depends on, copied when the file is
// started: the job never looks at the list or the settings record again.
struct KillJob {
  FileRow row;                     // the row as it was when the file started
  int passes = 1;                  // below 1 counts as 1
  std::string message;             // written first in every pass
  bool process_read_only = false;  // a read-only file is made writable first
  bool delete_files = false;       // a renamed file is then deleted
  // The file is read back after the last pass; a mismatch keeps its name.
  bool verify = false;
  uint32_t rename_counter = 0;  // the run's counter before this file
};

// What became of the file; the run control applies it to the list.
struct KillJobOutcome {
  RowStatus status = RowStatus::kWriteError;  // the row's new status
  // The overwrite was attempted (the file was not skipped as read-only);
  // `size` is then the file's size at the open, 0 when the open failed.
  bool attempted = false;
  uint64_t size = 0;
  // Every pass was written and synced (and, when asked, read back).
  bool filled = false;
  bool renamed = false;  // the file now lives under `new_path`
  std::string new_path;
  bool deleted = false;  // the file is gone: its row leaves the list
  // The file's name was taken out of its folder, also where its row stays
  // (the old content may remain, or the folder's change may not be on the
  // device).
  bool removed = false;
  uint8_t notes = 0;            // RowNote bits the row shows with `status`
  uint32_t rename_counter = 0;  // the run's counter after this file
  // What was measured of where the passes landed.
  DeviceFacts device;
};

// Destroys the file of `job.row` as the job says, using nothing but its
// arguments: `fill` and `env` may be used off the UI thread as long as
// nothing else uses `fill` meanwhile. `progress` is told and `keep_going`
// asked as OverwritePasses does; either may be empty. A file stopped part
// way shows kStopped, keeps its name and is never deleted. A file of which
// it cannot be told whether another process holds it (HoldCheck::kUnknown)
// is closed untouched and shows kHoldUnknown. A name change whose folder
// sync failed shows kRenamedNotSynced, or kDeletedNotSynced for a file
// deleted so: that row stays, since the deletion may not be on the device.
// A file whose passes were all written but not shown to have landed where
// its content was (Placement other than kInPlace) is renamed and deleted as
// asked, since writing again would not reach the old blocks either, but is
// never shown as destroyed: it shows kOldContentMayRemain (moved) or
// kPlacementUnknown (cannot tell) where it would show kFilled, and its row
// stays where it would leave the list.
KillJobOutcome RunKillJob(Env& env, FillPool& fill, const KillJob& job,
                          const PassProgress& progress,
                          const KeepGoing& keep_going = {});

// The steps of RunKillJob one by one, for callers that make the passes and
// the name changes of many files durable together (see RunKillBatch).

// Takes the read-only mark away when the job allows it, opens the file and
// checks its holders. The opened file, or null with `*outcome` telling why
// (the file was not written).
std::unique_ptr<OverwriteFile> OpenKillJob(Env& env, const KillJob& job,
                                           KillJobOutcome* outcome);

// Applies what the passes came to: true when every pass reached the device
// and the names are to be changed next (the status then says where the
// passes landed); false when the outcome is final.
bool ApplyPasses(const OverwriteResult& written, KillJobOutcome* outcome);

// Name changes still to be made durable by the caller.
struct NamesOwed {
  bool names = false;    // the outcome holds only once SettleNames says so
  std::string new_path;  // the name the file was given
};

// Renames the file (and deletes it, when the job asks) as RunKillJob does,
// after ApplyPasses answered true. With `defer_sync` no folder is synced:
// the caller makes every change of the answer durable (a file-system sync)
// and then calls SettleNames.
NamesOwed ChangeNames(Env& env, const KillJob& job, OverwriteFile& file,
                      bool defer_sync, KillJobOutcome* outcome);

// Makes `outcome` say what the sync of the owed name changes came to: as
// it is when `synced`, else the row stays and says the change may not be
// on the device.
void SettleNames(const NamesOwed& owed, bool synced, KillJobOutcome* outcome);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_KILL_JOB_H_
