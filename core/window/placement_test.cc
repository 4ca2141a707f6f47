/*
 * Writes a box into a settings record, calls the placement code and compares the returned box, the
 * record's fields or the chosen screen index with expected values. Tables hold the named cases,
 * while one test sweeps extreme numbers and asserts bounds instead of exact boxes. Each call gets
 * a freshly built record, because PlaceWindow writes its result back and a reused record would
 * carry that into the next case.
 */
#include "core/window/placement.h"

#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "gtest/gtest.h"

namespace quilvarden {

// GoogleTest finds this by argument-dependent lookup in the namespace of WindowBox, so it has to
// stay outside the unnamed namespace below; otherwise failures would print raw bytes.
void PrintTo(const WindowBox& box, std::ostream* os) {
  *os << "{" << box.left << ", " << box.top << ", " << box.width << " x "
      << box.height << "}";
}

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A 1920 x 1080 screen with a 40 px panel at its bottom.
const ScreenArea kScreen{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};

SettingsRecord Stored(const WindowBox& box) {
  SettingsRecord record;
  record.windowLeft = box.left;
  record.windowTop = box.top;
  record.windowWidth = box.width;
  record.windowHeight = box.height;
  return record;
}

WindowBox InRecord(const SettingsRecord& record) {
  return {record.windowLeft, record.windowTop, record.windowWidth,
          record.windowHeight};
}

TEST(PlaceWindow, StoredRecordsOnOneScreen) {
  // Gives {629, 379, 662, 322}. The vertical centre comes from the full 1080 rows, not the 1040
  // above the panel; the bottom edge at 701 clears the panel, so no clamping follows.
  const WindowBox centred{1920 / 2 - 331, 1080 / 2 - 161, 662, 322};
  // Clamped corners are the area's far edge less the window's size: for 600 x 300 at the largest
  // corner, 1920 - 600 = 1320 and 1040 - 300 = 740.
  const struct {
    const char* name;
    WindowBox stored;
    WindowBox expected;
  } cases[] = {
      {"fits as stored", {20, 30, 700, 400}, {20, 30, 700, 400}},
      {"raised to the minimum", {50, 60, 300, 100}, {50, 60, 570, 150}},
      {"no height is no placement", {50, 60, 800, 0}, centred},
      {"negative width is no placement", {50, 60, -5, 300}, centred},
      {"smallest sizes are no placement", {kMax, kMax, kMin, kMin}, centred},
      {"huge size lowered to the area",
       {0, 0, 100000, 100000},
       {0, 0, 1920, 1040}},
      {"overflowing corner and sizes",
       {kMin, kMin, kMax, kMax},
       {0, 0, 1920, 1040}},
      {"far right and below", {kMax, kMax, 600, 300}, {1320, 740, 600, 300}},
      {"far left and above", {kMin, kMin, 600, 300}, {0, 0, 600, 300}},
      {"partly off the left edge", {-100, 10, 600, 300}, {0, 10, 600, 300}},
      {"partly below the panel", {100, 900, 600, 300}, {100, 740, 600, 300}},
      {"largest corner with largest size",
       {kMax, kMax, kMax, kMax},
       {0, 0, 1920, 1040}},
  };
  for (const auto& c : cases) {
    SettingsRecord record = Stored(c.stored);
    EXPECT_EQ(PlaceWindow(kScreen, &record), c.expected) << c.name;
    // The placement used is what the record holds from then on.
    EXPECT_EQ(InRecord(record), c.expected) << c.name;
  }
}

TEST(PlaceWindow, EveryExtremeRecordLandsInsideTheArea) {
  // 569 is one below the minimum width and 1919 one below the first screen's width. Nine values in
  // four fields make 6561 records for each screen.
  const int32_t values[] = {kMin, kMin + 1, -1,       0,   1,
                            569,  1919,     kMax - 1, kMax};
  // Each area must measure at least 570 x 150, or the minimum and the area limits asserted below
  // could not both hold. The last one ends exactly at kMax.
  const ScreenArea screens[] = {
      kScreen,
      // A second screen right of the first, its panel at the top.
      {{1920, 0, 1280, 1024}, {1920, 32, 1280, 992}},
      // An area at the far end of the coordinate range.
      {{kMax - 2000, kMax - 1000, 2000, 1000},
       {kMax - 2000, kMax - 1000, 2000, 1000}},
  };
  for (const ScreenArea& screen : screens) {
    const WindowBox& a = screen.available;
    for (int32_t left : values) {
      for (int32_t top : values) {
        for (int32_t width : values) {
          for (int32_t height : values) {
            SettingsRecord record = Stored({left, top, width, height});
            const WindowBox box = PlaceWindow(screen, &record);
            // ASSERT leaves the test at the first bad box, so one mistake does not print thousands
            // of failures.
            ASSERT_GE(box.width, 570);
            ASSERT_GE(box.height, 150);
            ASSERT_LE(box.width, a.width);
            ASSERT_LE(box.height, a.height);
            ASSERT_GE(box.left, a.left);
            ASSERT_GE(box.top, a.top);
            // Summed in 64 bits so that a wrong box near kMax fails the comparison instead of
            // overflowing in the test itself.
            ASSERT_LE(int64_t{box.left} + box.width, int64_t{a.left} + a.width);
            ASSERT_LE(int64_t{box.top} + box.height, int64_t{a.top} + a.height);
          }
        }
      }
    }
  }
}

TEST(PlaceWindow, AreaSmallerThanTheMinimumKeepsTheMinimum) {
  const ScreenArea tiny{{0, 0, 500, 120}, {10, 20, 500, 100}};
  for (const WindowBox& stored :
       {WindowBox{300, 300, 800, 600}, WindowBox{0, 0, 0, 0},
        WindowBox{kMin, kMax, kMax, kMax}}) {
    SettingsRecord record = Stored(stored);
    // The minimum wins over the 500 x 100 area, and the corner then rests on the area's own
    // origin, {10, 20}, rather than the screen's.
    EXPECT_EQ(PlaceWindow(tiny, &record), (WindowBox{10, 20, 570, 150}));
  }
}

TEST(PlaceWindow, NoAvailableAreaClampsNothing) {
  const ScreenArea none{};
  SettingsRecord record = Stored({-50, 9000, 300, 100000});
  // Only the minimum still applies: width 300 rises to 570, while the height of 100000 and the
  // corner stay.
  EXPECT_EQ(PlaceWindow(none, &record), (WindowBox{-50, 9000, 570, 100000}));
  SettingsRecord first;
  // Centring on a screen of no size leaves just the negated window halves, 0 - 331 and 0 - 161.
  EXPECT_EQ(PlaceWindow(none, &first), (WindowBox{-331, -161, 662, 322}));
}

TEST(PlaceWindow, CentredOnTheWholeScreenTruncatingHalves) {
  // Odd sizes: every half truncates toward zero.
  const ScreenArea odd{{100, 50, 1367, 769}, {100, 50, 1367, 769}};
  SettingsRecord record;
  // 1367 / 2 gives 683 and 769 / 2 gives 384, so the corner is {452, 273}.
  EXPECT_EQ(PlaceWindow(odd, &record),
            (WindowBox{100 + 683 - 331, 50 + 384 - 161, 662, 322}));
}

// A first start opens with the template's client size as the dialog's font
// maps it; a stored size is kept whatever the metrics.
TEST(PlaceWindow, FirstStartTakesTheMappedTemplateSize) {
  const DialogBaseUnits small{6, 12};
  SettingsRecord first;
  // The odd height 297 halves to 148, which puts the top at 392.
  EXPECT_EQ(PlaceWindow(kScreen, &first, small),
            (WindowBox{960 - 331, 540 - 148, 662, 297}));
  SettingsRecord large;
  EXPECT_EQ(PlaceWindow(kScreen, &large, DialogBaseUnits{9, 17}),
            (WindowBox{960 - 496, 540 - 210, 992, 421}));
  SettingsRecord stored = Stored({20, 30, 700, 400});
  EXPECT_EQ(PlaceWindow(kScreen, &stored, small),
            (WindowBox{20, 30, 700, 400}));
}

TEST(ScreenForPlacement, TheScreenHoldingTheCentre) {
  const std::vector<ScreenArea> screens = {
      kScreen, {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}}};
  // The straddling window starts on the first screen, but its centre is at 1700 + 300 = 2000, past
  // the boundary at 1920.
  const struct {
    const char* name;
    WindowBox stored;
    size_t expected;
  } cases[] = {
      {"on the first", {100, 100, 600, 300}, 0},
      {"on the second", {2000, 100, 600, 300}, 1},
      {"straddling, centre on the second", {1700, 100, 600, 300}, 1},
      {"off every screen", {-5000, -5000, 600, 300}, 0},
      {"extreme corner and sizes", {kMax, kMax, kMax, kMax}, 0},
      {"no placement", {2000, 100, 0, 300}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScreenForPlacement(Stored(c.stored), screens), c.expected)
        << c.name;
  }
  // The 0 returned for an empty list is not a valid index into it.
  EXPECT_EQ(ScreenForPlacement(Stored({2000, 100, 600, 300}), {}), 0u);
}

