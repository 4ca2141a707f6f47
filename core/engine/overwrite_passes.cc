#include "core/engine/overwrite_passes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/engine/layout_compare.h"

namespace quilvarden {
namespace {

constexpr uint64_t kBlock = FillPool::kBlockBytes;

// Writes one pass over the first `size` bytes of `file`: the message, then
// the pass block repeated. Returns the first failing status, or kOk; sets
// `*stopped` and returns kOk when `keep_going` said no after a write, or
// when the file told that another process came to it (then `*contended`
// is set too).
FsStatus WritePass(OverwriteFile& file, const uint8_t* block,
                   std::string_view message, uint64_t size,
                   const PassProgress& progress, const KeepGoing& keep_going,
                   bool* stopped, bool* contended) {
  const auto go_on = [&] {
    if (file.Contended()) {
      *contended = true;
      *stopped = true;
      return false;
    }
    if (keep_going && !keep_going()) {
      *stopped = true;
      return false;
    }
    return true;
  };
  uint64_t offset = 0;
  if (!message.empty() && size > 0) {
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>(message.size(), size));
    FsStatus status =
        file.WriteAt(0, reinterpret_cast<const uint8_t*>(message.data()), n);
    if (status != FsStatus::kOk) return status;
    offset = n;
    if (progress) progress(offset, size);
    if (!go_on()) return FsStatus::kOk;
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
    if (!go_on()) return FsStatus::kOk;
  }
  const size_t tail = static_cast<size_t>(size - offset);
  if (tail > 0) {
    FsStatus status = file.WriteAt(offset, block, tail);
    if (status != FsStatus::kOk) return status;
    if (progress) progress(size, size);
    if (file.Contended()) {
      *contended = true;
      *stopped = true;
    }
  }
  return FsStatus::kOk;
}

// How much of the pass block a pass over `size` bytes reads: the block
// follows the message, and a file shorter than one block after it needs only
// its own length.
size_t PassBlockBytes(uint64_t size, size_t message_size) {
  const uint64_t after = size - std::min<uint64_t>(message_size, size);
  return static_cast<size_t>(std::min<uint64_t>(after, kBlock));
}

// Whether `got`, the `count` bytes at `offset` of the file, are what a pass
// of `block` after `message_size` bytes of `message` wrote there.
bool MatchesPass(const uint8_t* got, uint64_t offset, size_t count,
                 std::string_view message, size_t message_size,
                 const uint8_t* block) {
  size_t i = 0;
  while (i < count && offset + i < message_size) {
    if (got[i] != static_cast<uint8_t>(message[offset + i])) return false;
    ++i;
  }
  while (i < count) {
    const uint64_t in_block = (offset + i - message_size) % kBlock;
    const size_t run =
        static_cast<size_t>(std::min<uint64_t>(kBlock - in_block, count - i));
    if (std::memcmp(got + i, block + in_block, run) != 0) return false;
    i += run;
  }
  return true;
}

// One chunk of a read-back, page-aligned so that a platform may read into
// it past its caches.
class ReadBuffer {
 public:
  ReadBuffer() : raw_(new uint8_t[kReadBackChunk + kAlign]) {}
  uint8_t* data() {
    return raw_.get() +
           (kAlign - reinterpret_cast<uintptr_t>(raw_.get()) % kAlign) % kAlign;
  }

 private:
  static constexpr size_t kAlign = 4096;
  std::unique_ptr<uint8_t[]> raw_;
};

// Reads the whole file back and compares it with the last pass. kOk when
// every byte matched (or `*stopped` was set); kIoError for a read that
// failed or bytes that differ.
FsStatus ReadBackPass(OverwriteFile& file, const uint8_t* block,
                      std::string_view message, uint64_t size,
                      const KeepGoing& keep_going, bool* stopped) {
  FsStatus status = file.BeginReadBack();
  if (status != FsStatus::kOk) return status;
  const size_t message_size =
      static_cast<size_t>(std::min<uint64_t>(message.size(), size));
  ReadBuffer read_buffer;
  uint8_t* const buffer = read_buffer.data();
  for (uint64_t offset = 0; offset < size;) {
    const size_t count =
        static_cast<size_t>(std::min<uint64_t>(kReadBackChunk, size - offset));
    status = file.ReadBackAt(offset, buffer, count);
    if (status != FsStatus::kOk) return status;
    if (!MatchesPass(buffer, offset, count, message, message_size, block)) {
      return FsStatus::kIoError;
    }
    offset += count;
    if (keep_going && !keep_going()) {
      *stopped = true;
      return FsStatus::kOk;
    }
  }
  return FsStatus::kOk;
}

// Reads the blocks of `layout` (the file's layout after the last pass, in
// place of the old one) from the device itself and compares them with the
// last pass, over the file's first `size` bytes.
DeviceRead ReadDeviceBack(OverwriteFile& file, const FileLayout& layout,
                          const uint8_t* block, std::string_view message,
                          uint64_t size, const KeepGoing& keep_going,
                          bool* stopped) {
  if (layout.resident || file.BeginDeviceRead() != FsStatus::kOk) {
    return DeviceRead::kUnreadable;
  }
  const size_t message_size =
      static_cast<size_t>(std::min<uint64_t>(message.size(), size));
  ReadBuffer read_buffer;
  uint8_t* const buffer = read_buffer.data();
  for (const FileExtent& extent : layout.extents) {
    if (extent.logical >= size) continue;
    const uint64_t end = std::min(size, extent.logical + extent.length);
    for (uint64_t offset = extent.logical; offset < end;) {
      const size_t count =
          static_cast<size_t>(std::min<uint64_t>(kReadBackChunk, end - offset));
      if (file.ReadDeviceAt(extent.physical + (offset - extent.logical), buffer,
                            count) != FsStatus::kOk) {
        return DeviceRead::kUnreadable;
      }
      if (!MatchesPass(buffer, offset, count, message, message_size, block)) {
        return DeviceRead::kDiffered;
      }
      offset += count;
      if (keep_going && !keep_going()) {
        *stopped = true;
        return DeviceRead::kNotAsked;
      }
    }
  }
  return DeviceRead::kMatched;
}

}  // namespace

