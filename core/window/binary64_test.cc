#include "core/window/binary64.h"

#include <cstdint>
#include <random>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

// The reference is the machine's own double arithmetic: SSE2 or an
// equivalent unit in every build (the Windows build asks for -mfpmath=sse),
// so each operation rounds once, to double. `volatile` keeps each result a
// double in memory.
double Hw(double v) {
  volatile double stored = v;
  return stored;
}

Binary64 B(uint32_t v) { return Binary64(v); }

TEST(Binary64, IntegersAreExact) {
  for (uint32_t v : {0u, 1u, 2u, 3u, 225u, 10905190u, 0x7FFFFFFFu}) {
    EXPECT_EQ(B(v).ToDouble(), static_cast<double>(v));
    EXPECT_EQ(B(v).Trunc(), static_cast<int>(v));
  }
  EXPECT_EQ(B(0xFFFFFFFFu).ToDouble(), 4294967295.0);
}

// Roundings that decide pixels of the About picture, where exact rational
// arithmetic would give another integer.
TEST(Binary64, RoundsAsDoublesDoWhereItDecidesAPixel) {
  // 1 - 0.8 is 0.19999999999999996: 50, not 51.
  EXPECT_EQ(((B(1) - B(8) / B(10)) * B(255)).Trunc(), 50);
  EXPECT_EQ(((B(1) - B(2) / B(10)) * B(255)).Trunc(), 204);
  // 1 - fl(0.2) lies halfway between two doubles; the even one is 0.8.
  EXPECT_EQ((B(1) - B(31) / B(155)).ToDouble(), 0.8);
  EXPECT_EQ(((B(1) - B(31) / B(155)) * B(225)).Trunc(), 180);
  EXPECT_EQ((B(1) / B(3)).ToDouble(), 1 / 3.0);
  EXPECT_EQ((B(7) / B(10)).ToDouble(), 0.7);
}

// Division, product and difference agree with doubles bit for bit over
// values of every magnitude the operations meet, ties and carries included.
TEST(Binary64, AgreesWithDoublesBitForBit) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<uint32_t> any(1, 0xFFFFFFFFu);
  std::uniform_int_distribution<uint32_t> small(1, 64);
  for (int k = 0; k < 200000; ++k) {
    const uint32_t a = k % 2 ? any(random) : small(random);
    const uint32_t b = any(random);
    const uint32_t c = k % 3 ? any(random) : small(random);
    const uint32_t d = any(random);
    const Binary64 x = B(a) / B(b);
    const Binary64 y = B(c) / B(d);
    const double xd = Hw(static_cast<double>(a) / b);
    const double yd = Hw(static_cast<double>(c) / d);
    ASSERT_EQ(x.ToDouble(), xd) << a << " / " << b;
    const Binary64 product = x * y;
    const double product_d = Hw(xd * yd);
    ASSERT_EQ(product.ToDouble(), product_d) << k;
    // The larger minus the smaller, and a value minus a far smaller one.
    const bool x_larger = xd >= yd;
    const Binary64 difference = x_larger ? x - y : y - x;
    ASSERT_EQ(difference.ToDouble(), Hw(x_larger ? xd - yd : yd - xd)) << k;
    const Binary64 tiny = product * product;
    const double tiny_d = Hw(product_d * product_d);
    if (tiny_d <= xd) {
      ASSERT_EQ((x - tiny).ToDouble(), Hw(xd - tiny_d)) << k;
    }
    // One minus a ratio of at most one, as the picture's formulas take it.
    const Binary64 ratio = x_larger ? y / x : x / y;
    const double ratio_d = Hw(x_larger ? yd / xd : xd / yd);
    ASSERT_EQ(ratio.ToDouble(), ratio_d) << k;
    ASSERT_EQ((B(1) - ratio).ToDouble(), Hw(1 - ratio_d)) << k;
  }
}

// The ellipse colour trunc((1 - i / R) * 225) with R = (cw + 40) / 2, for
// every i <= R and every client width up to 1500.
TEST(Binary64, EllipseShadeAgreesForEveryWidth) {
  for (uint32_t span = 40; span <= 1540; ++span) {
    const Binary64 radius = B(span) / B(2);
    const double radius_d = span / 2.0;
    for (uint32_t i = 0; 2 * i <= span; ++i) {
      const int exact = ((B(1) - B(i) / radius) * B(225)).Trunc();
      const int hw = static_cast<int>(Hw(Hw(1 - Hw(i / radius_d)) * 225));
      ASSERT_EQ(exact, hw) << "cw " << span - 40 << ", i " << i;
    }
  }
}

}  // namespace
}  // namespace quilvarden