TEST(RecordClosedWindow, NormalRectangleWithItsFrameAndTheMaximizedRule) {
  const FrameSize frame{4, 30, 4, 4};
  const struct {
    bool maximized, minimized;
    uint8_t stored;
  } states[] = {
      {false, false, 0},
      {true, false, 1},
      {false, true, 0},
      {true, true, 0},  // minimized from maximized
  };
  for (const auto& s : states) {
    SettingsRecord record;
    // A value that is neither 0 nor 1 shows that the field is written even when the result is 0.
    record.maximized = 9;
    RecordClosedWindow({70, 110, 692, 386}, frame, s.maximized, s.minimized,
                       &record);
    // The frame moves the corner out to 70 - 4 and 110 - 30, and widens the size to 692 + 4 + 4 by
    // 386 + 30 + 4.
    EXPECT_EQ(InRecord(record), (WindowBox{66, 80, 700, 420}));
    EXPECT_EQ(record.maximized, s.stored);
  }
  // Extreme geometry saturates instead of wrapping.
  SettingsRecord record;
  RecordClosedWindow({kMin, kMax, kMax, kMax}, frame, false, false, &record);
  // Only the top, kMax - 30, still fits; left would pass kMin, and both sizes would pass kMax.
  EXPECT_EQ(InRecord(record), (WindowBox{kMin, kMax - 30, kMax, kMax}));
}

}  // namespace
}  // namespace quilvarden
