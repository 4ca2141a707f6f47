// The console program's console and stop events on Windows.

#ifndef QUILVARDEN_PLATFORM_WIN32_WIN_CONSOLE_H_
#define QUILVARDEN_PLATFORM_WIN32_WIN_CONSOLE_H_

#include "core/cli/console.h"

namespace quilvarden {

// The standard handles as the Console. While it exists, Ctrl+C, Ctrl+Break
// and the console window's close are counted as stop signals
// (SetConsoleCtrlHandler) instead of ending the process. Text goes to a
// console as UTF-16 (WriteConsoleW), and to a file or pipe as the UTF-8
// bytes it is. Only one may exist at a time: the handler is the process's.
class WinConsole final : public Console {
 public:
  WinConsole();
  ~WinConsole() override;
  WinConsole(const WinConsole&) = delete;
  WinConsole& operator=(const WinConsole&) = delete;

  bool ErrorIsTerminal() override;
  bool CanAsk() override;
  size_t Columns() override;
  void Out(std::string_view text) override;
  void Err(std::string_view text) override;
  std::optional<std::string> ReadAnswer() override;
  int StopSignals() override;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_WIN32_WIN_CONSOLE_H_
