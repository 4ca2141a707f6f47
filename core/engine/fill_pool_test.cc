#include "core/engine/fill_pool.h"

#include <algorithm>
#include <cstring>

#include "core/base/crc32.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"

namespace quilvarden {
namespace {

// Word `index` of a block as files receive it: little-endian.
uint32_t WordAt(const uint8_t* block, size_t index) {
  const uint8_t* p = block + 4 * index;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The generator's state after BuildFillPool: the last run's mask, which
// word 16383 (table entry 64 XOR that mask) shows.
uint32_t StateAfterBuild(const FillPool& fill) {
  return WordAt(fill.pool(), FillPool::kBlockWords - 1) ^ kCrc32Table[64];
}

// The masks of the last refresh: even words carry the state, odd words
// the accumulated odd-word mask, each XORed over the master block.
uint32_t EvenMask(const FillPool& fill) {
  return WordAt(fill.pass_buffer(), 0) ^ WordAt(fill.pool(), 0);
}
uint32_t OddMask(const FillPool& fill) {
  return WordAt(fill.pass_buffer(), 1) ^ WordAt(fill.pool(), 1);
}

TEST(FillPoolTest, WorkedExampleFromTickCountZero) {
  FakeEnv env;
  // Start-up's odd-word mask, the pool's seed, then the refresh's two
  // readings are all 0; any further reading would show as a wrong value.
  env.QueueTickCounts({0, 0, 0, 0});
  env.SetTickCount(0x5A5A5A5A);
  FillPool fill(env);
  fill.SetOddWordMaskFromTickCount();
  fill.BuildFillPool();
  EXPECT_EQ(WordAt(fill.pool(), 0), 0x949E55F3u);
  EXPECT_EQ(WordAt(fill.pool(), 16383), 0x4F4D617Cu);
  EXPECT_EQ(StateAfterBuild(fill), 0x399120ECu);

  fill.RefreshPassBuffer();
  EXPECT_EQ(OddMask(fill), 0x455B0FC4u);
  EXPECT_EQ(EvenMask(fill), 0xCE1C950Du);
  EXPECT_EQ(WordAt(fill.pass_buffer(), 0), 0x5A82C0FEu);
  EXPECT_EQ(WordAt(fill.pass_buffer(), 1), 0x48CC0B8Du);
  EXPECT_EQ(WordAt(fill.pass_buffer(), 2), 0xB48CA1D2u);
  EXPECT_EQ(WordAt(fill.pass_buffer(), 3), 0xA1AFAEB8u);
  EXPECT_EQ(env.tick_reads(), 4);
  // Words are little-endian in the bytes written to files.
  const uint8_t first[4] = {0xFE, 0xC0, 0x82, 0x5A};
  EXPECT_EQ(std::memcmp(fill.pass_buffer(), first, 4), 0);
}

TEST(FillPoolTest, PoolRunsAreMaskedTableEntries) {
  FakeEnv env;
  env.SetTickCount(0x01234567);
  FillPool fill(env);
  fill.BuildFillPool();
  // Within each run every word is its CRC-32 entry XOR one mask; the last
  // run holds entries 1 to 64 only.
  for (size_t run = 0; run < 65; ++run) {
    const size_t first = run * 255;
    const size_t count = run < 64 ? 255 : 64;
    const uint32_t mask = WordAt(fill.pool(), first) ^ kCrc32Table[1];
    for (size_t i = 0; i < count; ++i) {
      ASSERT_EQ(WordAt(fill.pool(), first + i) ^ kCrc32Table[i + 1], mask)
          << "run " << run << " word " << i;
    }
  }
}

TEST(FillPoolTest, PassBlockMasksEvenAndOddWords) {
  FakeEnv env;
  env.SetTickCount(777);
  FillPool fill(env);
  fill.SetOddWordMaskFromTickCount();
  fill.BuildFillPool();
  for (int refresh = 0; refresh < 2; ++refresh) {
    fill.RefreshPassBuffer();
    for (size_t w = 0; w < FillPool::kBlockWords; ++w) {
      const uint32_t mask = w % 2 == 0 ? EvenMask(fill) : OddMask(fill);
      ASSERT_EQ(WordAt(fill.pass_buffer(), w), WordAt(fill.pool(), w) ^ mask)
          << w;
    }
  }
}

TEST(FillPoolTest, RefreshesInTheSameMillisecondDiffer) {
  FakeEnv env;
  env.SetTickCount(42);
  FillPool fill(env);
  fill.SetOddWordMaskFromTickCount();
  fill.BuildFillPool();
  fill.RefreshPassBuffer();
  const uint32_t odd1 = OddMask(fill);
  std::vector<uint8_t> first(fill.pass_buffer(),
                             fill.pass_buffer() + FillPool::kBlockBytes);
  fill.RefreshPassBuffer();
  EXPECT_NE(OddMask(fill), odd1);
  EXPECT_FALSE(std::equal(first.begin(), first.end(), fill.pass_buffer()));
}

TEST(FillPoolTest, PartialRefreshGivesTheSameBytesAndMovesTheGeneratorOn) {
  // Each count is refreshed twice up to a count, then once whole: every byte
  // asked for is what a whole refresh gives, and the generator ends where whole
  // refreshes leave it.
  for (size_t bytes : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9},
                       size_t{64}, size_t{4097}, FillPool::kBlockBytes - 1,
                       FillPool::kBlockBytes, FillPool::kBlockBytes + 1}) {
    SCOPED_TRACE(bytes);
    FakeEnv whole_env;
    FakeEnv partial_env;
    whole_env.SetTickCount(0x0BADF00D);
    partial_env.SetTickCount(0x0BADF00D);
    FillPool whole(whole_env);
    FillPool partial(partial_env);
    for (FillPool* fill : {&whole, &partial}) {
      fill->SetOddWordMaskFromTickCount();
      fill->BuildFillPool();
    }
    const size_t asked = std::min(bytes, FillPool::kBlockBytes);
    for (int refresh = 0; refresh < 2; ++refresh) {
      whole.RefreshPassBuffer();
      partial.RefreshPassBuffer(bytes);
      ASSERT_EQ(std::memcmp(whole.pass_buffer(), partial.pass_buffer(), asked),
                0)
          << "refresh " << refresh;
    }
    whole.RefreshPassBuffer();
    partial.RefreshPassBuffer();
    EXPECT_EQ(std::memcmp(whole.pass_buffer(), partial.pass_buffer(),
                          FillPool::kBlockBytes),
              0);
  }
}

TEST(FillPoolTest, RandBelowStaysBelowItsBoundAndReachesItsTop) {
  FakeEnv env;
  env.SetTickCount(1);
  FillPool fill(env);
  fill.BuildFillPool();
  for (uint32_t n : {117u, 214u, 240u, 255u}) {
    uint32_t low = n, high = 0;
    for (int i = 0; i < 1 << 20; ++i) {
      const uint32_t r = fill.RandBelow(n);
      low = std::min(low, r);
      high = std::max(high, r);
    }
    EXPECT_EQ(low, 0u) << n;
    EXPECT_EQ(high, n - 1) << n;
  }
}

}  // namespace
}  // namespace quilvarden
