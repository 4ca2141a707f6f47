// The console program on Linux: the command line, the POSIX Env and
// console, and the core's console run.

#include <cstdlib>
#include <string>
#include <vector>

#include "core/cli/console_program.h"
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
  const ConsoleEnd end = RunConsoleProgram(
      env, console, args,
      [](const std::string& path) { return AbsoluteArgument(path); },
      QV_VERSION);
  // The worker still waits inside a call to the file system and cannot be
  // joined: the process ends here, as the window's second close ends it.
  if (end.abandoned) std::_Exit(end.status);
  return end.status;
}
