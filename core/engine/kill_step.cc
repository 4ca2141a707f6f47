// The rules around one file's destruction: the read-only mark, the outcome
// in the row, the rename to a free hexadecimal name, the delete, and the
// advance to the next row.

#include <cstdio>

#include "core/engine/kill_run.h"
#include "core/engine/overwrite_passes.h"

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

bool KillRun::KillStep() {
  if (!running_ || stop_requested_) return false;
  if (position_ >= files_.size()) {
    // Rows removed during the run left nothing at or after the position.
    FinishKillRun();
    return false;
  }
  TakeListGrowth();
  const std::string listed = files_.row(position_).path;
  const uint8_t language = settings_.language;

  FileInfo info;
  if (env_.GetInfo(listed, &info) == FsStatus::kOk &&
      info.kind == EntryKind::kRegular &&
      (info.attributes & kAttrReadOnly) != 0) {
    if (settings_.processReadOnly == 0) {
      files_.SetStatus(position_, RowStatus::kReadOnly, language);
      ++position_;
      ContinueOrFinish();
      return true;
    }
    // A mark that stays makes the open fail, which the row then shows.
    env_.ClearReadOnly(listed);
  }

  files_.SetStatus(position_, RowStatus::kProcessing, language);
  const OverwriteResult written = OverwritePasses(
      env_, fill_, listed, settings_.passes, FunnyMessageBytes(settings_),
      [this](uint64_t done, uint64_t size) {
        view_.SetFileProgress(done, size);
      });
  file_bytes_ = written.size;
  if (written.stage == OverwriteStage::kOpen) {
    files_.SetStatus(position_, OpenFailureStatus(written.status), language);
    ++position_;
    ContinueOrFinish();
    return true;
  }
  if (written.stage != OverwriteStage::kDone) {
    // Not every pass is known to be on the device: the file keeps its name
    // and is never deleted as if it had been destroyed.
    files_.SetStatus(position_, RowStatus::kWriteError, language);
    ++position_;
    ContinueOrFinish();
    return true;
  }
  done_bytes_ += written.size;
  ShowTotalProgress();
  files_.SetStatus(position_, RowStatus::kFilled, language);

  // Rename to the first free name; an existing file is never replaced. The
  // loop tries each of the counter's 2^32 values at most once.
  bool renamed = false;
  std::string new_path;
  for (uint64_t attempt = 0; attempt <= UINT32_MAX; ++attempt) {
    ++rename_counter_;
    new_path = RenameTarget(listed, rename_counter_);
    const FsStatus status = env_.RenameNoReplace(listed, new_path);
    if (status == FsStatus::kOk) {
      renamed = true;
      break;
    }
    if (status == FsStatus::kNotFound) {
      files_.SetStatus(position_, RowStatus::kNotFound, language);
      ++position_;
      ContinueOrFinish();
      return true;
    }
    if (status != FsStatus::kExists) {
      // Kept under its own name, unless the rename was made and only its
      // sync failed.
      renamed = IsGone(env_, listed) && IsRegularFile(env_, new_path);
      break;
    }
  }

  if (renamed && settings_.deleteFiles != 0 &&
      (env_.DeleteFile(new_path) == FsStatus::kOk ||
       IsGone(env_, new_path))) {
    rename_counter_ = 0;
    files_.RemoveRow(position_);
    seen_list_total_ = files_.totals().total_size;
    // The next row has moved up into the position.
    ContinueOrFinish();
    return true;
  }
  if (renamed) files_.SetPath(position_, new_path);
  ++position_;
  ContinueOrFinish();
  return true;
}

}  // namespace quilvarden
