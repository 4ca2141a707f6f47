#include "core/window/about_scene.h"

#include <cstdint>
#include <utility>

#include "core/window/binary64.h"

namespace quilvarden {
namespace {

// The picture is defined by double-precision arithmetic, each conversion to
// an integer truncating toward zero. Where a double rounds, Binary64 gives
// its result exactly; where the value is exact (sums and halves of
// integers) plain integer arithmetic gives it, C++ division truncating
// toward zero as the conversion does.
using D = Binary64;

// Written plainly; the lengths count characters, not bytes.
constexpr char kMarqueeRussian[] =
    "Содержимое файлов уничтожается без возможности возврата";
constexpr char kMarqueeEnglish[] = "Files destroyed beyond recovery";
constexpr char kCyanLine[] = "Secure file destruction.";

constexpr Rgb kGreyBand{235, 235, 235};
constexpr Rgb kCyan{0, 255, 255};

D Real(int v) { return D(static_cast<uint32_t>(v)); }

// The upper green band on row 152 - i and the lower one on row 152 + j:
// green trunc(v * 0.7), blue v div 3.
Rgb BandColour(int v) {
  const D point_seven = Real(7) / Real(10);
  return Rgb{0, static_cast<uint8_t>((Real(v) * point_seven).Trunc()),
             static_cast<uint8_t>(v / 3)};
}
// trunc((1 - i / 19) * 225)
int UpperBandValue(int i) {
  return ((Real(1) - Real(i) / Real(19)) * Real(225)).Trunc();
}
// trunc((1 - (2j / 19) * (1 / 3)) * 225)
int LowerBandValue(int j) {
  const D third = Real(1) / Real(3);
  return ((Real(1) - Real(2 * j) / Real(19) * third) * Real(225)).Trunc();
}
// trunc(n / 10 * 225)
uint8_t GreyLineValue(int n) {
  return static_cast<uint8_t>((Real(n) / Real(10) * Real(225)).Trunc());
}
// The shade of copy n of the title trail, from 0 (n = 10) to 255 (n = 0):
// trunc((1 - n / 10) * 255).
int RampValue(int n) {
  return ((Real(1) - Real(n) / Real(10)) * Real(255)).Trunc();
}

AboutStep Fill(int left, int top, int right, int bottom, Rgb colour) {
  AboutStep s;
  s.kind = AboutStep::Kind::kFill;
  s.left = left;
  s.top = top;
  s.right = right;
  s.bottom = bottom;
  s.colour = colour;
  return s;
}

AboutStep Line(int y, int width, Rgb colour) {
  AboutStep s;
  s.kind = AboutStep::Kind::kLine;
  s.left = 0;
  s.top = y;
  s.right = width;
  s.bottom = y + 1;
  s.colour = colour;
  s.pen_width = 1;
  return s;
}

AboutStep Text(const AboutFont& font, Rgb colour, int x, int y,
               std::string_view text) {
  AboutStep s;
  s.kind = AboutStep::Kind::kText;
  s.left = x;
  s.top = y;
  s.colour = colour;
  s.font = font;
  s.text.assign(text);
  return s;
}

}  // namespace

std::string_view MarqueeText(Language language) {
  return language == Language::kRussian ? kMarqueeRussian : kMarqueeEnglish;
}

std::string_view CyanLineText() { return kCyanLine; }

Rgb BandRowColour(int y) {
  if (y < 133) return kBlack;
  if (y <= 152) return BandColour(UpperBandValue(152 - y));
  if (y < 171) return BandColour(LowerBandValue(y - 152));
  if (y < 180)
    return Rgb{GreyLineValue(y - 170), GreyLineValue(y - 170),
               GreyLineValue(y - 170)};
  return kGreyBand;
}

AboutScene BuildAboutScene(int client_width, int client_height,
                           Language language) {
  AboutScene scene;
  scene.client_width = client_width;
  scene.client_height = client_height;
  std::vector<AboutStep>& steps = scene.steps;

  // The centre cx = cw * 0.5, cy = ch * 0.5 and the largest radius
  // R = cx + 20 are single precision, which holds these halves of integers
  // exactly (for any client size below 2^24 pixels): i <= R is
  // 2i <= cw + 40, and cx - i is (cw - 2i) / 2.
  const int width = client_width;
  const D radius = Real(client_width + 40) / Real(2);

  steps.push_back(Fill(0, 0, client_width, client_height, kBlack));

  // Blue ellipse outlines, brightest in the middle.
  for (int i = 0; 2 * i <= client_width + 40; ++i) {
    AboutStep s;
    s.kind = AboutStep::Kind::kEllipse;
    s.left = (client_width - 2 * i) / 2;
    s.top = (client_height - 2 * i) / 2;
    s.right = (client_width + 2 * i) / 2;
    // (cy + i) * 0.65f, where the single-precision 0.65 is 10905190 / 2^24:
    // (ch + 2i) * 10905190 / 2^25, a product that a double holds exactly.
    s.bottom = static_cast<int>(static_cast<int64_t>(client_height + 2 * i) *
                                10905190 / (int64_t{1} << 25));
    // trunc((1 - i / R) * 225)
    s.colour = Rgb{0, 0,
                   static_cast<uint8_t>(
                       ((Real(1) - Real(i) / radius) * Real(225)).Trunc())};
    s.pen_width = 2;
    steps.push_back(std::move(s));
  }

  // The green bands, fading up from row 152 and, more slowly, down from it.
  for (int i = 0; i <= 19; ++i) {
    steps.push_back(Line(152 - i, width, BandColour(UpperBandValue(i))));
  }
  for (int j = 0; j <= 19; ++j) {
    steps.push_back(Line(152 + j, width, BandColour(LowerBandValue(j))));
  }

  // Grey lines from row 180 up to row 171, which covers the band's last.
  for (int n = 10; n >= 1; --n) {
    const uint8_t g = GreyLineValue(n);
    steps.push_back(Line(170 + n, width, Rgb{g, g, g}));
  }

  // The grey band, which covers the grey line on row 180.
  steps.push_back(Fill(0, 180, width, client_height, kGreyBand));

  // "QUIL" and "2.1" with their trails, darkest copy first.
  const AboutFont title{AboutFace::kTimesNewRoman, 40, 23, 500};
  for (int n = 10; n >= 0; --n) {
    const int v = RampValue(n);
    steps.push_back(Text(title,
                         Rgb{static_cast<uint8_t>(v), static_cast<uint8_t>(v),
                             static_cast<uint8_t>(v / 3)},
                         74 + n, 5 + n, "QUIL"));
  }
  for (int n = 10; n >= 0; --n) {
    const int v = RampValue(n);
    steps.push_back(Text(title, Rgb{0, static_cast<uint8_t>(v), 0}, 95 + n / 2,
                         94 + n / 2, "2.1"));
  }

  const AboutFont big_title{AboutFace::kTimesNewRoman, 60, 28, 500};
  for (int n = 10; n >= 0; --n) {
    const int v = RampValue(n);
    steps.push_back(
        Text(big_title,
             Rgb{static_cast<uint8_t>(v), static_cast<uint8_t>(v / 2),
                 static_cast<uint8_t>(v / 3)},
             12 + n, 40 + n, "VARDEN"));
  }

  // The marquee's background comes from the band as drawn so far, before
  // the cyan line crosses its last row.
  {
    AboutStep s;
    s.kind = AboutStep::Kind::kStretchToStrip;
    s.left = 0;
    s.top = kMarqueeSourceY;
    s.right = client_width;
    s.bottom = kMarqueeSourceY + kMarqueeStripHeight;
    steps.push_back(std::move(s));
  }

  {
    AboutStep s;
    s.kind = AboutStep::Kind::kCentredText;
    s.left = 2;
    s.top = 155;
    s.right = width - 2;
    s.bottom = 167;
    s.colour = kCyan;
    s.font = AboutFont{AboutFace::kArial, 15, 9, 100};
    s.text.assign(kCyanLine);
    steps.push_back(std::move(s));
  }

  scene.marquee_text.assign(MarqueeText(language));
  scene.marquee_font = AboutFont{AboutFace::kArial, 16, 10, 500};
  return scene;
}

}  // namespace quilvarden
