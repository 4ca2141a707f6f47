// One file's destruction, off the list: the read-only mark, the passes, the
// rename to a free hexadecimal name and the delete.

#include "core/engine/kill_job.h"

#include <cstdio>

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

// Whether a rename or delete that answered a failure changed the names all
// the same: the entry change was made but could not be made durable (the
// folder's sync failed). The row must show where the file really is.
bool IsGone(Env& env, const std::string& path) {
  FileInfo info;
  return env.GetInfo(path, &info) == FsStatus::kNotFound;
}

bool IsRegularFile(Env& env, const std::string& path) {
  FileInfo info;
  return env.GetInfo(path, &info) == FsStatus::kOk &&
         info.kind == EntryKind::kRegular;
}

}  // namespace

std::string RenameTarget(const std::string& listed_path, uint32_t counter) {
  char name[9];
  std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(counter));
  const size_t slash = listed_path.rfind('/');
  const size_t keep = slash == std::string::npos ? 0 : slash + 1;
  return listed_path.substr(0, keep) + name;
}

KillJobOutcome RunKillJob(Env& env, FillPool& fill, const KillJob& job,
                          const PassProgress& progress,
                          const KeepGoing& keep_going) {
  KillJobOutcome outcome;
  outcome.rename_counter = job.rename_counter;
  const std::string& listed = job.row.path;

  FileInfo info;
  if (env.GetInfo(listed, &info) == FsStatus::kOk &&
      info.kind == EntryKind::kRegular &&
      (info.attributes & kAttrReadOnly) != 0) {
    if (!job.process_read_only) {
      outcome.status = RowStatus::kReadOnly;
      return outcome;
    }
    // A mark that stays makes the open fail, which the row then shows.
    env.ClearReadOnly(listed);
  }

  outcome.attempted = true;
  const OverwriteResult written = OverwritePasses(
      env, fill, listed, job.passes, job.message, progress, keep_going);
  outcome.size = written.size;
  if (written.stage == OverwriteStage::kOpen) {
    outcome.status = OpenFailureStatus(written.status);
    return outcome;
  }
  if (written.stage == OverwriteStage::kStopped) {
    outcome.status = RowStatus::kStopped;
    return outcome;
  }
  if (written.stage != OverwriteStage::kDone) {
    // Not every pass is known to be on the device: the file keeps its name
    // and is never deleted as if it had been destroyed.
    outcome.status = RowStatus::kWriteError;
    return outcome;
  }
  outcome.filled = true;
  outcome.status = RowStatus::kFilled;

  // Rename to the first free name; an existing file is never replaced. The
  // loop tries each of the counter's 2^32 values at most once.
  std::string new_path;
  for (uint64_t attempt = 0; attempt <= UINT32_MAX; ++attempt) {
    ++outcome.rename_counter;
    new_path = RenameTarget(listed, outcome.rename_counter);
    const FsStatus status = env.RenameNoReplace(listed, new_path);
    if (status == FsStatus::kOk) {
      outcome.renamed = true;
      break;
    }
    if (status == FsStatus::kNotFound) {
      outcome.status = RowStatus::kNotFound;
      return outcome;
    }
    if (status != FsStatus::kExists) {
      // Kept under its own name, unless the rename was made and only its
      // sync failed.
      outcome.renamed = IsGone(env, listed) && IsRegularFile(env, new_path);
      break;
    }
  }

  if (outcome.renamed && job.delete_files &&
      (env.DeleteFile(new_path) == FsStatus::kOk || IsGone(env, new_path))) {
    outcome.rename_counter = 0;
    outcome.renamed = false;
    outcome.deleted = true;
    return outcome;
  }
  if (outcome.renamed) outcome.new_path = new_path;
  return outcome;
}

}  // namespace quilvarden
