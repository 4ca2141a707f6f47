// Where the main window opens, and what closing it records: the window
// placement rules of the settings record.

#ifndef QUILVARDEN_CORE_WINDOW_PLACEMENT_H_
#define QUILVARDEN_CORE_WINDOW_PLACEMENT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/settings/settings_record.h"
#include "core/window/layout.h"

namespace quilvarden {

// A rectangle by its top-left corner and its size, in pixels of the virtual
// desktop.
struct WindowBox {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

inline bool operator==(const WindowBox& a, const WindowBox& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width &&
         a.height == b.height;
}
inline bool operator!=(const WindowBox& a, const WindowBox& b) {
  return !(a == b);
}

// One screen: its whole area (where a window is centred) and the area within
// it that windows may use (without panels and docks).
struct ScreenArea {
  WindowBox geometry;
  WindowBox available;
};

// Whether the record holds a placement: both stored sizes above 0.
bool HasStoredPlacement(const SettingsRecord& record);

// The screen the window opens on: the first of `screens` whose whole area
// holds the centre of the stored placement, or the first one (the primary
// screen) when none does or nothing is stored. 0 when `screens` is empty.
size_t ScreenForPlacement(const SettingsRecord& record,
                          const std::vector<ScreenArea>& screens);

// The outer rectangle the main window opens with on `screen`, which is also
// written back into the record's four placement fields:
// - a stored placement keeps its corner and size, each size raised to the
//   570 x 150 minimum;
// - otherwise the template's client size for the dialog's `base` units
//   (662 x 322 at standard metrics), centred on the screen's whole area:
//   half its width minus half the window's, each half truncated toward
//   zero, likewise for the height.
// Then the rectangle is kept inside the screen's available area: a size
// larger than the area is lowered to it, though never below the minimum,
// and the corner is moved so that the whole window lies inside the area (at
// the area's left or top edge when the window is larger than the area). An
// available area of no width or height clamps nothing. Every stored value,
// INT32_MIN and INT32_MAX included, is computed without overflow.
WindowBox PlaceWindow(const ScreenArea& screen, SettingsRecord* record,
                      DialogBaseUnits base = {});

// The frame a window manager draws around the client area, in pixels.
struct FrameSize {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// What closing the window records: its normal (restored) rectangle, given
// as the inner rectangle `normal_inner` and the `frame` around it, becomes
// the outer placement (saturated to the 32-bit range); `maximized` becomes 1
// only for a window that is maximized and not minimized, else 0 (a
// minimized window stores its normal rectangle and 0).
void RecordClosedWindow(const WindowBox& normal_inner, const FrameSize& frame,
                        bool maximized, bool minimized, SettingsRecord* record);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_PLACEMENT_H_
