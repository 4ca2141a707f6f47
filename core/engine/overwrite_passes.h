// The file I/O of one kill step: open, overwrite passes, close.

#ifndef QUILVARDEN_CORE_ENGINE_OVERWRITE_PASSES_H_
#define QUILVARDEN_CORE_ENGINE_OVERWRITE_PASSES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/engine/device_facts.h"
#include "core/engine/fill_pool.h"
#include "core/env.h"

namespace quilvarden {

// Where OverwritePasses stopped.
enum class OverwriteStage : uint8_t {
  kOpen,   // not opened; the file is untouched
  kWrite,  // a write failed; the file is partly overwritten
  kSync,   // a pass did not reach the device
  kClose,  // every pass was written and synced, but the close failed
  // Every pass was written and synced, but the file's size has changed
  // since the open (another process writes to it): not every byte of it
  // was overwritten. Also where the system told, between two chunks, that
  // another process opened, cut or grew the file: nothing more was written
  // then, and the file was closed.
  kChanged,
  // Every pass was written and synced, but the file read back from its
  // device did not hold the last pass's bytes, or could not be read.
  kVerify,
  // Asked to stop between two chunks: the file is partly overwritten (its
  // current pass not synced) and closed.
  kStopped,
  kDone,  // every pass was written and synced and the file closed
};

struct OverwriteResult {
  OverwriteStage stage = OverwriteStage::kOpen;
  FsStatus status = FsStatus::kOk;  // the failed call's status; kOk at kDone
  uint64_t size = 0;                // the file's size at the open
  // Where the passes landed: the layouts before the first pass and after
  // the last pass's sync compared (see CompareLayouts). Looked at only
  // once every pass is written and synced; kNotLooked otherwise.
  DeviceFacts device;
};

// Told, in bytes, how far the current pass has come: (0, size) when a pass
// begins, then after every write. Never told more than `size`.
using PassProgress = std::function<void(uint64_t done, uint64_t size)>;

// Asked between two chunks handed to the kernel, and between passes: false
// stops the overwrite there. It may wait (a pause) before it answers.
using KeepGoing = std::function<bool()>;

// Whole 64 KiB copies of the pass block handed to one WriteCopiesAt call;
// progress is told between calls.
constexpr size_t kCopiesPerWrite = 256;

// Makes `passes` passes over the opened `file` (one when `passes` is below
// 1), over the size it had at the open. Each pass first
// refreshes the pass block of `fill`, then writes over bytes 0 to size - 1:
// the first min(size, message.size()) bytes of `message`, then the pass
// block from its start, repeated, the last copy cut at the file's end. The
// file's length never changes. Every pass is synced before the next begins;
// after the last one the file is looked at again, and a size that changed
// is kChanged. The file is closed before the call returns (it can still be
// renamed and removed).
//
// The file's layout is read before the first pass and again after the last
// pass's sync; `device` tells what the two say (kCannotTell when either
// look fails). After every write the file is asked whether another process
// came to it (OverwriteFile::Contended); if so, nothing more is written and
// the result is kChanged.
//
// With `verify`, the file is then read back from its device
// (OverwriteFile::BeginReadBack, ReadBackAt) and compared with what the last
// pass wrote; a difference or a failed read is kVerify. Where the layouts
// showed every old block overwritten in place, the device under the file
// system is then read at the file's own blocks (BeginDeviceRead,
// ReadDeviceAt) and compared too: `device.device_read` tells the answer
// (kUnreadable where the device could not be read, or the passes did not
// land in place), and a device that did not hold the last pass is kVerify.
//
// `keep_going` is asked after every write and before every pass but the
// first, and after every chunk read back; once it answers false, nothing
// more is written, synced or read and the result is kStopped (a stop during
// the read-back leaves the file overwritten but unchecked). Once the last
// pass is synced and no read-back is asked for, it is no longer asked.
//
// The call uses nothing but its arguments, so it may run off the UI thread
// as long as nothing else uses `fill` meanwhile. `progress` and
// `keep_going` may be empty.
OverwriteResult OverwritePasses(OverwriteFile& file, FillPool& fill, int passes,
                                std::string_view message,
                                const PassProgress& progress,
                                const KeepGoing& keep_going = {},
                                bool verify = false);

// The pieces of OverwritePasses, for callers that sync many files' passes
// with one flush (see RunKillBatch). Used in this order they write, check
// and close exactly as OverwritePasses does; only the syncs are the
// caller's.

// Refreshes the pass block of `fill` as far as a pass over `size` bytes
// reads it, then writes that pass over the opened `file` without syncing
// it. kOk, or the failed write's status; `*stopped` is set when
// `keep_going` said no after a write, `*contended` (and `*stopped`) when
// the file told that another process came to it: nothing more was written
// then.
FsStatus WriteOnePass(OverwriteFile& file, FillPool& fill, uint64_t size,
                      std::string_view message, const PassProgress& progress,
                      const KeepGoing& keep_going, bool* stopped,
                      bool* contended);

// What OverwritePasses does once every pass of `file` is on the device:
// reads the layout again and compares it with `before` (read before the
// first pass; `before_known` false when that look failed), checks the size
// and whether another process came, reads back when `verify` asks, and
// closes the file. `size` is the file's size at the open.
OverwriteResult FinishPasses(OverwriteFile& file, FillPool& fill, uint64_t size,
                             const FileLayout& before, bool before_known,
                             std::string_view message,
                             const KeepGoing& keep_going, bool verify);

// Bytes read back per ReadBackAt call.
constexpr size_t kReadBackChunk = 4 << 20;

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_OVERWRITE_PASSES_H_
