#include "core/window/about_scene.h"

#include <utility>

namespace quilvarden {
namespace {

// Real arithmetic is double precision; every conversion to an integer
// truncates toward zero, as a C cast does.
int Trunc(double v) { return static_cast<int>(v); }

// Written plainly; the lengths count characters, not bytes.
constexpr char kMarqueeRussian[] =
    "Содержимое файлов уничтожается без возможности возврата";
constexpr char kMarqueeEnglish[] = "Files destroyed beyond recovery";
constexpr char kCyanLine[] = "Secure file destruction.";

constexpr Rgb kGreyBand{235, 235, 235};
constexpr Rgb kCyan{0, 255, 255};

// The upper green band on row 152 - i and the lower one on row 152 + j.
Rgb BandColour(int v) {
  return Rgb{0, static_cast<uint8_t>(Trunc(v * 0.7)),
             static_cast<uint8_t>(v / 3)};
}
int UpperBandValue(int i) { return Trunc((1 - i / 19.0) * 225); }
int LowerBandValue(int j) {
  return Trunc((1 - (2 * j / 19.0) * (1 / 3.0)) * 225);
}
uint8_t GreyLineValue(int n) {
  return static_cast<uint8_t>(Trunc(n / 10.0 * 225));
}
// The shade of copy n of the title trail, from 0 (n = 10) to 255 (n = 0).
int RampValue(int n) { return Trunc((1 - n / 10.0) * 255); }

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

std::string_view MarqueeText(uint8_t language) {
  return language == 0 ? kMarqueeRussian : kMarqueeEnglish;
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
                           uint8_t language) {
  AboutScene scene;
  scene.client_width = client_width;
  scene.client_height = client_height;
  std::vector<AboutStep>& steps = scene.steps;

  // The centre and the largest radius are single precision.
  const float cx = static_cast<float>(client_width * 0.5);
  const float cy = static_cast<float>(client_height * 0.5);
  const float r = cx + 20;
  const double kSixtyFive = static_cast<double>(0.65f);
  const int width = client_width;

  steps.push_back(Fill(0, 0, client_width, client_height, kBlack));

  // Blue ellipse outlines, brightest in the middle.
  for (int i = 0; i <= r; ++i) {
    AboutStep s;
    s.kind = AboutStep::Kind::kEllipse;
    s.left = Trunc(static_cast<double>(cx) - i);
    s.top = Trunc(static_cast<double>(cy) - i);
    s.right = Trunc(static_cast<double>(cx) + i);
    s.bottom = Trunc((static_cast<double>(cy) + i) * kSixtyFive);
    s.colour = Rgb{
        0, 0,
        static_cast<uint8_t>(Trunc((1 - i / static_cast<double>(r)) * 225))};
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
