// The console program from its arguments to its exit status, once for both
// systems: each system's main makes its Env and console, hands the
// arguments over as UTF-8 and says how a path given is made absolute.

#ifndef QUILVARDEN_CORE_CLI_CONSOLE_PROGRAM_H_
#define QUILVARDEN_CORE_CLI_CONSOLE_PROGRAM_H_

#include <functional>
#include <string>
#include <vector>

#include "core/cli/console.h"
#include "core/env.h"

namespace quilvarden {

struct ConsoleEnd {
  int status = 0;  // the exit status
  // The worker still waits inside a call to the file system and cannot be
  // joined: the process is to end at once, as the window's second close
  // ends it.
  bool abandoned = false;
};

// Parses `args` (the arguments after the program's name), answers --help,
// --version and bad usage, or runs the paths given, each made absolute by
// `absolute` before it is walked. `version` is the program's version.
ConsoleEnd RunConsoleProgram(
    Env& env, Console& console, const std::vector<std::string>& args,
    const std::function<std::string(const std::string&)>& absolute,
    const std::string& version);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CLI_CONSOLE_PROGRAM_H_
