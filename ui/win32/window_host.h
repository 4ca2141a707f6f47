// What the window program needs of the Win32 front end: the hand-off to a
// running instance through its receiving window, the main window and the
// thread's message loop.

#ifndef QUILVARDEN_UI_WIN32_WINDOW_HOST_H_
#define QUILVARDEN_UI_WIN32_WINDOW_HOST_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/controller/window_program.h"
#include "ui/win32/instance_channel.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

// Every member is called on the thread that runs the window.
class Win32WindowHost final : public WindowHost {
 public:
  explicit Win32WindowHost(HINSTANCE instance);
  ~Win32WindowHost() override;
  Win32WindowHost(const Win32WindowHost&) = delete;
  Win32WindowHost& operator=(const Win32WindowHost&) = delete;

  bool HandOff(const std::vector<std::string>& paths) override;
  bool OpenWindow(MainController& controller) override;
  // A hand-off brings the window to the foreground before it is listed;
  // one that arrives once the window has gone is dropped.
  void ListenForHandOffs(
      std::function<void(std::vector<std::string>)> take) override;
  // The task is posted to the window and runs from the message loop.
  void Later(std::function<void()> task) override;
  // `ended` runs within the window's WM_ENDSESSION, once it has closed.
  void ListenForSessionEnd(std::function<void()> ended) override;
  // Returns once the window has been destroyed (or the thread was told to
  // quit).
  void RunUntilClosed() override;
  void CloseWindow() override;

  // The window while it is open; null before OpenWindow and after
  // CloseWindow.
  MainWindow* window() { return window_.get(); }

 private:
  HINSTANCE instance_;
  std::unique_ptr<MainWindow> window_;
  InstanceReceiver receiver_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_WINDOW_HOST_H_
