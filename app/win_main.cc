// The Win32 program: start-up, the main window's message loop, shutdown.

#include <cstdlib>
#include <string>
#include <vector>

#include "core/program/program.h"
#include "platform/win32/win_env.h"
#include "ui/win32/command_line.h"
#include "ui/win32/instance_channel.h"
#include "ui/win32/main_window.h"

namespace {

std::wstring CurrentFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return std::wstring();
  std::wstring folder(size, L'\0');
  const DWORD got = GetCurrentDirectoryW(size, folder.data());
  folder.resize(got < size ? got : 0);
  return folder;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace quilvarden;
  const std::vector<std::string> paths =
      PathArguments(GetCommandLineW(), CurrentFolder());
  WinEnv env;
  Program program(env);
  const StartDecision decision = program.Start(!paths.empty());
  if (decision == StartDecision::kEnd) return 0;
  if (decision == StartDecision::kHandOff &&
      SendPathsToRunningInstance(paths)) {
    return 0;
  }
  // A hand-off that could not be made lists the files here, in a window of
  // this start's own, as with the option off.
  program.Prepare();
  MainWindow window(instance, env, program.settings(), program.texts(),
                    program.files(), program.fill(), program.extra_options());
  if (!window.Create()) return 1;
  // Later starts hand their files to this window.
  InstanceReceiver receiver;
  receiver.Listen(instance, [&window](std::vector<std::string> handed) {
    if (window.hwnd() == nullptr) return;
    SetForegroundWindow(window.hwnd());
    window.AcceptPaths(handed, true);
  });
  if (!paths.empty()) window.AcceptPaths(paths);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.PreTranslate(&message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  program.Shutdown();
  if (window.WorkerAbandoned()) {
    // The worker still waits inside a file-system call and cannot be
    // joined; the state is stored, so the process ends here.
    std::_Exit(1);
  }
  return static_cast<int>(message.wParam);
}
