// The console program on Windows: the command line, the Windows Env and
// console, and the core's console run.

#include <cstdlib>
#include <string>
#include <vector>

#include "core/cli/console_program.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win_console.h"
#include "platform/win32/win_env.h"
#include "ui/win32/command_line.h"
#include "ui/win32/win32_api.h"

int main() {
  using namespace quilvarden;
  std::vector<std::string> args;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; argv != nullptr && i < argc; ++i) {
    args.push_back(WideToUtf8(argv[i]));
  }
  if (argv != nullptr) LocalFree(argv);
  WinEnv env;
  WinConsole console;
  const std::wstring folder = CurrentFolder();
  const ConsoleEnd end = RunConsoleProgram(
      env, console, args,
      [&folder](const std::string& path) {
        std::wstring wide;
        if (!Utf8ToWide(path, &wide)) return path;
        return WideToUtf8(AbsoluteArgument(wide, folder));
      },
      QV_VERSION);
  // The worker still waits inside a call to the file system and cannot be
  // joined: the process ends here, as the window's second close ends it.
  if (end.abandoned) std::_Exit(end.status);
  return end.status;
}
