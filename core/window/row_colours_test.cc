#include "core/window/row_colours.h"

#include "core/env.h"
#include "core/window/layout.h"
#include "gtest/gtest.h"

namespace quilvarden {
namespace {

TEST(RowColoursTest, OutcomeByAttributeWord) {
  struct Case {
    uint32_t attributes;
    bool has_text;
    Rgb text;
    bool has_background;
    Rgb background;
  };
  const Case kCases[] = {
      {0, false, {}, false, {}},
      {kAttrReadOnly, true, kBlack, true, kReadOnlyColour},
      {kAttrHidden, true, kBlack, true, kHiddenColour},
      {kAttrReadOnly | kAttrHidden, true, kReadOnlyHiddenText, true,
       kReadOnlyColour},
      // Other bits alone leave the list's own colours; beside the two that
      // matter they change nothing.
      {0x20, false, {}, false, {}},
      {kAttrDirectory, false, {}, false, {}},
      {0x20 | kAttrReadOnly, true, kBlack, true, kReadOnlyColour},
      {kAttrDirectory | kAttrHidden, true, kBlack, true, kHiddenColour},
      {0xFFFFFFFFu, true, kReadOnlyHiddenText, true, kReadOnlyColour},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.attributes);
    const RowColours got = RowColoursFor(c.attributes);
    EXPECT_EQ(got.has_text, c.has_text);
    EXPECT_EQ(got.has_background, c.has_background);
    if (c.has_text) {
      EXPECT_TRUE(got.text == c.text);
    }
    if (c.has_background) {
      EXPECT_TRUE(got.background == c.background);
    }
  }
}

TEST(RowColoursTest, ColourValues) {
  EXPECT_TRUE((kReadOnlyColour == Rgb{255, 176, 178}));
  EXPECT_TRUE((kHiddenColour == Rgb{176, 222, 255}));
  EXPECT_TRUE((kReadOnlyHiddenText == Rgb{0, 68, 255}));
}

// A row whose old content may remain says so in its text colour, over
// whatever background its attributes give it; other statuses change
// nothing.
TEST(RowColoursTest, ARowWhoseOldContentMayRemainHasItsOwnText) {
  struct {
    uint32_t attributes;
    RowStatus status;
    bool has_text;
    Rgb text;
    bool has_background;
  } const kCases[] = {
      {0, RowStatus::kOldContentMayRemain, true, kMayRemainText, false},
      {0, RowStatus::kPlacementUnknown, true, kPlacementUnknownText, false},
      {kAttrReadOnly | kAttrHidden, RowStatus::kOldContentMayRemain, true,
       kMayRemainText, true},
      {0, RowStatus::kFilled, false, {}, false},
      {kAttrHidden, RowStatus::kBusy, true, kBlack, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    const RowColours got = RowColoursFor(c.attributes, c.status);
    EXPECT_EQ(got.has_text, c.has_text);
    if (c.has_text) {
      EXPECT_TRUE(got.text == c.text);
    }
    EXPECT_EQ(got.has_background, c.has_background);
  }
}

// Each swatch of the legend shows the colours of the rows it explains: the
// backgrounds of read-only and hidden rows, and the text colours of both
// kinds of row whose old content may remain, each beside the other.
TEST(RowColoursTest, EachLegendSwatchShowsTheColoursOfItsRows) {
  const RowColours moved = RowColoursFor(0, RowStatus::kOldContentMayRemain);
  const RowColours unknown = RowColoursFor(0, RowStatus::kPlacementUnknown);
  const struct {
    int id;
    Rgb left, right;
  } kCases[] = {
      {kIdReadOnlySwatch, RowColoursFor(kAttrReadOnly).background,
       RowColoursFor(kAttrReadOnly).background},
      {kIdHiddenSwatch, RowColoursFor(kAttrHidden).background,
       RowColoursFor(kAttrHidden).background},
      {kIdMayRemainSwatch, moved.text, unknown.text},
      {kIdMayRemainLabel, kBlack, kBlack},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.id);
    const SwatchFace face = LegendSwatchFace(c.id);
    EXPECT_TRUE(face.left == c.left);
    EXPECT_TRUE(face.right == c.right);
  }
  EXPECT_FALSE(moved.text == unknown.text);
}

}  // namespace
}  // namespace quilvarden
