#include "core/engine/overwrite_passes.h"

#include <algorithm>
#include <memory>

namespace quilvarden {
namespace {

constexpr uint64_t kBlock = FillPool::kBlockBytes;

// Writes one pass over the first `size` bytes of `file`: the message, then
// the pass block repeated. Returns the first failing status, or kOk; sets
// `*stopped` and returns kOk when `keep_going` said no after a write.
FsStatus WritePass(OverwriteFile& file, const uint8_t* block,
                   std::string_view message, uint64_t size,
                   const PassProgress& progress, const KeepGoing& keep_going,
                   bool* stopped) {
  uint64_t offset = 0;
  if (!message.empty() && size > 0) {
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>(message.size(), size));
    FsStatus status =
        file.WriteAt(0, reinterpret_cast<const uint8_t*>(message.data()), n);
    if (status != FsStatus::kOk) return status;
    offset = n;
    if (progress) progress(offset, size);
    if (keep_going && !keep_going()) {
      *stopped = true;
      return FsStatus::kOk;
    }
  }
  // Whole copies of the block, then the tail.
  uint64_t full = (size - offset) / kBlock;
  while (full > 0) {
    const size_t copies =
        static_cast<size_t>(std::min<uint64_t>(full, kCopiesPerWrite));
    FsStatus status =
        file.WriteCopiesAt(offset, block, static_cast<size_t>(kBlock), copies);
    if (status != FsStatus::kOk) return status;
    offset += copies * kBlock;
    full -= copies;
    if (progress) progress(offset, size);
    if (keep_going && !keep_going()) {
      *stopped = true;
      return FsStatus::kOk;
    }
  }
  const size_t tail = static_cast<size_t>(size - offset);
  if (tail > 0) {
    FsStatus status = file.WriteAt(offset, block, tail);
    if (status != FsStatus::kOk) return status;
    if (progress) progress(size, size);
  }
  return FsStatus::kOk;
}

}  // namespace

OverwriteResult OverwritePasses(OverwriteFile& opened, FillPool& fill,
                                int passes, std::string_view message,
                                const PassProgress& progress,
                                const KeepGoing& keep_going) {
  OverwriteResult result;
  OverwriteFile* const file = &opened;
  result.size = file->size();

  const int pass_count = std::max(passes, 1);
  for (int pass = 0; pass < pass_count; ++pass) {
    bool stopped = pass > 0 && keep_going && !keep_going();
    if (!stopped) {
      fill.RefreshPassBuffer();
      if (progress) progress(0, result.size);
      result.status = WritePass(*file, fill.pass_buffer(), message, result.size,
                                progress, keep_going, &stopped);
    }
    if (stopped) {
      result.stage = OverwriteStage::kStopped;
      result.status = FsStatus::kOk;
      file->Close();
      return result;
    }
    if (result.status != FsStatus::kOk) {
      result.stage = OverwriteStage::kWrite;
      file->Close();  // the write failure is what the caller is told
      return result;
    }
    result.status = file->Sync();
    if (result.status != FsStatus::kOk) {
      result.stage = OverwriteStage::kSync;
      file->Close();
      return result;
    }
  }
  // Bytes another process added (or a cut it made) since the open were
  // never overwritten: the file was in use.
  uint64_t size_now = result.size;
  result.status = file->CurrentSize(&size_now);
  if (result.status != FsStatus::kOk || size_now != result.size) {
    result.stage = OverwriteStage::kChanged;
    if (result.status == FsStatus::kOk) result.status = FsStatus::kBusy;
    file->Close();
    return result;
  }
  result.status = file->Close();
  result.stage = result.status == FsStatus::kOk ? OverwriteStage::kDone
                                                : OverwriteStage::kClose;
  return result;
}

}  // namespace quilvarden
