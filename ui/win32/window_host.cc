/*
 * Owns the main window and runs the thread's message loop over it. OpenWindow has to succeed
 * before Later and ListenForSessionEnd, which silently drop what they are given while there is no
 * window.
 */
#include "ui/win32/window_host.h"

#include <utility>

namespace quilvarden {

Win32WindowHost::Win32WindowHost(HINSTANCE instance) : instance_(instance) {}

Win32WindowHost::~Win32WindowHost() = default;

bool Win32WindowHost::HandOff(const std::vector<std::string>& paths) {
  return SendPathsToRunningInstance(paths);
}

bool Win32WindowHost::OpenWindow(MainController& controller) {
  window_ = std::make_unique<MainWindow>(instance_, controller);
  if (window_->Create()) return true;
  // Leaves window_ null after a failed Create, so the null checks in the other methods hold.
  window_.reset();
  return false;
}

void Win32WindowHost::ListenForHandOffs(
    std::function<void(std::vector<std::string>)> take) {
  receiver_.Listen(instance_, [this, take = std::move(take)](
                                  std::vector<std::string> paths) {
    if (window_ == nullptr || window_->hwnd() == nullptr) return;
    SetForegroundWindow(window_->hwnd());
    take(std::move(paths));
  });
}

void Win32WindowHost::Later(std::function<void()> task) {
  if (window_ != nullptr) window_->Post(std::move(task));
}

void Win32WindowHost::ListenForSessionEnd(std::function<void()> ended) {
  if (window_ != nullptr) window_->SetSessionEnded(std::move(ended));
}

void Win32WindowHost::RunUntilClosed() {
  MSG message{};
  // The window is checked before each GetMessageW, which could otherwise block for good once a
  // dispatched message has destroyed it. The > 0 ends the loop on WM_QUIT (0) and on an error
  // (-1).
  while (window_ != nullptr && window_->hwnd() != nullptr &&
         GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window_->PreTranslate(&message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32WindowHost::CloseWindow() { window_.reset(); }

}  // namespace quilvarden
