// The picture of the About window as a list of drawing steps, computed from
// the client size alone, so every front end draws the same picture.

#ifndef QUILVARDEN_CORE_WINDOW_ABOUT_SCENE_H_
#define QUILVARDEN_CORE_WINDOW_ABOUT_SCENE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts/language.h"
#include "core/window/row_colours.h"

namespace quilvarden {

// The About window's outer size in pixels, frame and caption included.
constexpr int kAboutOuterWidth = 270;
constexpr int kAboutOuterHeight = 240;
// The period of the marquee timer in milliseconds.
constexpr int kAboutTimerMs = 10;
// The marquee strip: its bitmap size and the window row it is copied to.
constexpr int kMarqueeStripWidth = 585;
constexpr int kMarqueeStripHeight = 20;
constexpr int kMarqueeY = 136;
// The back-buffer rows the strip's background is stretched from.
constexpr int kMarqueeSourceY = 136;

enum class AboutFace : uint8_t {
  kTimesNewRoman,  // a serif face with its metrics (Liberation Serif)
  kArial,          // a sans face with its metrics (Liberation Sans)
};

// A font as the window asks for it. `height` is the character cell height
// in pixels, `width` the average character width in pixels (the face is
// stretched or condensed to it), `weight` on the 100 to 900 scale.
struct AboutFont {
  AboutFace face = AboutFace::kArial;
  int height = 0;
  int width = 0;
  int weight = 400;
  bool operator==(const AboutFont& o) const {
    return face == o.face && height == o.height && width == o.width &&
           weight == o.weight;
  }
};

struct AboutStep {
  enum class Kind : uint8_t {
    // Fill [left, right) x [top, bottom) with `colour`.
    kFill,
    // The outline of the ellipse inscribed in the rectangle with edges left,
    // top, right and bottom, pen `colour` and `pen_width`, nothing filled.
    // The edges are as computed: bottom may lie above top, and a drawer
    // takes the rectangle with its edges swapped into order.
    kEllipse,
    // A horizontal line, 1 pixel high, on row `top` from x = left to
    // x = right (excluded) in `colour`.
    kLine,
    // `text` in `font` and `colour`, its character cell's top-left corner
    // at (left, top); only the glyphs are drawn, no background.
    kText,
    // `text` on one line, centred both ways in the rectangle [left, right) x
    // [top, bottom) and clipped to it.
    kCentredText,
    // The marquee strip's background: the back buffer's block at (left, top)
    // of (right - left) x (bottom - top) pixels, as drawn so far, stretched
    // onto the whole kMarqueeStripWidth x kMarqueeStripHeight strip.
    kStretchToStrip,
  };
  Kind kind = Kind::kFill;
  int left = 0, top = 0, right = 0, bottom = 0;
  Rgb colour;
  int pen_width = 0;
  AboutFont font;
  std::string text;
};

struct AboutScene {
  int client_width = 0;
  int client_height = 0;
  // In drawing order; the back buffer starts black.
  std::vector<AboutStep> steps;
  // The marquee's text and font; it is drawn at (1, 1) in the strip.
  std::string marquee_text;
  AboutFont marquee_font;
};

// The picture for a client area of `client_width` x `client_height` pixels
// in `language`.
AboutScene BuildAboutScene(int client_width, int client_height,
                           Language language);

// The marquee texts (UTF-8): 55 characters in Russian, 31 in English.
std::string_view MarqueeText(Language language);

// The cyan line under the marquee, 24 characters.
std::string_view CyanLineText();

// The colour of the green band's line on row `y` (133 to 171; row 171 is
// the first grey line), which is also the marquee's background on that row.
// Black above the band and the grey band's colour below it.
Rgb BandRowColour(int y);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_ABOUT_SCENE_H_
