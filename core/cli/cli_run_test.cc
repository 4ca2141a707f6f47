// Console runs on real files, with a console that records what was said
// and answers as a user at a terminal would: what each run leaves on the
// disk, its exit status and its lines.

#include "core/cli/cli_run.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/cli/cli_status.h"
#include "core/settings/settings_record.h"
#include "gtest/gtest.h"
#include "test_support/listed_location.h"
#include "test_support/real_folder.h"

namespace quilvarden {
namespace {

class RecordingConsole final : public Console {
 public:
  // Asked once, as the run starts.
  bool ErrorIsTerminal() override {
    if (stop_as_run_starts) ++stops;
    return terminal;
  }
  bool CanAsk() override { return terminal; }
  size_t Columns() override { return 80; }
  void Out(std::string_view text) override { out.append(text); }
  void Err(std::string_view text) override { err.append(text); }
  std::optional<std::string> ReadAnswer() override {
    ++questions;
    if (answers.empty()) {
      ++stops;  // Ctrl+C at the question
      return std::nullopt;
    }
    std::string a = answers.front();
    answers.pop_front();
    return a;
  }
  int StopSignals() override { return stops; }

  bool terminal = false;
  bool stop_as_run_starts = false;
  std::deque<std::string> answers;
  int stops = 0;
  int questions = 0;
  std::string out;
  std::string err;
};

class CliRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

  std::string At(const std::string& relative) { return folder_.At(relative); }
  void Write(const std::string& relative, const std::string& content) {
    ASSERT_TRUE(folder_.WriteFile(At(relative), content));
  }
  std::optional<std::string> Read(const std::string& relative) {
    return folder_.ReadFile(At(relative));
  }
  int Run(CliOptions options, std::vector<std::string> relative) {
    for (const std::string& r : relative) options.paths.push_back(At(r));
    CliRun run(folder_.env(), console_, options, Language::kEnglish);
    const int status = run.Run();
    EXPECT_FALSE(run.abandoned());
    return status;
  }

  // The status of a run whose files all had every pass written, on this
  // file system: all destroyed where it tells where a file's bytes lie, and
  // not all where it cannot tell (Wine), which a line names for each file.
  int AllWritten() {
    if (!all_written_) {
      Write(".probe", "p");
      const bool measured =
          FilledStatusAt(folder_.env(), At(".probe")) == RowStatus::kFilled;
      folder_.RemoveFile(At(".probe"));
      all_written_ = measured ? kCliAllDestroyed : kCliSomeNotDone;
    }
    return *all_written_;
  }
  // What such a run says on standard error, as far as a test pins it.
  void ExpectNoLines() {
    if (AllWritten() == kCliAllDestroyed) {
      EXPECT_EQ(console_.err, "");
    }
  }

