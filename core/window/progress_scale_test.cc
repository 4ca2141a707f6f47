#include "core/window/progress_scale.h"

#include <climits>
#include <cstdint>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

TEST(ProgressScaleTest, CountsPastTheIntRangeScaleTogether) {
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  struct Case {
    uint64_t done, total;
    int maximum, value;
  };
  const Case kCases[] = {
      // An empty total is an empty bar of range 1, never the busy bar.
      {0, 0, 1, 0},
      {5, 0, 1, 0},
      {200, 200, 200, 200},
      {300, 200, 200, 200},  // past the end: a full bar
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      // One past the range: both halve, and the bar is full exactly at the
      // end.
      {uint64_t{INT_MAX} + 1, uint64_t{INT_MAX} + 1, 1 << 30, 1 << 30},
      // 4 GiB is halved twice, and what was done with it.
      {kGiB, 4 * kGiB, 1 << 30, 1 << 28},
      {5 * kGiB + 7, 5 * kGiB + 7, static_cast<int>((5 * kGiB + 7) >> 2),
       static_cast<int>((5 * kGiB + 7) >> 2)},
      {UINT64_MAX, UINT64_MAX, INT_MAX, INT_MAX},
      {UINT64_MAX / 2, UINT64_MAX, INT_MAX, INT_MAX / 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.done << " of " << c.total);
    const BarRange range = ScaleProgress(c.done, c.total);
    EXPECT_EQ(range.maximum, c.maximum);
    EXPECT_EQ(range.value, c.value);
  }
}

}  // namespace
}  // namespace quilvarden
