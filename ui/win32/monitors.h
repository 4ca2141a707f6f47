// The monitors of the session and where a window is on them.

#ifndef QUILVARDEN_UI_WIN32_MONITORS_H_
#define QUILVARDEN_UI_WIN32_MONITORS_H_

#include <vector>

#include "core/controller/main_view.h"
#include "core/window/placement.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

// The monitors, the primary one first, with their whole and work areas.
std::vector<ScreenArea> Screens();

// Puts into `state` where `window` is when restored, in screen coordinates,
// and whether it is maximized or minimized. The rectangle is the outer one:
// the frame stays zero.
void ReadPlacement(HWND window, ClosingState* state);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_MONITORS_H_