  RealFolder folder_;
  RecordingConsole console_;
  std::optional<int> all_written_;
};

const std::string kSecret = "the secret content of the file, to be destroyed";

TEST_F(CliRunTest, DeletesOrKeepsEachFileAsAsked) {
  struct Case {
    const char* name;
    int passes;
    bool delete_files;
    bool message_on;
  };
  const Case cases[] = {
      {"one pass, deleted", 1, true, true},
      {"three passes, deleted", 3, true, true},
      {"one pass, kept", 1, false, true},
      {"two passes, kept, no message", 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = std::string("case") + std::to_string(c.passes) +
                            (c.delete_files ? "d" : "k") +
                            (c.message_on ? "m" : "n");
    Write(sub + "/f", kSecret);
    CliOptions options;
    options.passes = c.passes;
    options.delete_files = c.delete_files;
    options.message_on = c.message_on;
    EXPECT_EQ(Run(options, {sub + "/f"}), AllWritten()) << console_.err;
    EXPECT_FALSE(folder_.Exists(At(sub + "/f")));
    const std::optional<std::string> kept = Read(sub + "/00000001");
    if (c.delete_files) {
      EXPECT_FALSE(kept.has_value());
    } else {
      ASSERT_TRUE(kept.has_value());
      ASSERT_EQ(kept->size(), kSecret.size());
      EXPECT_EQ(kept->find("secret"), std::string::npos);
      // Each pass begins with the message, when on.
      EXPECT_EQ(kept->substr(0, 10) ==
                    std::string(kDefaultFunnyMessage).substr(0, 10),
                c.message_on);
    }
  }
  ExpectNoLines();  // off a terminal: nothing but errors
}

TEST_F(CliRunTest, RefusedPathsAreNamedAndLeftAsTheyAre) {
  Write("ro", kSecret);
  ASSERT_TRUE(folder_.SetReadOnly(At("ro"), true));
  Write("tree/a", kSecret);
  Write("tree/sub/b", kSecret);

  // Without -f and -r: neither is touched, each gets a line, exit 1.
  CliOptions plain;
  plain.delete_files = true;
  EXPECT_EQ(Run(plain, {"ro", "tree", "missing"}), kCliSomeNotDone);
  EXPECT_EQ(Read("ro"), kSecret);
  EXPECT_EQ(Read("tree/a"), kSecret);
  EXPECT_EQ(Read("tree/sub/b"), kSecret);
  for (const char* said :
       {"ro: read-only: skipped without -f",
        "tree: is a folder: not destroyed without -r", "missing: not found"}) {
    EXPECT_NE(console_.err.find(said), std::string::npos) << console_.err;
  }

  // With -f and -r: the whole tree and the read-only file go.
  console_.err.clear();
  CliOptions forced = plain;
  forced.force = true;
  forced.recursive = true;
  EXPECT_EQ(Run(forced, {"ro", "tree"}), AllWritten()) << console_.err;
  EXPECT_FALSE(folder_.Exists(At("ro")));
  EXPECT_FALSE(folder_.Exists(At("tree/a")));
  EXPECT_FALSE(folder_.Exists(At("tree/sub/b")));
  EXPECT_TRUE(folder_.Exists(At("tree/sub")));  // folders stay
  ExpectNoLines();
}

TEST_F(CliRunTest, DryRunListsWithTheFactsAndTouchesNothing) {
  Write("tree/a", kSecret);
  Write("tree/b", "x");
  CliOptions options;
  options.dry_run = true;
  options.recursive = true;
  options.delete_files = true;
  EXPECT_EQ(Run(options, {"tree"}), kCliAllDestroyed);
  EXPECT_EQ(Read("tree/a"), kSecret);
  EXPECT_EQ(Read("tree/b"), "x");
  EXPECT_NE(console_.out.find("Would destroy 2 file(s), " +
                              std::to_string(kSecret.size() + 1) + " bytes"),
            std::string::npos)
      << console_.out;
  EXPECT_NE(console_.out.find(At("tree/a")), std::string::npos);
}

TEST_F(CliRunTest, AtATerminalTheStartQuestionDecides) {
  console_.terminal = true;
  Write("f", kSecret);
  CliOptions options;
  options.delete_files = true;

  console_.answers = {"n"};
  EXPECT_EQ(Run(options, {"f"}), kCliSomeNotDone);
  EXPECT_EQ(Read("f"), kSecret);
  EXPECT_NE(console_.err.find("kill them all?"), std::string::npos)
      << console_.err;

  // Ctrl+C at the question is no answer: nothing starts.
  EXPECT_EQ(Run(options, {"f"}), kCliSomeNotDone);
  EXPECT_EQ(Read("f"), kSecret);

  console_.stops = 0;
  console_.answers = {" Y "};
  EXPECT_EQ(Run(options, {"f"}), AllWritten()) << console_.err;
  EXPECT_FALSE(folder_.Exists(At("f")));
  EXPECT_EQ(console_.questions, 3);

  // -y asks nothing.
  Write("g", kSecret);
  options.yes = true;
  EXPECT_EQ(Run(options, {"g"}), AllWritten());
  EXPECT_EQ(console_.questions, 3);
  EXPECT_FALSE(folder_.Exists(At("g")));
}

TEST_F(CliRunTest, AStopBeforeAnyFileStartsLeavesEveryFileNamed) {
  Write("a", kSecret);
  Write("b", kSecret);
  CliOptions options;
  options.delete_files = true;
  console_.stops = 1;  // heard while the paths were walked
  EXPECT_EQ(Run(options, {"a", "b"}), kCliSomeNotDone);
  EXPECT_EQ(Read("a"), kSecret);
  EXPECT_EQ(Read("b"), kSecret);

  // Heard after the question, as the run starts: no file starts, and each
  // is named as not started.
  console_.stops = 0;
  console_.err.clear();
  console_.stop_as_run_starts = true;
  EXPECT_EQ(Run(options, {"a", "b"}), kCliSomeNotDone);
  EXPECT_EQ(Read("a"), kSecret);
  EXPECT_EQ(Read("b"), kSecret);
  EXPECT_NE(console_.err.find(At("a") + ": not started"), std::string::npos)
      << console_.err;
  EXPECT_NE(console_.err.find(At("b") + ": not started"), std::string::npos);
}

class CountingSink final : public FileEndSink {
 public:
  void FileEnded(const FileEnd& end) override { ends.push_back(end); }
  bool RunEnded() override {
    ++run_ends;
    return true;
  }
  std::vector<FileEnd> ends;
  int run_ends = 0;
};

TEST_F(CliRunTest, SinksHearEveryFileOnceWithItsListedPath) {
  Write("a", kSecret);
  Write("b", kSecret);
  ASSERT_TRUE(folder_.SetReadOnly(At("b"), true));
  CountingSink sink;
  CliOptions options;
  options.delete_files = true;
  options.paths = {At("a"), At("b")};
  CliRun run(folder_.env(), console_, options, Language::kEnglish, {}, {&sink});
  EXPECT_EQ(run.Run(), kCliSomeNotDone);
  ASSERT_EQ(sink.ends.size(), 2u);
  EXPECT_EQ(sink.ends[0].row.path, At("a"));
  EXPECT_TRUE(sink.ends[0].outcome.removed);
  EXPECT_EQ(sink.ends[1].row.path, At("b"));
  EXPECT_EQ(sink.ends[1].outcome.status, RowStatus::kReadOnly);
  EXPECT_EQ(sink.run_ends, 1);
}

}  // namespace
}  // namespace quilvarden
