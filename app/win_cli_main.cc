// The console program on Windows: the command line, the Windows Env and
// console, and the core's console run.

#include <cstdlib>
#include <string>
#include <vector>

#include "core/cli/cli_options.h"
#include "core/cli/cli_run.h"
#include "core/cli/cli_status.h"
#include "core/cli/cli_texts.h"
#include "core/cli/run_sinks.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win_console.h"
#include "platform/win32/win_env.h"
#include "ui/win32/command_line.h"
#include "ui/win32/win32_api.h"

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
  const Language language = CliLanguage(env.UserDefaultLangId());
  const ParsedCommandLine parsed = ParseCommandLine(args);
  switch (parsed.action) {
    case CliAction::kUsage:
      console.Err(UsageErrorText(language, parsed));
      return kCliBadUsage;
    case CliAction::kHelp:
      console.Out(HelpText(language));
      return kCliAllDestroyed;
    case CliAction::kVersion:
      console.Out(CliLine(language, CliText::kVersion,
                          {std::string(kCliProgramName), QV_VERSION}) +
                  "\n");
      return kCliAllDestroyed;
    case CliAction::kRun:
      break;
  }
  const std::wstring folder = CurrentFolder();
  std::vector<std::string> walk_paths;
  for (const std::string& path : parsed.options.paths) {
    std::wstring wide;
    if (!Utf8ToWide(path, &wide)) {
      walk_paths.push_back(path);
      continue;
    }
    walk_paths.push_back(WideToUtf8(AbsoluteArgument(wide, folder)));
  }
  RunSinks sinks(env, console, parsed.options, language);
  CliRun run(env, console, parsed.options, language, std::move(walk_paths),
             sinks.sinks());
  const int status = run.Run();
  // The worker still waits inside a call to the file system and cannot be
  // joined: the process ends here, as the window's second close ends it.
  if (run.abandoned()) std::_Exit(status);
  return status;
}
