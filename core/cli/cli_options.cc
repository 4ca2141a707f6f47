// Parsing of the console program's command line.

#include "core/cli/cli_options.h"

#include <cstddef>
#include <string_view>

#include "core/settings/settings_record.h"
#include "core/window/option_rules.h"

namespace quilvarden {
namespace {

// Turns the argument vector into a ParsedCommandLine in one pass from left to right. Parse sorts
// each argument into path, long option or short bundle; Long and Short look the name up in their
// tables, fetch an argument if the option takes one, and hand both to Apply, which writes the
// result. They share index_, so an argument taken from the next word is skipped by the main loop.
// The first Fail ends the pass, and the options gathered so far are then dropped.
enum class Opt {
  kPasses,
  kDelete,
  kMessage,
  kNoMessage,
  kForce,
  kRecursive,
  kVerify,
  kDryRun,
  kYes,
  kReport,
  kJson,
  kVerbose,
  kQuiet,
  kHelp,
  kVersion,
};

struct LongOption {
  std::string_view name;
  bool takes_argument;
  Opt opt;
};

// Names stand without their "--". No name here is the beginning of another, and the order of
// entries does not affect which abbreviations are accepted.
constexpr LongOption kLongOptions[] = {
    {"passes", true, Opt::kPasses},    {"delete", false, Opt::kDelete},
    {"message", true, Opt::kMessage},  {"no-message", false, Opt::kNoMessage},
    {"force", false, Opt::kForce},     {"recursive", false, Opt::kRecursive},
    {"verify", false, Opt::kVerify},   {"dry-run", false, Opt::kDryRun},
    {"yes", false, Opt::kYes},         {"report", true, Opt::kReport},
    {"json", false, Opt::kJson},       {"verbose", false, Opt::kVerbose},
    {"quiet", false, Opt::kQuiet},     {"help", false, Opt::kHelp},
    {"version", false, Opt::kVersion},
};

struct ShortOption {
  char letter;
  bool takes_argument;
  Opt opt;
};

constexpr ShortOption kShortOptions[] = {
    {'n', true, Opt::kPasses}, {'u', false, Opt::kDelete},
    {'f', false, Opt::kForce}, {'r', false, Opt::kRecursive},
    {'y', false, Opt::kYes},   {'v', false, Opt::kVerbose},
    {'q', false, Opt::kQuiet},
};

// Good for one Parse call: the result is moved out at the end and the flags are not reset. It
// keeps only a reference to the arguments, which must outlive it.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  ParsedCommandLine Parse() {
    bool options_ended = false;
    for (index_ = 0; index_ < args_.size() && ok(); ++index_) {
      const std::string& arg = args_[index_];
      // The size test makes "-" and an empty argument paths, and guards the arg[1] below. Since
      // options_ended is tested first, a second "--" is a path too.
      if (options_ended || arg.size() < 2 || arg[0] != '-') {
        result_.options.paths.push_back(arg);
      } else if (arg == "--") {
        options_ended = true;
      } else if (arg[1] == '-') {
        Long(std::string_view(arg).substr(2));
      } else {
        Short(arg);
      }
    }
    if (ok()) {
      // Decided only after the whole line is read, so help and version need no path; with both
      // given, help wins.
      if (help_) {
        result_.action = CliAction::kHelp;
      } else if (version_) {
        result_.action = CliAction::kVersion;
      } else if (result_.options.paths.empty()) {
        Fail(UsageError::kNoPath, "");
      } else {
        result_.action = CliAction::kRun;
      }
    }
    // A refused line must not carry paths or flags that a caller could act on.
    if (!ok()) result_.options = CliOptions();
    return std::move(result_);
  }

 private:
  bool ok() const { return result_.error == UsageError::kNone; }

  void Fail(UsageError error, std::string subject) {
    result_.action = CliAction::kUsage;
    result_.error = error;
    result_.subject = std::move(subject);
  }

