#include "core/engine/kill_batch.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/engine/overwrite_passes.h"

namespace quilvarden {
namespace {

// One file of a batch.
struct Member {
  KillJob job;
  KillJobOutcome outcome;
  std::unique_ptr<OverwriteFile> file;  // null when the open failed
  uint64_t size = 0;                    // the file's size at the open
  FileLayout before;                    // its layout before the first pass
  bool before_known = false;
  // Opened, and every pass so far written with none failed: its outcome
  // waits for the rest of the batch.
  bool live = false;
  bool names_due = false;  // every pass is on the device and checked
  NamesOwed owed;
};

// Ends `member` where its passes stopped: closed, its outcome final.
void EndMember(Member& member, OverwriteStage stage, FsStatus status) {
  OverwriteResult result;
  result.stage = stage;
  result.status = status;
  result.size = member.size;
  member.file->Close();
  member.live = false;
  ApplyPasses(result, &member.outcome);
}

void StopLive(std::vector<Member>& members) {
  for (Member& member : members) {
    if (member.live) EndMember(member, OverwriteStage::kStopped, FsStatus::kOk);
  }
}

// Writes pass `pass`'s bytes to `member` without a sync. True when
// `keep_going` said no: the caller then stops every file of the batch.
bool WriteMember(Member& member, FillPool& fill, const PassProgress& progress,
                 const KeepGoing& keep_going) {
  bool stopped = false;
  bool contended = false;
  const FsStatus status =
      WriteOnePass(*member.file, fill, member.size, member.job.message,
                   progress, keep_going, &stopped, &contended);
  if (contended) {
    // Another process came to this file: only this file ends.
    EndMember(member, OverwriteStage::kChanged, FsStatus::kBusy);
    return false;
  }
  if (stopped) return true;
  if (status != FsStatus::kOk) {
    EndMember(member, OverwriteStage::kWrite, status);
  }
  return false;
}

// Makes the pass just written durable for every live file: one file-system
// sync for all files whose Env offers it, and a sync of its own for each
// file whose Env does not. A failed flush ends every file that relied on
// it.
void FlushPass(std::vector<Member>& members) {
  OverwriteFile* shared = nullptr;
  for (Member& member : members) {
    if (member.live && member.file->CanSyncFileSystem()) {
      shared = member.file.get();
      break;
    }
  }
  const FsStatus flushed =
      shared != nullptr ? shared->SyncFileSystem() : FsStatus::kOk;
  for (Member& member : members) {
    if (!member.live) continue;
    const FsStatus status =
        member.file->CanSyncFileSystem() ? flushed : member.file->Sync();
    if (status != FsStatus::kOk) {
      EndMember(member, OverwriteStage::kSync, status);
    }
  }
}

}  // namespace

bool Batchable(const KillJob& job) {
  return !job.verify && job.row.size <= kBatchFileBytes;
}

bool JoinsBatch(const KillJob& first, const KillJob& next, size_t files,
                uint64_t bytes) {
  return Batchable(next) && first.row.origin.id.known() &&
         next.row.origin.id.device == first.row.origin.id.device &&
         std::max(next.passes, 1) == std::max(first.passes, 1) &&
         files < kBatchFiles && next.row.size <= kBatchBytes - bytes &&
         bytes <= kBatchBytes;
}

void RunKillBatch(Env& env, FillPool& fill, const KillJob& first,
                  const NextJob& next, const BatchDone& done,
                  const PassProgress& progress, const KeepGoing& keep_going) {
  std::vector<Member> members;
  members.reserve(kBatchFiles);
  bool stop = false;

  // Each file is opened and its first pass written before the next is
  // taken, so a stop leaves every file not yet taken untouched.
  // Only a file system that makes every file's bytes durable with one
  // flush gathers a batch: elsewhere the first file runs alone.
  bool gather = false;
  KillJob job = first;
  for (;;) {
    members.emplace_back();
    Member& member = members.back();
    member.job = std::move(job);
    member.file = OpenKillJob(env, member.job, &member.outcome);
    if (member.file) {
      member.size = member.file->size();
      member.before_known =
          member.file->ReadLayout(&member.before) == FsStatus::kOk;
      member.live = true;
      if (members.size() == 1) gather = member.file->CanSyncFileSystem();
      stop = WriteMember(member, fill,
                         members.size() == 1 ? progress : PassProgress(),
                         keep_going);
    }
    if (stop || !gather || !next(&job)) break;
  }

  const int pass_count = std::max(first.passes, 1);
  for (int pass = 0; pass < pass_count && !stop; ++pass) {
    if (pass > 0) {
      stop = keep_going && !keep_going();
      for (size_t i = 0; i < members.size() && !stop; ++i) {
        if (!members[i].live) continue;
        stop = WriteMember(members[i], fill, i == 0 ? progress : PassProgress(),
                           keep_going);
      }
    }
    if (stop) break;
    // No pass of any file is written before every file's pass before it
    // is on the device, so no pass is merged with the next in a cache.
    FlushPass(members);
  }
  if (stop) StopLive(members);

  for (Member& member : members) {
    if (!member.live) continue;
    const OverwriteResult written = FinishPasses(
        *member.file, fill, member.size, member.before, member.before_known,
        member.job.message, keep_going, /*verify=*/false);
    member.live = false;
    member.names_due = ApplyPasses(written, &member.outcome);
  }

  // The names, in the order of the files, each counter following the one
  // before it; then one sync for all of them.
  uint32_t counter = first.rename_counter;
  OverwriteFile* shared = nullptr;
  bool owed = false;
  for (Member& member : members) {
    member.outcome.rename_counter = counter;
    if (member.names_due) {
      member.owed = ChangeNames(env, member.job, *member.file,
                                /*defer_sync=*/true, &member.outcome);
      if (member.owed.names) {
        owed = true;
        if (!shared && member.file->CanSyncFileSystem()) {
          shared = member.file.get();
        }
      }
    }
    counter = member.outcome.rename_counter;
  }
  const bool all_synced =
      owed && shared != nullptr && shared->SyncFileSystem() == FsStatus::kOk;
  for (Member& member : members) {
    if (!member.owed.names) continue;
    // Where the shared sync could not be made, each file's folder is
    // synced on its own.
    const bool synced =
        all_synced || member.file->SyncFolder() == FsStatus::kOk;
    SettleNames(member.owed, synced, &member.outcome);
  }
  for (const Member& member : members) done(member.outcome);
}

}  // namespace quilvarden
