// The Win32 program: the command line's files, the Windows Env and the
// window program over the Win32 front end.

#include <optional>
#include <string>
#include <vector>

#include "core/controller/window_program.h"
#include "platform/win32/win_env.h"
#include "ui/win32/command_line.h"
#include "ui/win32/window_host.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace quilvarden;
  const std::vector<std::string> paths =
      PathArguments(GetCommandLineW(), CurrentFolder());
  WinEnv env;
  Win32WindowHost host(instance);
  WindowProgram program(env, host);
  if (const std::optional<int> code = program.Start(paths)) return *code;
  return program.Exec();
}
