/*
 * Computes the About window's marquee tick by tick and leaves the drawing to the caller.
 * StartMarquee makes the state, which the caller keeps and passes to each TickMarquee. The colours
 * and the scroll advance independently.
 */
#include "core/window/about_marquee.h"

#include "core/window/about_scene.h"

namespace quilvarden {
namespace {

// One colour component: turns down once it has reached `upper`, up once it
// is below `lower`, then moves one step in its direction.
void AdvanceComponent(int32_t* value, bool* up, int32_t upper, int32_t lower,
                      int32_t step) {
  // Between the limits the direction is kept. Green, in steps of 2, overshoots both: it turns at
  // 254 and at 178.
  if (*value >= upper) {
    *up = false;
  } else if (*value < lower) {
    *up = true;
  }
  *value += *up ? step : -step;
}

uint8_t ToByte(int32_t v) {
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

MarqueeState StartMarquee(int32_t client_width) {
  MarqueeState state;
  state.screen_x = client_width;
  state.strip_width = client_width;
  return state;
}

MarqueeFrame TickMarquee(MarqueeState* s) {
  MarqueeFrame frame;
  frame.text_colour = Rgb{ToByte(s->red), ToByte(s->green), ToByte(s->blue)};
  frame.source_x = s->source_offset;
  frame.width = s->shown_width;
  frame.screen_x = s->screen_x;

  AdvanceComponent(&s->red, &s->red_up, 255, 150, 1);
  AdvanceComponent(&s->green, &s->green_up, 253, 180, 2);
  AdvanceComponent(&s->blue, &s->blue_up, 255, 60, 1);

  if (s->strip_width > s->shown_width) {
    ++s->shown_width;
  } else if (s->source_offset < kMarqueeStripWidth) {
    ++s->source_offset;
  } else {
    s->source_offset = 0;
    s->shown_width = 0;
    s->screen_x = s->strip_width;
  }
  // Also runs on the tick that resets the block, so later cycles start one pixel further left than
  // the first.
  if (s->screen_x > 0) --s->screen_x;
  return frame;
}

}  // namespace quilvarden
