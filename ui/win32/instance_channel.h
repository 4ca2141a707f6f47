// How a second start hands its files to the instance that already runs: a
// WM_COPYDATA message, holding the core's hand-off message, sent to a
// message-only window that the running instance keeps.

#ifndef QUILVARDEN_UI_WIN32_INSTANCE_CHANNEL_H_
#define QUILVARDEN_UI_WIN32_INSTANCE_CHANNEL_H_

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/win32/win32_api.h"

namespace quilvarden {

// The class of the receiving window, and the tag of its WM_COPYDATA.
extern const wchar_t kInstanceWindowClass[];
constexpr ULONG_PTR kHandOffCopyDataTag = 0x51564831;  // "QVH1"

// The running instance's end. Each complete message's paths reach
// `on_paths` on the window's thread, after the sender has had its answer,
// so a drop's walk and messages never keep the sender waiting.
class InstanceReceiver {
 public:
  using PathsHandler = std::function<void(std::vector<std::string> paths)>;

  InstanceReceiver() = default;
  ~InstanceReceiver();
  InstanceReceiver(const InstanceReceiver&) = delete;
  InstanceReceiver& operator=(const InstanceReceiver&) = delete;

  // Creates the receiving window. False when it cannot be made.
  bool Listen(HINSTANCE instance, PathsHandler on_paths);
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                     LPARAM lparam);

  HWND hwnd_ = nullptr;
  PathsHandler on_paths_;
  std::deque<std::vector<std::string>> received_;
};

// Hands `paths` to the receiving window of this user's session, waiting at
// most `timeout_ms` for its answer. True only when a running instance took
// a complete message; otherwise the caller opens a window of its own.
bool SendPathsToRunningInstance(const std::vector<std::string>& paths,
                                UINT timeout_ms = 5000);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_INSTANCE_CHANNEL_H_
