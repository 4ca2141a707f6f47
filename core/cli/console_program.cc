/*
 * Turns the arguments into an exit status. The language is chosen first, because even a refused
 * command line is answered in it. Bad usage, help and version write their text and return early,
 * before any path is made absolute or any sink or run exists. Otherwise the run gets the paths
 * both as typed, within the options, and in absolute form for walking.
 */
#include "core/cli/console_program.h"

#include <utility>

#include "core/cli/cli_options.h"
#include "core/cli/cli_run.h"
#include "core/cli/cli_status.h"
#include "core/cli/cli_texts.h"
#include "core/cli/run_sinks.h"

namespace quilvarden {

ConsoleEnd RunConsoleProgram(
    Env& env, Console& console, const std::vector<std::string>& args,
    const std::function<std::string(const std::string&)>& absolute,
    const std::string& version) {
  const Language language = CliLanguage(env.UserDefaultLangId());
  const ParsedCommandLine parsed = ParseCommandLine(args);
  ConsoleEnd end;
  switch (parsed.action) {
    case CliAction::kUsage:
      console.Err(UsageErrorText(language, parsed));
      end.status = kCliBadUsage;
      return end;
    case CliAction::kHelp:
      console.Out(HelpText(language));
      end.status = kCliAllDestroyed;
      return end;
    case CliAction::kVersion:
      console.Out(CliLine(language, CliText::kVersion,
                          {std::string(kCliProgramName), version}) +
                  "\n");
      end.status = kCliAllDestroyed;
      return end;
    case CliAction::kRun:
      break;
  }
  std::vector<std::string> walk_paths;
  for (const std::string& path : parsed.options.paths) {
    walk_paths.push_back(absolute(path));
  }
  // Declared before the run that uses it, so it is destroyed after it.
  RunSinks sinks(env, console, parsed.options, language);
  CliRun run(env, console, parsed.options, language, std::move(walk_paths),
             sinks.sinks());
  end.status = run.Run();
  end.abandoned = run.abandoned();
  return end;
}

}  // namespace quilvarden
