// One file's destruction, off the list: the read-only mark, the passes, the
// rename to a free hexadecimal name and the delete.

#include "core/engine/kill_job.h"

#include <cstdio>
#include <memory>

namespace quilvarden {
namespace {

// The row status that shows an open that failed with `status`.
RowStatus OpenFailureStatus(FsStatus status) {
  switch (status) {
    case FsStatus::kNotFound:
      return RowStatus::kNotFound;
    case FsStatus::kAccessDenied:
      return RowStatus::kAccessDenied;
    case FsStatus::kBusy:
      return RowStatus::kBusy;
    default:
      // The file is there but could not be opened for writing.
      return RowStatus::kWriteError;
  }
}

// The status of a file whose passes were all written, by where they landed.
RowStatus PlacementStatus(Placement placement) {
  switch (placement) {
    case Placement::kInPlace:
      return RowStatus::kFilled;
    case Placement::kMoved:
      return RowStatus::kOldContentMayRemain;
    default:
      return RowStatus::kPlacementUnknown;
  }
}

}  // namespace

std::string RenameTarget(const std::string& listed_path, uint32_t counter,
                         PathStyle style) {
  char name[9];
  std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(counter));
  return listed_path.substr(0, FolderPartLength(style, listed_path)) + name;
}

std::unique_ptr<OverwriteFile> OpenKillJob(Env& env, const KillJob& job,
                                           KillJobOutcome* outcome_out) {
  KillJobOutcome& outcome = *outcome_out;
  outcome = KillJobOutcome();
  outcome.rename_counter = job.rename_counter;
  // Every call below reaches exactly the file that was listed, or nothing.
  const FileLocation where = LocationOf(job.row);

  FileInfo info;
  if (env.GetInfoAt(where, &info) == FsStatus::kOk &&
      (info.attributes & kAttrReadOnly) != 0) {
    if (!job.process_read_only) {
      outcome.status = RowStatus::kReadOnly;
      return nullptr;
    }
    // A mark that stays makes the open fail, which the row then shows.
    env.ClearReadOnly(where);
  }

  outcome.attempted = true;
  std::unique_ptr<OverwriteFile> file;
  const FsStatus opened = env.OpenForOverwrite(where, &file);
  if (opened != FsStatus::kOk || !file) {
    outcome.status = OpenFailureStatus(
        opened == FsStatus::kOk ? FsStatus::kIoError : opened);
    return nullptr;
  }
  if (file->hold_check() == HoldCheck::kUnknown) {
    // No one could tell whether another process has the file open: that
    // is never taken to mean that none has.
    file->Close();
    outcome.status = RowStatus::kHoldUnknown;
    return nullptr;
  }
  if (file->hold_check() == HoldCheck::kProcessesLooked) {
    outcome.notes |= kNoteHoldersLooked;
  }
  return file;
}

bool ApplyPasses(const OverwriteResult& written, KillJobOutcome* outcome_out) {
  KillJobOutcome& outcome = *outcome_out;
  outcome.size = written.size;
  outcome.device = written.device;
  if (written.stage == OverwriteStage::kStopped) {
    outcome.status = RowStatus::kStopped;
    return false;
  }
  if (written.stage == OverwriteStage::kChanged) {
    // Another process wrote to the file meanwhile: it keeps its name and
    // is never deleted, since bytes of it may not have been overwritten.
    outcome.status = RowStatus::kBusy;
    return false;
  }
  if (written.stage == OverwriteStage::kVerify) {
    // What the device holds is not known to be the last pass: the file
    // keeps its name and is never deleted.
    outcome.status = RowStatus::kVerifyFailed;
    return false;
  }
  if (written.stage != OverwriteStage::kDone) {
    // Not every pass is known to be on the device: the file keeps its name
    // and is never deleted as if it had been destroyed.
    outcome.status = RowStatus::kWriteError;
    return false;
  }
  outcome.filled = true;
  // Only a file whose old layout was overwritten where it lay is shown as
  // destroyed.
  outcome.status = PlacementStatus(written.device.placement);
  return true;
}

