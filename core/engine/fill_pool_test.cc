#include "core/engine/fill_pool.h"

#include <algorithm>
#include <cstring>

#include "core/base/crc32.h"
#include "gtest/gtest.h"
#include "testing/fake_env.h"

namespace quilvarden {
namespace {

TEST(FillPoolTest, WorkedExampleFromTickCountZero) {
  FakeEnv env;
  // Start-up's odd-word mask, the pool's seed, then the refresh's two
  // readings are all 0; any further reading would show as a wrong value.
  env.QueueTickCounts({0, 0, 0, 0});
  env.SetTickCount(0x5A5A5A5A);
  FillPool fill(env);
  fill.SetOddWordMaskFromTickCount();
  fill.BuildFillPool();
  EXPECT_EQ(fill.PoolWord(0), 0x949E55F3u);
  EXPECT_EQ(fill.PoolWord(16383), 0x4F4D617Cu);
  EXPECT_EQ(fill.rand_state(), 0x399120ECu);

  fill.RefreshPassBuffer();
  EXPECT_EQ(fill.odd_word_mask(), 0x455B0FC4u);
  EXPECT_EQ(fill.rand_state(), 0xCE1C950Du);
  EXPECT_EQ(fill.PassWord(0), 0x5A82C0FEu);
  EXPECT_EQ(fill.PassWord(1), 0x48CC0B8Du);
  EXPECT_EQ(fill.PassWord(2), 0xB48CA1D2u);
  EXPECT_EQ(fill.PassWord(3), 0xA1AFAEB8u);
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
    const uint32_t mask = fill.PoolWord(first) ^ kCrc32Table[1];
    for (size_t i = 0; i < count; ++i) {
      ASSERT_EQ(fill.PoolWord(first + i) ^ kCrc32Table[i + 1], mask)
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
      const uint32_t mask =
          w % 2 == 0 ? fill.rand_state() : fill.odd_word_mask();
      ASSERT_EQ(fill.PassWord(w), fill.PoolWord(w) ^ mask) << w;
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
  const uint32_t odd1 = fill.odd_word_mask();
  std::vector<uint8_t> first(fill.pass_buffer(),
                             fill.pass_buffer() + FillPool::kBlockBytes);
  fill.RefreshPassBuffer();
  EXPECT_NE(fill.odd_word_mask(), odd1);
  EXPECT_FALSE(std::equal(first.begin(), first.end(), fill.pass_buffer()));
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
