/*
 * Checks the list of drawing steps that BuildAboutScene returns, without drawing a pixel. Each
 * test builds a scene for a client size, picks out steps by kind or text, and compares their
 * coordinates, colours and fonts with fixed tables. Steps are looked up by position in the list,
 * so the tests pin the drawing order as well as the values. Where later steps cover earlier ones,
 * a small replay of lines and fills gives the colour that remains, and BandRowColour must agree
 * with it.
 */
#include "core/window/about_scene.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/settings/settings_record.h"

namespace quilvarden {
namespace {

using Kind = AboutStep::Kind;

// The pointers refer into scene.steps, in drawing order, so the scene must be a named object that
// outlives the result and is not changed meanwhile.
std::vector<const AboutStep*> StepsOf(const AboutScene& scene, Kind kind) {
  std::vector<const AboutStep*> out;
  for (const AboutStep& s : scene.steps) {
    if (s.kind == kind) out.push_back(&s);
  }
  return out;
}

// Looks at kText steps alone, so the cyan line, a kCentredText step, is not found this way. The
// pointers have the same lifetime as those of StepsOf.
std::vector<const AboutStep*> TextSteps(const AboutScene& scene,
                                        const std::string& text) {
  std::vector<const AboutStep*> out;
  for (const AboutStep* s : StepsOf(scene, Kind::kText)) {
    if (s->text == text) out.push_back(s);
  }
  return out;
}

// The colour the picture ends with at (x, y), replaying the full-width
// lines and fills; nullopt where neither covers the pixel.
std::optional<Rgb> FinalColourAt(const AboutScene& scene, int x, int y) {
  std::optional<Rgb> colour;
  for (const AboutStep& s : scene.steps) {
    // Right and bottom are excluded. A line passes this test on its own row because its bottom is
    // top + 1, which GreenBandsMatchTheTables checks.
    if ((s.kind == Kind::kLine || s.kind == Kind::kFill) && x >= s.left &&
        x < s.right && y >= s.top && y < s.bottom) {
      // No early return: a later step overwrites an earlier one, as it would on the back buffer.
      colour = s.colour;
    }
  }
  return colour;
}

size_t CountCharacters(std::string_view utf8) {
  size_t n = 0;
  // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx). The two-byte letter D0 9F
  // adds 1 for D0 and 0 for 9F.
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(AboutScene, GreenBandsMatchTheTables) {
  const int upper_green[] = {157, 149, 140, 132, 123, 115, 107, 99, 91, 82,
                             74,  65,  57,  49,  41,  32,  24,  16, 7,  0};
  const int upper_blue[] = {75, 71, 67, 63, 59, 55, 51, 47, 43, 39,
                            35, 31, 27, 23, 19, 15, 11, 7,  3,  0};
  const int lower_green[] = {157, 151, 146, 140, 135, 129, 123, 118, 112, 107,
                             102, 96,  91,  85,  79,  74,  68,  62,  57,  52};
  const int lower_blue[] = {75, 72, 69, 67, 64, 61, 59, 56, 53, 51,
                            48, 46, 43, 40, 38, 35, 32, 30, 27, 25};
  const AboutScene scene = BuildAboutScene(264, 217, Language::kEnglish);
  const std::vector<const AboutStep*> lines = StepsOf(scene, Kind::kLine);
  // 20 upper lines from row 152 up, 20 lower ones from row 152 down, then
  // the 10 grey lines.
  ASSERT_EQ(lines.size(), 50u);
  // Both halves start on row 152 with the same colour, {0, 157, 75}, so it does not matter there
  // which is drawn last. The upper half reaches black on row 133, the lower one {0, 52, 25} on row
  // 171.
  for (int i = 0; i < 20; ++i) {
    const AboutStep& up = *lines[i];
    EXPECT_EQ(up.top, 152 - i);
    EXPECT_EQ(up.colour, (Rgb{0, static_cast<uint8_t>(upper_green[i]),
                              static_cast<uint8_t>(upper_blue[i])}))
        << "upper line " << i;
    const AboutStep& down = *lines[20 + i];
    EXPECT_EQ(down.top, 152 + i);
    EXPECT_EQ(down.colour, (Rgb{0, static_cast<uint8_t>(lower_green[i]),
                                static_cast<uint8_t>(lower_blue[i])}))
        << "lower line " << i;
    for (const AboutStep* s : {&up, &down}) {
      EXPECT_EQ(s->left, 0);
      EXPECT_EQ(s->right, 264);  // end point excluded
      EXPECT_EQ(s->bottom, s->top + 1);
    }
  }
}

TEST(AboutScene, GreyLinesAndBandCoverWhatTheyMust) {
  const AboutScene scene = BuildAboutScene(270, 240, Language::kEnglish);
  // These are 225 * (1 - k / 10) cut to whole numbers: k = 1 gives 202.5, stored as 202.
  const int grey[] = {225, 202, 180, 157, 135, 112, 90, 67, 45, 22};
  const std::vector<const AboutStep*> lines = StepsOf(scene, Kind::kLine);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(lines[40 + k]->top, 180 - k);
    const uint8_t g = static_cast<uint8_t>(grey[k]);
    EXPECT_EQ(lines[40 + k]->colour, (Rgb{g, g, g}));
  }
  // Row 171 ends grey (the band's last line is replaced), row 180 ends in
  // the grey band's colour (its grey line is covered), down to the bottom.
  EXPECT_EQ(FinalColourAt(scene, 0, 171), (Rgb{22, 22, 22}));
  // x = 269 is the last column of a 270-pixel client, and row 179 is the lowest grey line that
  // stays visible above the band.
  EXPECT_EQ(FinalColourAt(scene, 269, 179), (Rgb{202, 202, 202}));
  for (int y = 180; y < 240; ++y) {
    ASSERT_EQ(FinalColourAt(scene, 100, y), (Rgb{235, 235, 235})) << y;
  }
  // x = 270 is one past the right edge, so no line or fill may reach it.
  EXPECT_EQ(FinalColourAt(scene, 270, 200), std::nullopt);
  // BandRowColour gives the same final colours wherever a line or the band
  // lies, and black above.
  for (int y = 133; y < 240; ++y) {
    // An empty optional equals no colour, so this also requires a line or fill to cover every row
    // from 133 down.
    ASSERT_EQ(BandRowColour(y), FinalColourAt(scene, 5, y)) << y;
  }
  // Needs a fill under row 132: the buffer's own initial black would leave the optional empty and
  // fail here.
  EXPECT_EQ(FinalColourAt(scene, 5, 132), kBlack);  // the black start
  EXPECT_EQ(BandRowColour(132), kBlack);
}

TEST(AboutScene, EllipsesUseSinglePrecisionCentreAndConstant) {
  // cx = 132, cy = 108.5, R = 152.
  const AboutScene scene = BuildAboutScene(264, 217, Language::kEnglish);
  const std::vector<const AboutStep*> ellipses = StepsOf(scene, Kind::kEllipse);
  // One ellipse for each i from 0 to R inclusive, with R = (264 + 40) / 2 = 152. The assertion
  // stops the test before the indexing below could run past the end.
  ASSERT_EQ(ellipses.size(), 153u);  // i = 0 .. 152
  // Edges are cx - i, cy - i, cx + i and (cy + i) * 0.65, cut toward zero. For i = 91: 41, 17.5 to
  // 17, 223, and 199.5 * 0.65 = 129.675 to 129. Blue is (1 - 91 / 152) * 225 = 90.29, cut to 90.
  struct Case {
    int i, left, top, right, bottom, blue;
  } cases[] = {
      // Bottom above top: passed as computed.
      {0, 132, 108, 132, 70, 225},
      {1, 131, 107, 133, 71, 223},
      {91, 41, 17, 223, 129, 90},
      // The last one: negative edges truncate toward zero (-43.5 is -43).
      {152, -20, -43, 284, 169, 0},
  };
  for (const Case& c : cases) {
    const AboutStep& e = *ellipses[c.i];
    EXPECT_EQ(e.left, c.left) << c.i;
    EXPECT_EQ(e.top, c.top) << c.i;
    EXPECT_EQ(e.right, c.right) << c.i;
    EXPECT_EQ(e.bottom, c.bottom) << c.i;
    EXPECT_EQ(e.colour, (Rgb{0, 0, static_cast<uint8_t>(c.blue)})) << c.i;
    EXPECT_EQ(e.pen_width, 2);
  }
  // With ch = 240, (120 + i) * 0.65 is whole at i = 0, 20, 40, ...; the
  // single-precision constant lies just below 0.65, so each truncates one
  // lower than exact arithmetic would.
  const AboutScene even = BuildAboutScene(270, 240, Language::kEnglish);
  const std::vector<const AboutStep*> e2 = StepsOf(even, Kind::kEllipse);
  ASSERT_EQ(e2.size(), 156u);  // R = 155
  // 120 * 0.65 is 78 exactly, but the constant just below 0.65 gives 77. Likewise i = 20 gives 90
  // instead of 91, and i = 100 gives 142 instead of 143.
  EXPECT_EQ(e2[0]->bottom, 77);
  EXPECT_EQ(e2[20]->bottom, 90);
  EXPECT_EQ(e2[100]->bottom, 142);
  // 221 * 0.65 = 143.65 is not near a whole number, so the constant's error does not show and
  // plain truncation gives 143.
  EXPECT_EQ(e2[101]->bottom, 143);
}

TEST(AboutScene, TitleRampsAndVersion) {
  // (1 - n / 10) * 255 in double precision, cut to whole numbers, for n = 10 down to 0. The third
  // entry is 50, not 51, because 1 - 0.8 comes out just below 0.2.
  const int ramp[] = {0, 25, 50, 76, 102, 127, 153, 178, 204, 229, 255};
  const AboutScene scene = BuildAboutScene(270, 240, Language::kEnglish);
  const AboutFont title{AboutFace::kTimesNewRoman, 40, 23, 500};
  const AboutFont big{AboutFace::kTimesNewRoman, 60, 28, 500};

  const auto quil = TextSteps(scene, "QUIL");
  const auto version = TextSteps(scene, "2.1");
  const auto varden = TextSteps(scene, "VARDEN");
  ASSERT_EQ(quil.size(), 11u);
  ASSERT_EQ(version.size(), 11u);
  ASSERT_EQ(varden.size(), 11u);
  // 95 + n / 2 in integer division: n = 9 and n = 8 both give 99, so neighbouring copies can share
  // a position and the brighter one covers the darker.
  const int version_x[] = {100, 99, 99, 98, 98, 97, 97, 96, 96, 95, 95};
  for (int k = 0; k < 11; ++k) {
    const int n = 10 - k;  // drawn from n = 10 down to 0
    const uint8_t v = static_cast<uint8_t>(ramp[k]);
    EXPECT_EQ(quil[k]->left, 74 + n);
    EXPECT_EQ(quil[k]->top, 5 + n);
    // The blue part is divided from the already truncated v: 50 / 3 gives 16.
    EXPECT_EQ(quil[k]->colour, (Rgb{v, v, static_cast<uint8_t>(v / 3)}));
    EXPECT_EQ(quil[k]->font, title);
    EXPECT_EQ(version[k]->left, version_x[k]);
    EXPECT_EQ(version[k]->top, version_x[k] - 1);
    EXPECT_EQ(version[k]->colour, (Rgb{0, v, 0}));
    EXPECT_EQ(version[k]->font, title);
    EXPECT_EQ(varden[k]->left, 12 + n);
    EXPECT_EQ(varden[k]->top, 40 + n);
    EXPECT_EQ(varden[k]->colour, (Rgb{v, static_cast<uint8_t>(v / 2),
                                      static_cast<uint8_t>(v / 3)}));
    EXPECT_EQ(varden[k]->font, big);
  }
  EXPECT_EQ(quil.back()->colour, (Rgb{255, 255, 85}));
  EXPECT_EQ(varden.back()->colour, (Rgb{255, 127, 85}));
}

TEST(AboutScene, StripIsTakenBeforeTheCyanLine) {
  const AboutScene scene = BuildAboutScene(264, 217, Language::kEnglish);
  // The strip index starts one past the end, so a scene without that step fails the first
  // assertion below instead of indexing the list.
  size_t strip = scene.steps.size(), cyan = 0, last_varden = 0;
  for (size_t k = 0; k < scene.steps.size(); ++k) {
    const AboutStep& s = scene.steps[k];
    if (s.kind == Kind::kStretchToStrip) strip = k;
    if (s.kind == Kind::kCentredText) cyan = k;
    if (s.text == "VARDEN") last_varden = k;
  }
  ASSERT_LT(strip, scene.steps.size());
  EXPECT_GT(strip, last_varden);
  // The strip's background copies rows 136 to 155 as drawn so far, and the cyan line's rectangle
  // begins on row 155. In the other order, cyan pixels could be stretched into the marquee.
  EXPECT_LT(strip, cyan);
  const AboutStep& s = scene.steps[strip];
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.top, 136);
  EXPECT_EQ(s.right, 264);
  // 136 + kMarqueeStripHeight = 156, excluded.
  EXPECT_EQ(s.bottom, 156);

