// The command line of the console program: what each option means, parsed
// as the GNU tools parse theirs (long options with "=" or a separate
// argument, unambiguous abbreviations of long options, bundled short
// options, "--" ending the options, options and paths in any order).

#ifndef QUILVARDEN_CORE_CLI_CLI_OPTIONS_H_
#define QUILVARDEN_CORE_CLI_CLI_OPTIONS_H_

#include <string>
#include <vector>

namespace quilvarden {

// What one command line asks for. Every default is the program's own: none
// comes from the window's stored settings.
struct CliOptions {
  int passes = 1;                  // -n, --passes: 1 to kPassesMax
  bool delete_files = false;       // -u, --delete
  bool message_on = true;          // --no-message turns it off
  std::string message;             // --message; the default message if unset
  bool message_given = false;      // --message was given (its last value)
  bool force = false;              // -f, --force: read-only files too
  bool recursive = false;          // -r, --recursive: folders are walked
  bool verify = false;             // --verify: read back after the last pass
  bool dry_run = false;            // --dry-run: list, touch nothing
  bool yes = false;                // -y, --yes: no question
  bool json = false;               // --json: one object per file on stdout
  std::string report_path;         // --report=FILE; empty: none
  bool verbose = false;            // -v, --verbose
  bool quiet = false;              // -q, --quiet
  std::vector<std::string> paths;  // in the order given, exact bytes
};

// Why a command line was refused. Nothing is touched for any of them.
enum class UsageError {
  kNone,
  kUnknownOption,     // `subject`: the option as written
  kAmbiguousOption,   // `subject`: the abbreviation
  kMissingArgument,   // `subject`: the option's name
  kUnwantedArgument,  // `subject`: the option's name ("--yes=1")
  kBadPasses,         // `subject`: the argument (0, not a number, too large)
  kMessageTooLong,    // `subject`: the message
  kNoPath,
};

enum class CliAction { kRun, kHelp, kVersion, kUsage };

struct ParsedCommandLine {
  CliAction action = CliAction::kUsage;
  UsageError error = UsageError::kNone;  // set for kUsage
  std::string subject;                   // what the error is about
  CliOptions options;
};

// Parses `args`, the arguments after the program's name. --help and
// --version win over every other option but a usage error met before them.
// "-" alone is a path. A later -q or -v replaces an earlier one, and so do a
// later --message and --no-message.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CLI_CLI_OPTIONS_H_
