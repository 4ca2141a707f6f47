#include "core/window/about_marquee.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/window/about_scene.h"

namespace quilvarden {
namespace {

std::vector<MarqueeFrame> RunTicks(int32_t client_width, int ticks) {
  MarqueeState state = StartMarquee(client_width);
  std::vector<MarqueeFrame> frames;
  for (int t = 0; t < ticks; ++t) frames.push_back(TickMarquee(&state));
  return frames;
}

TEST(AboutMarquee, EntersFillsScrollsOutAndStartsAgain) {
  const int cw = 264;
  const int cycle = cw + 586;
  const std::vector<MarqueeFrame> f = RunTicks(cw, 3 * cycle + 2);
  struct Case {
    int tick;  // 1-based
    int32_t source_x, width, screen_x;
  } cases[] = {
      {1, 0, 0, cw},      // a block of width 0 at the right edge
      {2, 0, 1, cw - 1},  // the first column shows on the second tick
      {3, 0, 2, cw - 2},
      {cw + 1, 0, cw, 0},         // the whole width at x = 0
      {cw + 2, 1, cw, 0},         // then it scrolls
      {cw + 586, 585, cw, 0},     // the last block starts at column 585
      {cycle + 1, 0, 0, cw - 1},  // and it starts again at the right
      {cycle + 2, 0, 1, cw - 2},
      {cycle + cw + 1, 0, cw, 0},
      {2 * cycle + 1, 0, 0, cw - 1},
  };
  for (const Case& c : cases) {
    const MarqueeFrame& m = f[c.tick - 1];
    EXPECT_EQ(m.source_x, c.source_x) << "tick " << c.tick;
    EXPECT_EQ(m.width, c.width) << "tick " << c.tick;
    EXPECT_EQ(m.screen_x, c.screen_x) << "tick " << c.tick;
  }
  // A cycle lasts cw + 586 ticks: the block is empty exactly on its first.
  for (size_t t = 0; t < f.size(); ++t) {
    ASSERT_EQ(f[t].width == 0, t % cycle == 0) << "tick " << t + 1;
    ASSERT_GE(f[t].screen_x, 0);
    ASSERT_LE(f[t].screen_x + f[t].width, cw);
    ASSERT_LE(f[t].source_x, kMarqueeStripWidth);
  }
}

TEST(AboutMarquee, ColourCycleClimbsThenStaysInItsRanges) {
  const std::vector<MarqueeFrame> f = RunTicks(270, 20000);
  EXPECT_EQ(f[0].text_colour, (Rgb{30, 60, 40}));
  EXPECT_EQ(f[1].text_colour, (Rgb{31, 62, 41}));
  // Green climbs by 2 to 254 (252 is still below its turn at 253), then
  // turns.
  EXPECT_EQ(f[97].text_colour.green, 254);
  EXPECT_EQ(f[98].text_colour.green, 252);
  // Red climbs by 1 to 255 and turns.
  EXPECT_EQ(f[225].text_colour.red, 255);
  EXPECT_EQ(f[226].text_colour.red, 254);

  int lo_r = 255, hi_r = 0, lo_g = 255, hi_g = 0, lo_b = 255, hi_b = 0;
  for (size_t t = 300; t < f.size(); ++t) {
    const Rgb& c = f[t].text_colour;
    lo_r = std::min<int>(lo_r, c.red);
    hi_r = std::max<int>(hi_r, c.red);
    lo_g = std::min<int>(lo_g, c.green);
    hi_g = std::max<int>(hi_g, c.green);
    lo_b = std::min<int>(lo_b, c.blue);
    hi_b = std::max<int>(hi_b, c.blue);
  }
  EXPECT_EQ(lo_r, 149);
  EXPECT_EQ(hi_r, 255);
  EXPECT_EQ(lo_g, 178);
  EXPECT_EQ(hi_g, 254);
  EXPECT_EQ(lo_b, 59);
  EXPECT_EQ(hi_b, 255);
}

}  // namespace
}  // namespace quilvarden
