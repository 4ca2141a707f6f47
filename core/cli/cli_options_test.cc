// The command line as the GNU tools read theirs: every option in each of its
// spellings, bundles, "--", and every way a command line is refused.

#include "core/cli/cli_options.h"

#include <string>
#include <vector>

#include "core/cli/cli_texts.h"
#include "gtest/gtest.h"

namespace quilvarden {
namespace {

using Args = std::vector<std::string>;

// Feeds argument lists to ParseCommandLine and compares the returned action, options, error and
// subject with expected values. Accepted lines are checked for the options they set, for which of
// two conflicting options wins, and for paths kept byte for byte. Refused lines come from a table,
// and each result is also passed to UsageErrorText to check the message in both languages. The
// tests share no state beyond this short wrapper.
ParsedCommandLine Parse(const Args& args) { return ParseCommandLine(args); }

TEST(CommandLineTest, EachOptionInEachSpellingSetsWhatItNames) {
  struct Case {
    Args args;
    int passes;
    bool delete_files, force, recursive, yes;
  };
  // Each row states all five values, so an option that also set a neighbour's flag would fail.
  // "007" is read as decimal 7, and 2147483647, the largest 32-bit int, is the highest count tried
  // here; one more is refused in the last test.
  const Case cases[] = {
      {{"f"}, 1, false, false, false, false},
      {{"-n", "3", "f"}, 3, false, false, false, false},
      {{"-n3", "f"}, 3, false, false, false, false},
      {{"--passes=7", "f"}, 7, false, false, false, false},
      {{"--passes", "7", "f"}, 7, false, false, false, false},
      {{"--pass=2", "f"}, 2, false, false, false, false},  // abbreviation
      {{"-n", "007", "f"}, 7, false, false, false, false},
      {{"-n", "2147483647", "f"}, 2147483647, false, false, false, false},
      {{"-urfy", "f"}, 1, true, true, true, true},
      {{"-ufn5", "f"}, 5, true, true, false, false},  // bundle ends in -n
      {{"--delete", "--force", "--recursive", "--yes", "f"},
       1,
       true,
       true,
       true,
       true},
      {{"f", "-u", "g", "-y"}, 1, true, false, false, true},  // any order
  };
  for (const Case& c : cases) {
    const ParsedCommandLine p = Parse(c.args);
    // Names the failing row by its first argument and its length; front() requires that no row has
    // an empty argument list.
    SCOPED_TRACE(c.args.front() + " ... (" + std::to_string(c.args.size()) +
                 " args)");
    ASSERT_EQ(p.action, CliAction::kRun);
    EXPECT_EQ(p.options.passes, c.passes);
    EXPECT_EQ(p.options.delete_files, c.delete_files);
    EXPECT_EQ(p.options.force, c.force);
    EXPECT_EQ(p.options.recursive, c.recursive);
    EXPECT_EQ(p.options.yes, c.yes);
  }
}

TEST(CommandLineTest, LongOnlyOptionsAndTheLastOfTwoThatDisagreeWins) {
  // Both pairs are in the order that turns the first one off: -q clears verbose, and --no-message
  // clears message_on although "hello" was given before it.
  ParsedCommandLine p =
      Parse({"--verify", "--dry-run", "--json", "--report=r.txt", "-v", "-q",
             "--message=hello", "--no-message", "f"});
  ASSERT_EQ(p.action, CliAction::kRun);
  EXPECT_TRUE(p.options.verify);
  EXPECT_TRUE(p.options.dry_run);
  EXPECT_TRUE(p.options.json);
  EXPECT_EQ(p.options.report_path, "r.txt");
  EXPECT_TRUE(p.options.quiet);
  EXPECT_FALSE(p.options.verbose);
  EXPECT_FALSE(p.options.message_on);

  // The reverse order: a later --message turns the message back on. Its argument and the report's
  // come as separate words here, where the line above used "=".
  p = Parse({"--no-message", "--message", "x y", "--report", "r", "f"});
  ASSERT_EQ(p.action, CliAction::kRun);
  EXPECT_TRUE(p.options.message_on);
  EXPECT_EQ(p.options.message, "x y");
  EXPECT_EQ(p.options.report_path, "r");

  // A message of exactly the dialog's 50 bytes is taken, 51 are not.
  EXPECT_EQ(Parse({"--message=" + std::string(50, 'm'), "f"}).action,
            CliAction::kRun);
  EXPECT_EQ(Parse({"--message=" + std::string(51, 'm'), "f"}).error,
            UsageError::kMessageTooLong);
}

TEST(CommandLineTest, PathsKeepTheirBytesAndOrderAndDoubleDashEndsOptions) {
  // "b" and "-" are paths, -u is still an option after them, and the first "--" ends the options.
  // All that follows is a path, the last "--" included. The newline and the byte 0xff, which is
  // never valid in UTF-8, must come through unchanged.
  const ParsedCommandLine p =
      Parse({"b", "-", "-u", "--", "-n", "--help", "a\nb\xff", "--"});
  ASSERT_EQ(p.action, CliAction::kRun);
  EXPECT_TRUE(p.options.delete_files);
  EXPECT_EQ(p.options.passes, 1);  // "-n" after "--" is a file
  EXPECT_EQ(p.options.paths,
            (Args{"b", "-", "-n", "--help", "a\nb\xff", "--"}));
}

TEST(CommandLineTest, HelpAndVersionNeedNoPath) {
  EXPECT_EQ(Parse({"--help"}).action, CliAction::kHelp);
  // Help wins over a line that could otherwise run, so "f" is not acted on.
  EXPECT_EQ(Parse({"-u", "f", "--help"}).action, CliAction::kHelp);
  EXPECT_EQ(Parse({"--version"}).action, CliAction::kVersion);
  // "--vers" is the shortest form that fits only version; "--ver" is refused as ambiguous in the
  // test below.
  EXPECT_EQ(Parse({"--vers"}).action, CliAction::kVersion);
  // A usage error before --help is still one.
  EXPECT_EQ(Parse({"--bogus", "--help"}).action, CliAction::kUsage);
}

TEST(CommandLineTest, BadUsageIsRefusedWithWhatItWasAbout) {
  struct Case {
    Args args;
    UsageError error;
    std::string subject;
  };
  // The subject is what the user must find again. "-ux" reports only the letter at fault, "-x",
  // and "--del=now" the full option name. In "-n -1" the second word is the argument of -n, so it
  // is a bad count and not an unknown option. The row with kNone shows that "-x" after "--" is
  // accepted.
  const Case cases[] = {
      {{}, UsageError::kNoPath, ""},
      {{"-u", "-y"}, UsageError::kNoPath, ""},
      {{
           "--",
       },
       UsageError::kNoPath,
       ""},
      {{"--passes=0", "f"}, UsageError::kBadPasses, "0"},
      {{"--passes=abc", "f"}, UsageError::kBadPasses, "abc"},
      {{"-n", "-1", "f"}, UsageError::kBadPasses, "-1"},
      {{"-n", "+3", "f"}, UsageError::kBadPasses, "+3"},
      {{"-n", " 3", "f"}, UsageError::kBadPasses, " 3"},
      {{"--passes=", "f"}, UsageError::kBadPasses, ""},
      {{"-n", "2147483648", "f"}, UsageError::kBadPasses, "2147483648"},
      {{"-n", "99999999999", "f"}, UsageError::kBadPasses, "99999999999"},
      {{"f", "-n"}, UsageError::kMissingArgument, "-n"},
      {{"f", "--passes"}, UsageError::kMissingArgument, "--passes"},
      {{"f", "--message"}, UsageError::kMissingArgument, "--message"},
      {{"--report=", "f"}, UsageError::kMissingArgument, "--report"},
      {{"--bogus", "f"}, UsageError::kUnknownOption, "--bogus"},
      {{"--", "f", "-x"}, UsageError::kNone, ""},  // after "--": a path
      {{"-x", "f"}, UsageError::kUnknownOption, "-x"},
      {{"-ux", "f"}, UsageError::kUnknownOption, "-x"},
      {{"--=3", "f"}, UsageError::kUnknownOption, "--"},
      {{"--ver", "f"}, UsageError::kAmbiguousOption, "--ver"},
      {{"--yes=1", "f"}, UsageError::kUnwantedArgument, "--yes"},
      {{"--del=now", "f"}, UsageError::kUnwantedArgument, "--delete"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets keep blanks and word limits visible in a failure: the row with " 3" shows as "[-n][
    // 3][f]". This also works for the empty row.
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const ParsedCommandLine p = Parse(c.args);
    EXPECT_EQ(p.error, c.error);
    EXPECT_EQ(p.subject, c.subject);
    // The accepted row ends here, since the checks below hold only for refusals.
    if (c.error == UsageError::kNone) {
      EXPECT_EQ(p.action, CliAction::kRun);
      continue;
    }
    EXPECT_EQ(p.action, CliAction::kUsage);
    // A refused line asks for nothing: no path survives to be touched.
    EXPECT_TRUE(p.options.paths.empty());
    for (Language language : {Language::kEnglish, Language::kRussian}) {
      const std::string text = UsageErrorText(language, p);
      // rfind from position 0 can match only at the start, so this tests for the prefix.
      EXPECT_EQ(text.rfind("quilvarden-kill: ", 0), 0u) << text;
      EXPECT_NE(text.find("--help"), std::string::npos) << text;
      // An empty subject would be found in any text and prove nothing. A message that is too long
      // need not be repeated in the error.
      if (!c.subject.empty() && c.error != UsageError::kMessageTooLong) {
        EXPECT_NE(text.find(c.subject), std::string::npos) << text;
      }
    }
  }
}

}  // namespace
}  // namespace quilvarden
