/*
 * Passes file paths from a second process to the first through a message-only window.
 * SendPathsToRunningInstance finds that window by its class and blocks on WM_COPYDATA; WindowProc
 * checks the tag and size, decodes, queues the paths and answers. A message the window then posts
 * to itself drains the queue into the handler given to Listen.
 */
#include "ui/win32/instance_channel.h"

#include <string_view>
#include <utility>

#include "core/program/hand_off_message.h"

namespace quilvarden {

const wchar_t kInstanceWindowClass[] = L"Quilvarden_instance";

namespace {

// Posted to the receiving window: hand over what was received.
constexpr UINT kMessageDeliver = WM_APP + 2;

}  // namespace

InstanceReceiver::~InstanceReceiver() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

// A second call while the window stands returns true and keeps the first handler.
bool InstanceReceiver::Listen(HINSTANCE instance, PathsHandler on_paths) {
  if (hwnd_ != nullptr) return true;
  WNDCLASSW window_class{};
  if (!GetClassInfoW(instance, kInstanceWindowClass, &window_class)) {
    window_class.lpfnWndProc = &InstanceReceiver::WindowProc;
    window_class.hInstance = instance;
    window_class.lpszClassName = kInstanceWindowClass;
    if (RegisterClassW(&window_class) == 0) return false;
  }
  on_paths_ = std::move(on_paths);
  // WindowProc stores the handle in hwnd_ during WM_NCCREATE, so the result is only compared with
  // null.
  return CreateWindowExW(0, kInstanceWindowClass, L"", 0, 0, 0, 0, 0,
                         HWND_MESSAGE, nullptr, instance, this) != nullptr;
}

LRESULT CALLBACK InstanceReceiver::WindowProc(HWND hwnd, UINT message,
                                              WPARAM wparam, LPARAM lparam) {
  InstanceReceiver* self = nullptr;
  if (message == WM_NCCREATE) {
    self = static_cast<InstanceReceiver*>(
        reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  } else {
    self = reinterpret_cast<InstanceReceiver*>(
        GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      // A null pointer passes only with a length of 0, which makes an empty view for the decoder
      // to judge.
      if (data == nullptr || data->dwData != kHandOffCopyDataTag ||
          data->cbData > kHandOffMaxMessageBytes ||
          (data->cbData > 0 && data->lpData == nullptr)) {
        return FALSE;
      }
      std::vector<std::string> paths;
      const std::string_view bytes(static_cast<const char*>(data->lpData),
                                   data->cbData);
      if (DecodePathsMessage(bytes, &paths) != DecodeResult::kComplete) {
        return FALSE;
      }
      self->received_.push_back(std::move(paths));
      PostMessageW(hwnd, kMessageDeliver, 0, 0);
      return TRUE;
    }
    case kMessageDeliver:
      // Each entry leaves the queue before the handler runs, because a handler that pumps messages
      // can let WindowProc add to or drain the queue meanwhile. Two messages queued before the
      // first delivery are both handed over by it, and the second delivery finds nothing.
      while (!self->received_.empty()) {
        std::vector<std::string> paths = std::move(self->received_.front());
        self->received_.pop_front();
        if (self->on_paths_) self->on_paths_(std::move(paths));
      }
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
      return DefWindowProcW(hwnd, message, wparam, lparam);
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

bool SendPathsToRunningInstance(const std::vector<std::string>& paths,
                                UINT timeout_ms) {
  // Message-only windows are found only by searching under HWND_MESSAGE.
  const HWND receiver =
      FindWindowExW(HWND_MESSAGE, nullptr, kInstanceWindowClass, nullptr);
  if (receiver == nullptr) return false;
  const std::string message = EncodePathsMessage(paths);
  if (message.size() > kHandOffMaxMessageBytes) return false;
  COPYDATASTRUCT data{};
  data.dwData = kHandOffCopyDataTag;
  data.cbData = static_cast<DWORD>(message.size());
  data.lpData = const_cast<char*>(message.data());
  DWORD_PTR answer = FALSE;
  // A hung receiver ends the wait early. A nonzero return says only that the message was handled;
  // WindowProc's verdict is in `answer`.
  const LRESULT sent = SendMessageTimeoutW(
      receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
      SMTO_ABORTIFHUNG | SMTO_BLOCK, timeout_ms, &answer);
  return sent != 0 && answer == TRUE;
}

}  // namespace quilvarden