  // `body` is what follows "--": a name, or a name, "=" and its argument.
  void Long(std::string_view body) {
    // Only the first "=" splits, so "--message=a=b" has the argument "a=b". Without one, npos
    // makes `name` the whole body.
    const size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const LongOption* found = nullptr;
    bool ambiguous = false;
    for (const LongOption& option : kLongOptions) {
      if (option.name == name) {
        found = &option;
        ambiguous = false;
        break;
      }
      // An abbreviation matches by prefix: "vers" fits only "version", while "ver" also fits
      // "verify" and "verbose" and is ambiguous.
      if (option.name.substr(0, name.size()) == name) {
        if (found != nullptr) ambiguous = true;
        found = &option;
      }
    }
    const std::string written = "--" + std::string(name);
    // An empty name, as in "--=3", is a prefix of every entry; testing it before `ambiguous`
    // reports it as unknown.
    if (found == nullptr || name.empty()) {
      return Fail(UsageError::kUnknownOption, written);
    }
    if (ambiguous) return Fail(UsageError::kAmbiguousOption, written);
    // From here errors give the full name, so "--del=now" is reported as "--delete".
    const std::string full = "--" + std::string(found->name);
    if (!found->takes_argument) {
      if (equals != std::string_view::npos) {
        return Fail(UsageError::kUnwantedArgument, full);
      }
      return Apply(found->opt, "");
    }
    if (equals != std::string_view::npos) {
      return Apply(found->opt, body.substr(equals + 1));
    }
    if (index_ + 1 >= args_.size()) {
      return Fail(UsageError::kMissingArgument, full);
    }
    // The next argument is taken whatever it looks like, even "--" or another option; the
    // increment keeps Parse from reading it again.
    Apply(found->opt, args_[++index_]);
  }

  // `arg` is "-" and one or more bundled letters; a letter that takes an
  // argument takes the rest of `arg`, or the next argument.
  void Short(const std::string& arg) {
    for (size_t i = 1; i < arg.size() && ok(); ++i) {
      const ShortOption* found = nullptr;
      for (const ShortOption& option : kShortOptions) {
        if (option.letter == arg[i]) found = &option;
      }
      if (found == nullptr) {
        return Fail(UsageError::kUnknownOption, std::string("-") + arg[i]);
      }
      if (!found->takes_argument) {
        Apply(found->opt, "");
        continue;
      }
      // In "-ufn5" the letters u and f are applied first, then n takes "5" and ends the bundle.
      if (i + 1 < arg.size()) return Apply(found->opt, arg.substr(i + 1));
      if (index_ + 1 >= args_.size()) {
        return Fail(UsageError::kMissingArgument, std::string("-") + arg[i]);
      }
      return Apply(found->opt, args_[++index_]);
    }
  }

  void Apply(Opt opt, std::string_view value) {
    CliOptions& o = result_.options;
    switch (opt) {
      case Opt::kPasses: {
        // The passes dialog's own rule: a whole number from 1 to its limit.
        SettingsRecord scratch;
        // The rule writes into a scratch record, so o.passes changes only when the value is
        // accepted.
        if (value.empty() || !ApplyPassesSet(value, &scratch)) {
          return Fail(UsageError::kBadPasses, std::string(value));
        }
        o.passes = scratch.passes;
        break;
      }
      case Opt::kDelete:
        o.delete_files = true;
        break;
      case Opt::kMessage:
        // The limit counts bytes, not characters. An empty message passes.
        if (value.size() > kFunnyMessageMax) {
          return Fail(UsageError::kMessageTooLong, std::string(value));
        }
        o.message_on = true;
        o.message_given = true;
        o.message = std::string(value);
        break;
      case Opt::kNoMessage:
        // Leaves message and message_given as they were; only message_on tells whether a message
        // is wanted.
        o.message_on = false;
        break;
      case Opt::kForce:
        o.force = true;
        break;
      case Opt::kRecursive:
        o.recursive = true;
        break;
      case Opt::kVerify:
        o.verify = true;
        break;
      case Opt::kDryRun:
        o.dry_run = true;
        break;
      case Opt::kYes:
        o.yes = true;
        break;
      case Opt::kReport:
        // An empty report_path means no report, so "--report=" would otherwise be ignored
        // silently.
        if (value.empty()) {
          return Fail(UsageError::kMissingArgument, "--report");
        }
        o.report_path = std::string(value);
        break;
      case Opt::kJson:
        o.json = true;
        break;
      case Opt::kVerbose:
        o.verbose = true;
        o.quiet = false;
        break;
      case Opt::kQuiet:
        o.quiet = true;
        o.verbose = false;
        break;
      case Opt::kHelp:
        help_ = true;
        break;
      case Opt::kVersion:
        version_ = true;
        break;
    }
  }

  const std::vector<std::string>& args_;
  size_t index_ = 0;
  bool help_ = false;
  bool version_ = false;
  ParsedCommandLine result_;
};

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  return Parser(args).Parse();
}

}  // namespace quilvarden
