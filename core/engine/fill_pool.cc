/*
 * Makes pseudo-random blocks by XORing CRC-32 table entries with masks from a linear congruential
 * generator. BuildFillPool seeds the generator and fills pool_; RefreshPassBuffer copies pool_
 * into pass_ and masks the copy, leaving pool_ as it was. Both advance the same rand_state_, so
 * the number and order of draws decide the bytes.
 */
#include "core/engine/fill_pool.h"

#include <algorithm>
#include <cstring>

#include "core/base/crc32.h"

namespace quilvarden {
namespace {

constexpr uint32_t kSeedOffset = 0x15CDEF;
constexpr uint32_t kRefreshOffset = 0x24C9D4;
constexpr uint32_t kRefreshFinalOffset = 0x8693CD;
constexpr uint32_t kLcgMultiplier = 22695477;

// The master block is cut into 64 runs of 255 words and a last run of 64.
constexpr size_t kRunWords = 255;
constexpr size_t kRunCount = 65;

uint32_t LoadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void StoreLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

FillPool::FillPool(Env& env)
    : env_(env),
      pool_(new uint8_t[kBlockBytes]()),
      pass_(new uint8_t[kBlockBytes]()) {}

void FillPool::SetOddWordMaskFromTickCount() {
  odd_word_mask_ = env_.TickCount();
}

// Scales a 15-bit value instead of taking a remainder: for n = 240 the largest, 32767, gives
// 7864080 >> 15 = 239.
uint32_t FillPool::RandBelow(uint32_t n) {
  rand_state_ = rand_state_ * kLcgMultiplier + 1;
  const uint32_t r = (rand_state_ >> 16) & 0x7FFF;
  return (n * r) >> 15;
}

uint32_t FillPool::DrawMask(uint32_t b1, uint32_t b2, uint32_t b3,
                            uint32_t b4) {
  // Separate statements fix the order of the draws, which operands of | would not.
  const uint32_t d1 = RandBelow(b1);
  const uint32_t d2 = RandBelow(b2);
  const uint32_t d3 = RandBelow(b3);
  const uint32_t d4 = RandBelow(b4);
  return d1 << 24 | d2 << 16 | d3 << 8 | d4;
}

void FillPool::BuildFillPool() {
  rand_state_ = env_.TickCount() + kSeedOffset;
  size_t word = 0;
  for (size_t run = 0; run < kRunCount; ++run) {
    const size_t count =
        run + 1 < kRunCount ? kRunWords : kBlockWords - kRunWords * run;
    const uint32_t mask = DrawMask(240, 255, 230, 250);
    rand_state_ ^= mask;
    // The table index restarts with each run while `word` runs on; entry 0 is never used.
    for (size_t i = 0; i < count; ++i, ++word) {
      StoreLe32(pool_.get() + 4 * word, kCrc32Table[i + 1] ^ rand_state_);
    }
  }
}

void FillPool::RefreshPassBuffer(size_t bytes) {
  // 9 bytes give 2 pairs, 0 give none; clamping first keeps the rounding within the block.
  const size_t pairs = (std::min(bytes, kBlockBytes) + 7) / 8;
  std::memcpy(pass_.get(), pool_.get(), pairs * 8);
  rand_state_ += kRefreshOffset;
  rand_state_ ^= env_.TickCount();
  const uint32_t m = DrawMask(225, 255, 214, 255);
  rand_state_ = m;
  odd_word_mask_ ^= m;
  // The results are dropped, but each draw advances rand_state_ and so changes the even words'
  // mask.
  RandBelow(255);
  RandBelow(117);
  RandBelow(255);
  RandBelow(240);
  rand_state_ ^= env_.TickCount();
  rand_state_ += kRefreshFinalOffset;

  uint8_t* p = pass_.get();
  for (size_t pair = 0; pair < pairs; ++pair, p += 8) {
    StoreLe32(p, LoadLe32(p) ^ rand_state_);
    StoreLe32(p + 4, LoadLe32(p + 4) ^ odd_word_mask_);
  }
}

}  // namespace quilvarden
