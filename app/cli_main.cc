// The console program on Linux: the command line, the POSIX Env and
// console, and the core's console run.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/cli/cli_options.h"
#include "core/cli/cli_run.h"
#include "core/cli/cli_status.h"
#include "core/cli/cli_texts.h"
#include "core/cli/run_sinks.h"
#include "platform/posix/descriptor_budget.h"
#include "platform/posix/instance_socket_path.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_env.h"

int main(int argc, char** argv) {
  using namespace quilvarden;
  RaiseDescriptorLimit();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  PosixEnv env(PosixEnvOptions::FromProcessEnvironment());
  PosixConsole console;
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
  std::vector<std::string> walk_paths;
  for (const std::string& path : parsed.options.paths) {
    walk_paths.push_back(AbsoluteArgument(path));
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
