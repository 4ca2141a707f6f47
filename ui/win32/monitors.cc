/*
 * Collects the screens through a system callback that fills a vector owned by the caller, and
 * reads a window's restored rectangle and show state. Rectangles turn from edges into origin and
 * size on the way out.
 */
#include "ui/win32/monitors.h"

namespace quilvarden {

namespace {

BOOL CALLBACK AddScreen(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* list = reinterpret_cast<std::vector<ScreenArea>*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // A monitor that gives no information is left out; returning TRUE keeps the enumeration going.
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& m = info.rcMonitor;
  const RECT& w = info.rcWork;
  const ScreenArea area{{m.left, m.top, m.right - m.left, m.bottom - m.top},
                        {w.left, w.top, w.right - w.left, w.bottom - w.top}};
  if (info.dwFlags & MONITORINFOF_PRIMARY) {
    list->insert(list->begin(), area);
  } else {
    list->push_back(area);
  }
  return TRUE;
}

}  // namespace

std::vector<ScreenArea> Screens() {
  std::vector<ScreenArea> screens;
  EnumDisplayMonitors(nullptr, nullptr, &AddScreen,
                      reinterpret_cast<LPARAM>(&screens));
  return screens;
}

void ReadPlacement(HWND window, ClosingState* state) {
  RECT normal{};
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  if (GetWindowPlacement(window, &placement)) {
    // The normal rectangle is in work-area coordinates of the window's
    // monitor; the record keeps screen coordinates, as it is placed with.
    normal = placement.rcNormalPosition;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
                        &info)) {
      // With a 40 pixel taskbar along the top, the work area starts at 40 and the monitor at 0, so
      // a stored top of 100 becomes 140 on the screen.
      OffsetRect(&normal, info.rcWork.left - info.rcMonitor.left,
                 info.rcWork.top - info.rcMonitor.top);
    }
    state->maximized = placement.showCmd == SW_SHOWMAXIMIZED;
    state->minimized = placement.showCmd == SW_SHOWMINIMIZED;
  } else {
    // On this path the maximized and minimized flags keep the values the caller gave them.
    GetWindowRect(window, &normal);
  }
  state->normal_inner = {normal.left, normal.top, normal.right - normal.left,
                         normal.bottom - normal.top};
  state->frame = FrameSize{};
}

}  // namespace quilvarden
