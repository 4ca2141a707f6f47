// The pseudo-random fill written over files.

#ifndef QUILVARDEN_CORE_ENGINE_FILL_POOL_H_
#define QUILVARDEN_CORE_ENGINE_FILL_POOL_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/env.h"

namespace quilvarden {

// The 64 KiB master block (FillPool) and the 64 KiB block written to files
// (PassBuffer), with the generator that derives both. Both blocks are seen as
// 16384 little-endian 32-bit words. The object allocates its two blocks once,
// when it is made; nothing is allocated afterwards.
//
// Start-up calls SetOddWordMaskFromTickCount early (before the settings are
// read), then BuildFillPool once; every overwrite pass begins with
// RefreshPassBuffer. The tick count is read through `env` at each of those
// moments.
class FillPool {
 public:
  static constexpr size_t kBlockBytes = 65536;
  static constexpr size_t kBlockWords = kBlockBytes / 4;

  explicit FillPool(Env& env);
  FillPool(const FillPool&) = delete;
  FillPool& operator=(const FillPool&) = delete;

  // OddWordMask := the tick count now. Start-up calls it once, early.
  void SetOddWordMaskFromTickCount();

  // One draw of the generator: advances the state and returns a value from
  // 0 to n - 1. `n` must be at most 65536 so that the product fits.
  uint32_t RandBelow(uint32_t n);

  // Seeds the generator from the tick count and fills the whole master
  // block: 65 runs of CRC-32 table entries, each XORed with its own mask.
  void BuildFillPool();

  // Rewrites the pass block: a copy of the master block whose even words
  // are XORed with a fresh state and whose odd words with the accumulated
  // odd-word mask. Two tick-count readings feed the state. Only the first
  // `bytes` bytes (at most kBlockBytes, rounded up to a whole pair of words)
  // are rebuilt; the rest keeps what it held, so a caller reads no further
  // than it asked. The generator moves on exactly as for a whole block, and
  // the bytes rebuilt are those a whole rebuild would give.
  void RefreshPassBuffer(size_t bytes = kBlockBytes);

  // The 65536 bytes written over files; valid for the object's life, and
  // changed only by RefreshPassBuffer.
  const uint8_t* pass_buffer() const { return pass_.get(); }
  // The 65536 bytes of the master block.
  const uint8_t* pool() const { return pool_.get(); }

 private:
  // A mask from four draws, the first giving the most significant byte.
  uint32_t DrawMask(uint32_t b1, uint32_t b2, uint32_t b3, uint32_t b4);

  Env& env_;
  uint32_t rand_state_ = 0;
  uint32_t odd_word_mask_ = 0;
  std::unique_ptr<uint8_t[]> pool_;
  std::unique_ptr<uint8_t[]> pass_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_FILL_POOL_H_