NamesOwed ChangeNames(Env& env, const KillJob& job, OverwriteFile& opened,
                      bool defer_sync, KillJobOutcome* outcome_out) {
  KillJobOutcome& outcome = *outcome_out;
  OverwriteFile* const file = &opened;
  const std::string& listed = job.row.path;
  const RowStatus destroyed = outcome.status;
  NamesOwed owed;
  // Rename to the first free name in the folder the file was opened in; an
  // existing file is never replaced. The loop tries each of the counter's
  // 2^32 values at most once. When the file is to be deleted next, the
  // delete's folder sync makes the rename reach the device too.
  const std::string listed_name = file->name();
  std::string new_path;
  bool folder_synced = true;  // the name change made is on the device
  for (uint64_t attempt = 0; attempt <= UINT32_MAX; ++attempt) {
    ++outcome.rename_counter;
    new_path = RenameTarget(listed, outcome.rename_counter, env.path_style());
    const std::string new_name =
        RenameTarget(std::string(), outcome.rename_counter);
    const FsStatus status = job.delete_files || defer_sync
                                ? file->RenameNoReplaceUnsynced(new_name)
                                : file->RenameNoReplace(new_name);
    if (status == FsStatus::kExists) continue;
    if (status == FsStatus::kNotFound) {
      // The file's entry is gone, or names another file now.
      outcome.status = RowStatus::kNotFound;
      return owed;
    }
    // A rename that was made but whose sync failed still moved the file:
    // the row follows it, and says that the new name may not be on the
    // device.
    outcome.renamed = file->name() != listed_name;
    if (outcome.renamed && !job.delete_files && status != FsStatus::kOk) {
      folder_synced = false;
    }
    break;
  }
  if (!outcome.renamed) {
    outcome.status = RowStatus::kFilledNotRenamed;
    return owed;
  }
  outcome.new_path = new_path;
  owed.new_path = new_path;

  if (defer_sync) owed.names = true;
  if (job.delete_files) {
    const FsStatus removed =
        defer_sync ? file->RemoveUnsynced() : file->Remove();
    if (removed == FsStatus::kOk) {
      outcome.removed = true;
      outcome.rename_counter = 0;
      if (destroyed != RowStatus::kFilled) {
        // Gone, but its old content may remain on the device: the row
        // stays, showing the name the file was last given.
        return owed;
      }
      outcome.renamed = false;
      outcome.new_path.clear();
      outcome.deleted = true;
      return owed;
    }
    if (file->removed()) {
      // The entry is gone, but the folder's change may not be on the
      // device: after a crash the file may be back under either name, so
      // its row stays, showing the name it was last given.
      outcome.removed = true;
      outcome.status = RowStatus::kDeletedNotSynced;
      return owed;
    }
    // The row is to show the new name: it must be on the device first.
    if (!defer_sync && file->SyncFolder() != FsStatus::kOk) {
      folder_synced = false;
    }
    outcome.status = RowStatus::kFilledNotDeleted;
  }
  if (!folder_synced) {
    outcome.status = RowStatus::kRenamedNotSynced;
    owed.names = false;
  }
  return owed;
}

void SettleNames(const NamesOwed& owed, bool synced, KillJobOutcome* outcome) {
  if (!owed.names || synced) return;
  if (outcome->removed) {
    // The entry is gone, but the folder's change may not be on the device:
    // the row stays, showing the name the file was last given.
    outcome->deleted = false;
    outcome->renamed = true;
    outcome->new_path = owed.new_path;
    outcome->status = RowStatus::kDeletedNotSynced;
    return;
  }
  if (outcome->renamed) outcome->status = RowStatus::kRenamedNotSynced;
}

KillJobOutcome RunKillJob(Env& env, FillPool& fill, const KillJob& job,
                          const PassProgress& progress,
                          const KeepGoing& keep_going) {
  KillJobOutcome outcome;
  std::unique_ptr<OverwriteFile> file = OpenKillJob(env, job, &outcome);
  if (!file) return outcome;
  const OverwriteResult written = OverwritePasses(
      *file, fill, job.passes, job.message, progress, keep_going, job.verify);
  if (!ApplyPasses(written, &outcome)) return outcome;
  ChangeNames(env, job, *file, /*defer_sync=*/false, &outcome);
  return outcome;
}

}  // namespace quilvarden
