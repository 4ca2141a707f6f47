/*
 * Works out where a window opens and what is remembered of it when it closes. ScreenForPlacement
 * picks a screen from the record, PlaceWindow fits the stored or default box to a screen and
 * writes the result back, and RecordClosedWindow saves the closing position. Sums are made in
 * int64_t and saturated to 32 bits on storing, so extreme values do not overflow.
 */
#include "core/window/placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quilvarden {

namespace {

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()));
}

// Keeps [start, start + length) inside [area_start, area_start +
// area_length) where it fits; a length larger than the area starts at the
// area's start.
int64_t ClampStart(int64_t start, int64_t length, int64_t area_start,
                   int64_t area_length) {
  // The greatest start that still fits: an area from 0 to 1920 and a length of 800 give 1120, so a
  // start of 1500 becomes 1120. The early return is needed because std::clamp is undefined when
  // its bounds are reversed.
  const int64_t last = area_start + area_length - length;
  if (last < area_start) return area_start;
  return std::clamp(start, area_start, last);
}

}  // namespace

bool HasStoredPlacement(const SettingsRecord& record) {
  return record.windowWidth > 0 && record.windowHeight > 0;
}

size_t ScreenForPlacement(const SettingsRecord& record,
                          const std::vector<ScreenArea>& screens) {
  if (!HasStoredPlacement(record)) return 0;
  // The centre of the box decides: left 1900 and width 400 give 2100, which is on a screen
  // starting at 1920.
  const int64_t x = int64_t{record.windowLeft} + record.windowWidth / 2;
  const int64_t y = int64_t{record.windowTop} + record.windowHeight / 2;
  for (size_t i = 0; i < screens.size(); ++i) {
    const WindowBox& g = screens[i].geometry;
    if (x >= g.left && x < int64_t{g.left} + g.width && y >= g.top &&
        y < int64_t{g.top} + g.height) {
      return i;
    }
  }
  // An empty list also ends here, so 0 does not prove that a screen exists.
  return 0;
}

WindowBox PlaceWindow(const ScreenArea& screen, SettingsRecord* record,
                      DialogBaseUnits base) {
  int64_t left, top, width, height;
  if (HasStoredPlacement(*record)) {
    width = std::max<int64_t>(record->windowWidth, kMinWindowWidth);
    height = std::max<int64_t>(record->windowHeight, kMinWindowHeight);
    left = record->windowLeft;
    top = record->windowTop;
  } else {
    width = ReferenceClientWidth(base);
    height = ReferenceClientHeight(base);
    const WindowBox& desktop = screen.geometry;
    left = int64_t{desktop.left} + desktop.width / 2 - width / 2;
    top = int64_t{desktop.top} + desktop.height / 2 - height / 2;
  }
  const WindowBox& area = screen.available;
  if (area.width > 0 && area.height > 0) {
    // The minimum size wins over the area, so the window can stay larger than a small screen;
    // ClampStart then puts it at the area's start. Sizes are settled first because ClampStart
    // needs the final ones.
    width = std::max<int64_t>(std::min<int64_t>(width, area.width),
                              kMinWindowWidth);
    height = std::max<int64_t>(std::min<int64_t>(height, area.height),
                               kMinWindowHeight);
    left = ClampStart(left, width, area.left, area.width);
    top = ClampStart(top, height, area.top, area.height);
  }
  const WindowBox box{Saturate(left), Saturate(top), Saturate(width),
                      Saturate(height)};
  record->windowLeft = box.left;
  record->windowTop = box.top;
  record->windowWidth = box.width;
  record->windowHeight = box.height;
  return box;
}

void RecordClosedWindow(const WindowBox& normal_inner, const FrameSize& frame,
                        bool maximized, bool minimized,
                        SettingsRecord* record) {
  record->windowLeft = Saturate(int64_t{normal_inner.left} - frame.left);
  record->windowTop = Saturate(int64_t{normal_inner.top} - frame.top);
  record->windowWidth =
      Saturate(int64_t{normal_inner.width} + frame.left + frame.right);
  record->windowHeight =
      Saturate(int64_t{normal_inner.height} + frame.top + frame.bottom);
  // A window that is both maximized and minimized is stored as not maximized.
  record->maximized = maximized && !minimized ? 1 : 0;
}

}  // namespace quilvarden
