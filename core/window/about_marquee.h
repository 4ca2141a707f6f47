// The About window's marquee: the colour cycle of its text and the scroll
// of the strip across the window, advanced once per timer tick.

#ifndef QUILVARDEN_CORE_WINDOW_ABOUT_MARQUEE_H_
#define QUILVARDEN_CORE_WINDOW_ABOUT_MARQUEE_H_

#include <cstdint>

#include "core/window/row_colours.h"

namespace quilvarden {

struct MarqueeState {
  int32_t red = 30, green = 60, blue = 40;
  bool red_up = true, green_up = true, blue_up = true;
  int32_t screen_x = 0;       // window x the shown block is copied to
  int32_t shown_width = 0;    // width of the block copied from the strip
  int32_t source_offset = 0;  // strip column the block starts at
  int32_t strip_width = 0;    // width the block grows to (the client width)
};

// The state when the window opens: colours 30, 60, 40 rising, the block
// empty at the right edge of a client area `client_width` pixels wide.
MarqueeState StartMarquee(int32_t client_width);

// What one tick draws: the text colour drawn into the strip at (1, 1), then
// the block of the strip from column `source_x`, `width` x 20 pixels, copied
// to the window at (`screen_x`, kMarqueeY). The block may run past the
// strip's kMarqueeStripWidth columns.
struct MarqueeFrame {
  Rgb text_colour;
  int32_t source_x = 0;
  int32_t width = 0;
  int32_t screen_x = 0;
};

// One tick: returns what to draw with the current state, then advances the
// colour cycle and the scroll. The block enters at the right edge widening
// by one column per tick, fills the width at x = 0, scrolls left until its
// source offset reaches the strip's width and starts again at the right
// edge: one cycle lasts client width + 586 ticks.
MarqueeFrame TickMarquee(MarqueeState* state);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_ABOUT_MARQUEE_H_
