// The console program's own texts, in both languages (UTF-8). Texts with
// "%1", "%2", ... take arguments through Fill.

#ifndef QUILVARDEN_CORE_CLI_CLI_TEXTS_H_
#define QUILVARDEN_CORE_CLI_CLI_TEXTS_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/cli/cli_options.h"
#include "core/path_style.h"
#include "core/texts/language.h"

namespace quilvarden {

// The name the console program goes by in its messages and its help.
inline constexpr std::string_view kCliProgramName = "quilvarden-kill";

enum class CliText : int {
  kUsageLine,         // %1 program
  kTryHelp,           // %1 program
  kUnknownOption,     // %1 option
  kAmbiguousOption,   // %1 option
  kMissingArgument,   // %1 option
  kUnwantedArgument,  // %1 option
  kBadPasses,         // %1 argument
  kMessageTooLong,    // %1 limit in bytes
  kNoPath,
  kHelpBody,          // %1 largest pass count
  kVersion,           // %1 version
  kIsFolder,          // a folder given without -r
  kSymlink,           // a symbolic link given
  kSpecial,           // a FIFO, socket or device given
  kMissing,           // not found
  kUnreadable,        // a folder that could not be read
  kTableFull,         // more files than the list holds
  kInsideLinks,       // %1 count, inside a given folder
  kInsideSpecial,     // %1 count
  kInsideUnreadable,  // %1 count
  kInsideMounts,      // %1 count
  kNotStarted,        // a file the run never reached
  kAbandoned,         // the file in flight when the program ended at once
  kDestroyed,         // overwritten, renamed and deleted
  kOverwritten,       // overwritten and renamed to %1
  kAnswerPrompt,      // after the start question
  kNotConfirmed,      // the question answered other than yes
  kNothingToDo,       // nothing was listed
  kDryRunHeader,      // %1 files, %2 bytes
  kDryRunSize,        // %1 bytes
  kDryRunSkipped,     // a read-only file, without -f (also its end)
  kDryRunLinks,       // %1 names the file has
  kStopping,          // the first stop signal heard
  kEndingNow,         // the second
  kSummary,           // %1 destroyed, %2 listed
  kReportFailed,      // %1 report path
  kCount,
};

// The text `id` in `language`.
std::string_view CliTextOf(Language language, CliText id);

// `text` with "%1" ... "%9" replaced by `args` (a missing argument leaves
// its mark as it is).
std::string Fill(std::string_view text, const std::vector<std::string>& args);

// The text of CliTextOf(language, id) filled with `args`.
std::string CliLine(Language language, CliText id,
                    const std::vector<std::string>& args = {});

// The lines a refused command line writes to standard error: the error,
// then the usage line and where to find more.
std::string UsageErrorText(Language language, const ParsedCommandLine& parsed);

// --help: the usage line and every option.
std::string HelpText(Language language);

// `path` (any bytes) as a line on the terminal shows it: each component as
// ShownName shows names, so that no byte of it can move the cursor or hide
// text, joined by the separators it was written with.
std::string ShownPath(std::string_view path, PathStyle style);

// The console program's language: Russian for a user locale of Russian (any
// territory), else English.
Language CliLanguage(unsigned user_lang_id);

// Whether `answer`, a line typed at the start question, means yes ("y",
// "yes", "д", "да", any case of ASCII letters, blanks around ignored).
bool IsYesAnswer(std::string_view answer);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CLI_CLI_TEXTS_H_