FsStatus WriteOnePass(OverwriteFile& file, FillPool& fill, uint64_t size,
                      std::string_view message, const PassProgress& progress,
                      const KeepGoing& keep_going, bool* stopped,
                      bool* contended) {
  fill.RefreshPassBuffer(PassBlockBytes(size, message.size()));
  if (progress) progress(0, size);
  return WritePass(file, fill.pass_buffer(), message, size, progress,
                   keep_going, stopped, contended);
}

OverwriteResult OverwritePasses(OverwriteFile& opened, FillPool& fill,
                                int passes, std::string_view message,
                                const PassProgress& progress,
                                const KeepGoing& keep_going, bool verify) {
  OverwriteResult result;
  OverwriteFile* const file = &opened;
  result.size = file->size();
  FileLayout before;
  const bool before_known = file->ReadLayout(&before) == FsStatus::kOk;

  const int pass_count = std::max(passes, 1);
  for (int pass = 0; pass < pass_count; ++pass) {
    bool stopped = pass > 0 && keep_going && !keep_going();
    bool contended = false;
    if (!stopped) {
      result.status = WriteOnePass(*file, fill, result.size, message, progress,
                                   keep_going, &stopped, &contended);
    }
    if (contended) {
      // Another process opened, cut or grew the file: what was written
      // from then on may not be where the content was.
      result.stage = OverwriteStage::kChanged;
      result.status = FsStatus::kBusy;
      file->Close();
      return result;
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
  return FinishPasses(*file, fill, result.size, before, before_known, message,
                      keep_going, verify);
}

OverwriteResult FinishPasses(OverwriteFile& opened, FillPool& fill,
                             uint64_t size, const FileLayout& before,
                             bool before_known, std::string_view message,
                             const KeepGoing& keep_going, bool verify) {
  OverwriteResult result;
  OverwriteFile* const file = &opened;
  result.size = size;
  FileLayout after;
  if (before_known && file->ReadLayout(&after) == FsStatus::kOk) {
    result.device = CompareLayouts(before, after, result.size);
  } else {
    result.device.placement = Placement::kCannotTell;
    result.device.shared = LayoutShared(before);
  }
  // Bytes another process added (or a cut it made) since the open were
  // never overwritten: the file was in use.
  uint64_t size_now = result.size;
  result.status = file->CurrentSize(&size_now);
  if (result.status != FsStatus::kOk || size_now != result.size ||
      file->Contended()) {
    result.stage = OverwriteStage::kChanged;
    if (result.status == FsStatus::kOk) result.status = FsStatus::kBusy;
    file->Close();
    return result;
  }
  if (verify) {
    bool stopped = false;
    result.status = ReadBackPass(*file, fill.pass_buffer(), message,
                                 result.size, keep_going, &stopped);
    if (stopped || result.status != FsStatus::kOk) {
      result.stage =
          stopped ? OverwriteStage::kStopped : OverwriteStage::kVerify;
      file->Close();
      return result;
    }
    // Where every old block was overwritten in place, the device itself is
    // read there too; elsewhere it is not read at all (the old blocks are
    // no longer the file's).
    if (result.device.placement == Placement::kInPlace) {
      result.device.device_read =
          ReadDeviceBack(*file, after, fill.pass_buffer(), message, result.size,
                         keep_going, &stopped);
    } else {
      result.device.device_read = DeviceRead::kUnreadable;
    }
    if (stopped || result.device.device_read == DeviceRead::kDiffered) {
      result.stage =
          stopped ? OverwriteStage::kStopped : OverwriteStage::kVerify;
      result.status = FsStatus::kIoError;
      if (stopped) result.status = FsStatus::kOk;
      file->Close();
      return result;
    }
  }
  result.status = file->Close();
  result.stage = result.status == FsStatus::kOk ? OverwriteStage::kDone
                                                : OverwriteStage::kClose;
  return result;
}

}  // namespace quilvarden
