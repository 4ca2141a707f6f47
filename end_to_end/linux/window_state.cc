// Asks the window manager to act on a window as its title bar's buttons do,
// by the EWMH client messages sent to the root window: _NET_WM_STATE with
// both maximised states to maximise or restore it, _NET_CLOSE_WINDOW to
// close it (the window manager then asks the program to close it, as its
// close button does).
//
// Usage: e2e_window_state WINDOW maximize|restore|close
// WINDOW is a decimal or 0x-prefixed window id. Exits 0 once the message is
// sent (the window manager acts on it later), 1 when the display cannot be
// opened, 2 on bad usage.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// _NET_WM_STATE's actions.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
// The message comes from an application, not a pager.
constexpr long kSourceApplication = 1;

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s WINDOW maximize|restore|close\n", program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage(argv[0]);
  char* end = nullptr;
  const unsigned long window = std::strtoul(argv[1], &end, 0);
  const std::string action = argv[2];
  if (end == argv[1] || *end != '\0' || window == 0 ||
      (action != "maximize" && action != "restore" && action != "close")) {
    return Usage(argv[0]);
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.format = 32;
  if (action == "close") {
    event.xclient.message_type =
        XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = kSourceApplication;
  } else {
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.data.l[0] = action == "maximize" ? kStateAdd : kStateRemove;
    event.xclient.data.l[1] = static_cast<long>(
        XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = static_cast<long>(
        XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = kSourceApplication;
  }
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
