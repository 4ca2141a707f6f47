// Small files of a run destroyed together: each pass written to every file
// of the batch and then made durable for all of them with one flush of the
// device, and the name changes of the batch made durable with one more.

#ifndef QUILVARDEN_CORE_ENGINE_KILL_BATCH_H_
#define QUILVARDEN_CORE_ENGINE_KILL_BATCH_H_

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/engine/fill_pool.h"
#include "core/engine/kill_job.h"
#include "core/env.h"

namespace quilvarden {

// A file joins a batch only when it is listed at most this large.
constexpr uint64_t kBatchFileBytes = 256 << 10;
// A batch holds at most this many files and listed bytes.
constexpr size_t kBatchFiles = 64;
constexpr uint64_t kBatchBytes = 8 << 20;

// Whether `job` may begin or join a batch: a small file that is not read
// back (a read-back compares with the pass block of its own last pass,
// which a batch does not keep).
bool Batchable(const KillJob& job);
// Whether `next` may join the batch that `first` began and that holds
// `files` files of `bytes` listed bytes so far: it is batchable, on the same
// file system as `first`, and the batch's limits allow it.
bool JoinsBatch(const KillJob& first, const KillJob& next, size_t files,
                uint64_t bytes);

// Hands over the next job for the batch, or answers false when there is
// none to take now (it is then never asked again for this batch). A job
// handed over has started: its outcome is owed.
using NextJob = std::function<bool(KillJob* job)>;
// Told each job's outcome, in the order the jobs were taken.
using BatchDone = std::function<void(const KillJobOutcome& outcome)>;

// Destroys `first` and the jobs `next` hands over as one batch, each as
// RunKillJob would, with the same bytes and passes per file. Each file is
// opened and its first pass written before the next file is taken. No job
// is taken when the first file cannot SyncFileSystem, nor when its open
// failed: it then runs alone. Pass p
// of every file is written before one SyncFileSystem (through the first
// file whose Env offers it; a file whose Env does not is synced on its
// own) makes them all durable, and no pass p + 1 of any file is written
// before that. After the last pass each file is checked and closed as
// OverwritePasses does; its names are then changed unsynced and one more
// SyncFileSystem makes them durable (where it cannot, each file's
// SyncFolder).
//
// A failed write fails only its own file; a failed flush every file that
// relied on it. When `keep_going` says no (asked after every write and
// before every pass but the first), no more files are taken and every file
// of the batch whose passes are not all durable shows kStopped. Each job's
// rename counter continues where the job before it left it (the first
// job's own counter begins). `progress` is told of the first file's
// passes only.
void RunKillBatch(Env& env, FillPool& fill, const KillJob& first,
                  const NextJob& next, const BatchDone& done,
                  const PassProgress& progress, const KeepGoing& keep_going);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_KILL_BATCH_H_