  const AboutStep& c = scene.steps[cyan];
  EXPECT_EQ(c.text, CyanLineText());
  EXPECT_EQ(c.colour, (Rgb{0, 255, 255}));
  EXPECT_EQ(c.font, (AboutFont{AboutFace::kArial, 15, 9, 100}));
  // The rectangle is inset 2 pixels on each side of the 264-pixel client. It is 12 rows high, less
  // than the font's 15-pixel cell, so the step's clipping matters.
  EXPECT_EQ(c.left, 2);
  EXPECT_EQ(c.top, 155);
  EXPECT_EQ(c.right, 262);
  EXPECT_EQ(c.bottom, 167);
  EXPECT_EQ(scene.marquee_font, (AboutFont{AboutFace::kArial, 16, 10, 500}));
}

TEST(AboutScene, TextsHaveTheirLengthsAndFollowTheLanguage) {
  EXPECT_EQ(CountCharacters(MarqueeText(Language::kRussian)), 55u);
  EXPECT_GT(MarqueeText(Language::kRussian).size(),
            55u);  // Cyrillic: two bytes a letter
  EXPECT_EQ(CountCharacters(MarqueeText(Language::kEnglish)), 31u);
  // As many bytes as characters means the English text is pure ASCII.
  EXPECT_EQ(MarqueeText(Language::kEnglish).size(), 31u);
  EXPECT_EQ(CountCharacters(CyanLineText()), 24u);
  EXPECT_EQ(BuildAboutScene(270, 240, Language::kRussian).marquee_text,
            MarqueeText(Language::kRussian));
  EXPECT_EQ(BuildAboutScene(270, 240, Language::kEnglish).marquee_text,
            MarqueeText(Language::kEnglish));
}

}  // namespace
}  // namespace quilvarden
