// What the console program needs of its terminal and its process: the two
// output streams, whether they are terminals, a typed answer, and the stop
// signals heard (Ctrl+C, and what the system sends to end a program). Each
// system's platform layer implements it.

#ifndef QUILVARDEN_CORE_CLI_CONSOLE_H_
#define QUILVARDEN_CORE_CLI_CONSOLE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quilvarden {

class Console {
 public:
  virtual ~Console() = default;

  // Standard error is a terminal: progress may be drawn there.
  virtual bool ErrorIsTerminal() = 0;
  // Standard input and standard error are both terminals: a question may
  // be asked and answered.
  virtual bool CanAsk() = 0;
  // The terminal's width in columns; 80 when it cannot be told.
  virtual size_t Columns() = 0;

  // Writes all of `text` (UTF-8) to standard output or standard error.
  virtual void Out(std::string_view text) = 0;
  virtual void Err(std::string_view text) = 0;

  // Waits for one line typed on standard input and gives it without its
  // line end. Nothing when input ended, failed, or a stop signal came
  // meanwhile.
  virtual std::optional<std::string> ReadAnswer() = 0;

  // How many stop signals were heard since the program began. May be
  // called at any time; grows from any thread.
  virtual int StopSignals() = 0;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CLI_CONSOLE_H_
