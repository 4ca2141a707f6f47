// The console program's terminal and stop signals on POSIX systems.

#ifndef QUILVARDEN_PLATFORM_POSIX_POSIX_CONSOLE_H_
#define QUILVARDEN_PLATFORM_POSIX_POSIX_CONSOLE_H_

#include <signal.h>

#include <array>

#include "core/cli/console.h"

namespace quilvarden {

// The signals that ask the console program to stop: Ctrl+C (SIGINT),
// `kill` (SIGTERM) and a terminal that went away (SIGHUP).
inline constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// Descriptors 0, 1 and 2 as the Console. While it exists, each stop signal
// is counted instead of ending the process (a signal the program was started
// to ignore stays ignored), and SIGPIPE is ignored, so that a reader that
// went away makes writes fail instead of ending the run. Only one may exist
// at a time: the handlers are the process's.
class PosixConsole final : public Console {
 public:
  PosixConsole();
  // The signals get back the actions they had before.
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  bool ErrorIsTerminal() override;
  bool CanAsk() override;
  size_t Columns() override;
  void Out(std::string_view text) override;
  void Err(std::string_view text) override;
  std::optional<std::string> ReadAnswer() override;
  int StopSignals() override;

 private:
  std::array<struct sigaction, kStopSignals.size()> previous_{};
  struct sigaction previous_pipe_ {};
};

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_POSIX_CONSOLE_H_
