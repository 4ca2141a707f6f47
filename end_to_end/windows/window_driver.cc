// Drives the running program's window from another process in the same Wine
// session, for the end-to-end test: what a user's clicks and key presses
// would do, through window messages, and what the window shows.
//   window_driver COMMAND [ARGS]
// Commands (each waits at most 20 s for what it needs and exits 1 on a
// timeout, 0 otherwise):
//   wait-window            the main window is shown
//   wait-rows N            the list holds at least N rows
//   click ID               posts a click on the main window's button ID
//   command ID             posts the menu command ID
//   answer CAPTION BUTTON  clicks BUTTON (6 Yes, 7 No, 1 OK) in the message
//                          box or dialog titled CAPTION
//   close-dialog CAPTION   closes the dialog titled CAPTION
//   wait-idle              no run is in progress ("STOP" hidden)
//   wait-gone              the main window no longer exists
//   rows                   prints the number of rows
//   rect ID                prints the screen rectangle (left top right
//                          bottom) of control ID, of the client area for
//                          0 and of the whole window for -1
//   placement              prints "maximized M normal L T R B": whether
//                          the window is maximised (1) or not (0) and its
//                          normal rectangle as the system keeps it, in
//                          screen coordinates
//   check-layout           prints the dpi, the client area and every
//                          control's rectangle in it; exits 1 when two
//                          controls overlap or the status bar does not
//                          span the bottom edge

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ui/win32/win32_api.h"

namespace {

// A shown top-level window titled `title`: the main window (the one with
// the file list) or, when `main` is false, any other.
struct Search {
  std::wstring title;
  bool main = false;
  HWND found = nullptr;
};

BOOL CALLBACK Match(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<Search*>(data);
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  if (IsWindowVisible(window) && s->title == title &&
      (GetDlgItem(window, 1121) != nullptr) == s->main) {
    s->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND Find(const std::wstring& title, bool main) {
  Search search{title, main, nullptr};
  EnumWindows(&Match, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND MainWindow() { return Find(L"Quilvarden", true); }

bool WaitFor(const std::function<bool()>& done) {
  const DWORD begin = GetTickCount();
  while (!done()) {
    if (GetTickCount() - begin > 20000) return false;
    Sleep(50);
  }
  return true;
}

int Rows(HWND window) {
  return static_cast<int>(
      SendMessageW(GetDlgItem(window, 1121), LVM_GETITEMCOUNT, 0, 0));
}

int Fail(const char* what) {
  std::fprintf(stderr, "window_driver: %s\n", what);
  return 1;
}

// The main window's controls, by identifier.
constexpr int kControls[] = {1117, 1118, 1119, 1120, 1121, 1122, 1123, 1124,
                             1126, 1127, 1128, 1129, 1130, 1131, 1132, 1133};
constexpr int kStatusBar = 1119;

RECT ClientRectOf(HWND window, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}

int CheckLayout(HWND window) {
  const HDC screen = GetDC(nullptr);
  std::printf("dpi %d\n", GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  RECT client{};
  GetClientRect(window, &client);
  std::printf("client %ld x %ld\n", client.right, client.bottom);
  std::vector<RECT> rects;
  for (int id : kControls) {
    const HWND control = GetDlgItem(window, id);
    if (control == nullptr) return Fail("a control is missing");
    rects.push_back(ClientRectOf(window, control));
    const RECT& r = rects.back();
    std::printf("%d %ld %ld %ld %ld\n", id, r.left, r.top, r.right, r.bottom);
  }
  int faults = 0;
  const size_t count = rects.size();
  for (size_t i = 0; i < count; ++i) {
    for (size_t j = i + 1; j < count; ++j) {
      if (Overlap(rects[i], rects[j])) {
        std::printf("FAULT: %d overlaps %d\n", kControls[i], kControls[j]);
        ++faults;
      }
    }
  }
  const RECT bar = ClientRectOf(window, GetDlgItem(window, kStatusBar));
  if (bar.left != 0 || bar.right != client.right ||
      bar.bottom != client.bottom) {
    std::printf("FAULT: the status bar is not at the bottom edge\n");
    ++faults;
  }
  return faults == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Fail("no command");
  const std::wstring command = argv[1];
  const auto arg = [&](int i) { return i < argc ? argv[i] : L""; };
  if (command == L"wait-window") {
    return WaitFor([] { return MainWindow() != nullptr; })
               ? 0
               : Fail("no main window");
  }
  if (command == L"wait-gone") {
    return WaitFor([] { return MainWindow() == nullptr; })
               ? 0
               : Fail("the main window stays");
  }
  const HWND window = MainWindow();
  if (window == nullptr) return Fail("no main window");
  if (command == L"rows") {
    std::printf("%d\n", Rows(window));
    return 0;
  }
  if (command == L"wait-rows") {
    const int wanted = _wtoi(arg(2));
    return WaitFor([&] { return Rows(window) >= wanted; })
               ? 0
               : Fail("too few rows");
  }
  if (command == L"rect") {
    const int id = _wtoi(arg(2));
    RECT r{};
    if (id == -1) {
      GetWindowRect(window, &r);
    } else if (id == 0) {
      GetClientRect(window, &r);
      MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    } else {
      GetWindowRect(GetDlgItem(window, id), &r);
    }
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
  }
  if (command == L"check-layout") return CheckLayout(window);
  if (command == L"placement") {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!GetWindowPlacement(window, &placement)) return Fail("no placement");
    // The normal rectangle is kept in work-area coordinates.
    RECT r = placement.rcNormalPosition;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
                        &info)) {
      OffsetRect(&r, info.rcWork.left - info.rcMonitor.left,
                 info.rcWork.top - info.rcMonitor.top);
    }
    std::printf("maximized %d normal %ld %ld %ld %ld\n",
                IsZoomed(window) ? 1 : 0, r.left, r.top, r.right, r.bottom);
    return 0;
  }
  if (command == L"click") {
    PostMessageW(GetDlgItem(window, _wtoi(arg(2))), BM_CLICK, 0, 0);
    return 0;
  }
  if (command == L"command") {
    PostMessageW(window, WM_COMMAND, _wtoi(arg(2)), 0);
    return 0;
  }
  if (command == L"answer" || command == L"close-dialog") {
    const std::wstring caption = arg(2);
    HWND box = nullptr;
    if (!WaitFor([&] { return (box = Find(caption, false)) != nullptr; })) {
      return Fail("no such box");
    }
    if (command == L"close-dialog") {
      PostMessageW(box, WM_CLOSE, 0, 0);
    } else {
      PostMessageW(GetDlgItem(box, _wtoi(arg(3))), BM_CLICK, 0, 0);
    }
    return 0;
  }
  if (command == L"wait-idle") {
    return WaitFor([&] {
      return !IsWindowVisible(GetDlgItem(window, 1123)) &&
             IsWindowEnabled(GetDlgItem(window, 1118));
    })
               ? 0
               : Fail("the run goes on");
  }
  return Fail("unknown command");
}
