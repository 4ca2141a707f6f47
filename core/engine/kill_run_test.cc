// The run control as a state machine: commands, ticks and answers in order,
// over an in-memory file system.

#include "core/engine/kill_run.h"

#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/fake_run_test.h"
#include "test_support/fake_run_view.h"
#include "test_support/fake_run_world.h"
#include "test_support/listed_location.h"

namespace quilvarden {
namespace {

// Steps the run control by hand against an in-memory file system, so a test knows exactly when a
// file may be touched. A confirmed start only prepares the run and arms the timer; a tick that
// finds a row to process finishes it before returning. Tests then compare the run's own state with
// what the fake view was shown and with the file system's event log, which Opened() filters down
// to opens. Table tests build a fresh FakeRunWorld per case so that nothing carries over, while
// the others use the fixture's members.
class KillRunTest : public FakeRunTest {
 protected:
  // The paths opened for overwriting, in order.
  std::vector<std::string> Opened() const { return EventPaths(FakeOp::kOpen); }
};

// The inputs a case can feed to the run. Some pair a command with the answer to the question it
// may raise, because the fake view needs that answer in place before the command is called.
enum class Ev {
  kKill,          // "K I L L", confirmed
  kKillDeclined,  // "K I L L", confirmation answered No
  kTick,          // a tick of timer 1, whether or not one is due
  kStop,
  kExitYes,
  kExitNo,
  kRemoveFirst,  // the Delete key on row 0
  kRemoveLast,
  kClear,
};

// One sequence of events and the state expected after the last of them, for a list that starts
// with three rows.
struct RunCase {
  const char* name;
  std::vector<Ev> events;
  bool running;
  bool stop_requested;
  // Index of the row the next tick will take. It equals the number of rows once the run has passed
  // the last one, and drops when a row before it is removed.
  size_t position;
  size_t rows;
  // Empty when no activity was ever shown, as after a declined start.
  std::optional<Activity> activity;
  bool shown_running;
  // The delay the timer was last armed with, or empty when it is not armed. 0 is a real value,
  // meaning the next tick is due at once, and must not be confused with empty.
  std::optional<int> armed;
  size_t opened;  // files opened for overwriting
  bool closed = false;
};

// Commands may arrive in an order the run does not expect, such as a late tick or a second start,
// so each sequence is checked against the whole visible state and not just the field it is about.
TEST_F(KillRunTest, EventSequences) {
  using A = Activity;
  // Values follow the field order of RunCase, and {} in the activity or armed place means empty. A
  // start arms the timer with 20 and a tick that leaves the run going arms it with 0, so the armed
  // value also shows whether a first step was made.
  const RunCase cases[] = {
      {"declined", {Ev::kKillDeclined}, false, false, 0, 3, {}, false, {}, 0},
      {"confirmed: nothing is touched before the first tick",
       {Ev::kKill},
       true,
       false,
       0,
       3,
       A::kKillingFiles,
       true,
       20,
       0},
      {"a tick processes one file and asks for the next at once",
       {Ev::kKill, Ev::kTick},
       true,
       false,
       1,
       3,
       A::kKillingFiles,
       true,
       0,
       1},
      {"the last row finishes the run",
       {Ev::kKill, Ev::kTick, Ev::kTick, Ev::kTick},
       false,
       false,
       3,
       3,
       A::kDone,
       false,
       {},
       3},
      {"a tick after the run does nothing",
       {Ev::kKill, Ev::kTick, Ev::kTick, Ev::kTick, Ev::kTick},
       false,
       false,
       3,
       3,
       A::kDone,
       false,
       {},
       3},
      {"STOP",
       {Ev::kKill, Ev::kTick, Ev::kStop},
       false,
       true,
       1,
       3,
       A::kInterrupted,
       false,
       {},
       1},
      {"a tick still due after STOP does nothing",
       {Ev::kKill, Ev::kStop, Ev::kTick},
       false,
       true,
       0,
       3,
       A::kInterrupted,
       false,
       {},
       0},
      {"K I L L after STOP starts again at row 0",
       {Ev::kKill, Ev::kTick, Ev::kStop, Ev::kKill, Ev::kTick},
       true,
       false,
       1,
       3,
       A::kKillingFiles,
       true,
       0,
       2},
      {"K I L L while running is ignored",
       {Ev::kKill, Ev::kTick, Ev::kKill},
       true,
       false,
       1,
       3,
       A::kKillingFiles,
       true,
       0,
       1},
      {"Exit while idle closes without a question",
       {Ev::kExitYes},
       false,
       false,
       0,
       3,
       {},
       false,
       {},
       0,
       true},
      {"Exit answered Yes closes between two files",
       {Ev::kKill, Ev::kTick, Ev::kExitYes},
       true,
       true,
       1,
       3,
       A::kPause,
       true,
       0,
       1,
       true},
      {"Exit answered No shows the run again and steps at once",
       {Ev::kKill, Ev::kTick, Ev::kExitNo},
       true,
       false,
       2,
       3,
       A::kKillingFiles,
       true,
       0,
       2},
      {"Exit answered No before the last row finishes the run",
       {Ev::kKill, Ev::kTick, Ev::kTick, Ev::kExitNo},
       false,
       false,
       3,
       3,
       A::kDone,
       false,
       {},
       3},
      {"a row removed behind the run moves the position down",
       {Ev::kKill, Ev::kTick, Ev::kRemoveFirst},
       true,
       false,
       0,
       2,
       A::kKillingFiles,
       true,
       0,
       1},
      {"rows removed up to the position: the next tick finishes",
       {Ev::kKill, Ev::kTick, Ev::kRemoveLast, Ev::kRemoveLast, Ev::kTick},
       false,
       false,
       1,
       1,
       A::kDone,
       false,
       {},
       1},
      {"Clear list is ignored while running",
       {Ev::kKill, Ev::kClear},
       true,
       false,
       0,
       3,
       A::kKillingFiles,
       true,
       20,
       0},
      {"Clear list after STOP empties the list",
       {Ev::kKill, Ev::kTick, Ev::kStop, Ev::kClear},
       false,
       true,
       0,
       0,
       A::kInterrupted,
       false,
       {},
       1},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRunWorld world;
    // Binds by reference to the members of world, so changing settings here changes what run
    // reads. The names are matched by position, so they must stay in the order the struct declares
    // its members.
    auto& [env, settings, files, fill, view, run] = world;
    settings.language = Language::kEnglish;
    settings.passes = 1;
    for (const char* name : {"/d/a", "/d/b", "/d/c"}) {
      env.AddFile(name, "content");
      // The listed size, 7, is the length of "content".
      files.AddFileRow(name, 0, 7, settings.language, OriginOf(env, name));
    }
    for (Ev ev : c.events) {
      switch (ev) {
        case Ev::kKill:
        case Ev::kKillDeclined:
          view.confirm_start = ev == Ev::kKill;
          run.StartKillRun();
          break;
        case Ev::kTick:
          run.KillTimerTick();
          break;
        case Ev::kStop:
          run.StopKillRun();
          break;
        case Ev::kExitYes:
        case Ev::kExitNo:
          // The answer is set first because ConfirmExit asks and acts on it within one call. Yes
          // sets stop_requested and closes the window while running stays true. No makes a step
          // before returning, so start, tick, No ends at position 2.
          view.exit_answer = ev == Ev::kExitYes;
          run.ConfirmExit();
          break;
        case Ev::kRemoveFirst:
          run.RemoveRow(0);
          break;
        case Ev::kRemoveLast:
          // Needs a list that is not empty, since size() - 1 would wrap around at zero. The one
          // case that uses it removes index 2, then index 1, which leaves one row with the
          // position at 1, so the next tick finds nothing left and finishes.
          run.RemoveRow(files.size() - 1);
          break;
        case Ev::kClear:
          run.ClearList();
          break;
      }
    }
    size_t opened = 0;
    // Adds 1 for each open. Counted from the log because position cannot stand in for it: after
    // one tick and the removal of row 0 the position is back at 0, yet one file was opened.
    for (const FakeEvent& e : env.events()) opened += e.op == FakeOp::kOpen;
    EXPECT_EQ(run.running(), c.running);
    EXPECT_EQ(run.stop_requested(), c.stop_requested);
    EXPECT_EQ(run.position(), c.position);
    EXPECT_EQ(files.size(), c.rows);
    EXPECT_EQ(view.activity, c.activity);
    EXPECT_EQ(view.shown_running, c.shown_running);
    EXPECT_EQ(view.armed, c.armed);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(view.window_closed, c.closed);
  }
}

// Adding a row and removing it again gives a list that is empty but has been used. The start must
// fail before the confirmation is shown.
TEST_F(KillRunTest, EmptyListAsksNothing) {
  List("/d/a", "x");
  run_.RemoveRow(0);
  EXPECT_FALSE(run_.StartKillRun());
  EXPECT_EQ(view_.confirmations, 0);
  // Tests whether a delay is present, so a timer armed with 0 would fail here too.
  EXPECT_FALSE(view_.armed);
  EXPECT_FALSE(view_.activity);
}

// The checkbox and the pass count are taken over only after the confirmation. A pass count of 0
// reveals a start that went too far, because a confirmed one would raise it to 1.
TEST_F(KillRunTest, DeclinedStartLeavesSettingsUnread) {
  List("/d/a", "x");
  settings_.passes = 0;
  view_.confirm_start = false;
  view_.delete_box = true;
  EXPECT_FALSE(run_.StartKillRun());
  EXPECT_EQ(settings_.deleteFiles, 0);
  EXPECT_EQ(settings_.passes, 0);
}

// The corrected count is written back to the settings during the start, before any file is
// touched, so it outlives the run.
TEST_F(KillRunTest, PassCountsBelowOneBecomeOneAndStay) {
  struct {
    int stored, kept, syncs;
  } const cases[] = {{0, 1, 1}, {-5, 1, 1}, {1, 1, 1}, {3, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    FakeRunWorld world;
    auto& [env, settings, files, fill, view, run] = world;
    settings.passes = c.stored;
    env.AddFile("/d/a", "abc");
    files.AddFileRow("/d/a", 0, 3, Language::kRussian, OriginOf(env, "/d/a"));
    ASSERT_TRUE(run.StartKillRun());
    EXPECT_EQ(settings.passes, c.kept);
    run.KillTimerTick();
    // Each pass ends in one sync, so the number of syncs shows how many passes were really made.
    // The file is looked up under its new name, as the first file renamed gets number 1.
    EXPECT_EQ(env.Syncs("/d/00000001"), static_cast<uint64_t>(c.syncs));
    EXPECT_EQ(files.row(0).status, RowStatus::kFilled);
  }
}

// The question is asked once at the start, not when the run reaches the file, and its answer is
// stored in both the checkbox and the settings. A refusal does not cancel the run; it only makes
// the tick skip the row.
TEST_F(KillRunTest, ReadOnlyQuestion) {
  struct {
    const char* name;
    bool box;
    bool answer;
    int questions;
    bool box_after;
    RowStatus status;
    // Compared only when the file was skipped.
    std::string content_after;  // of the file under its final name
  } const cases[] = {
      {"box checked: no question", true, false, 0, true, RowStatus::kFilled,
       ""},
      {"allowed", false, true, 1, true, RowStatus::kFilled, ""},
      {"refused: the run skips the file", false, false, 1, false,
       RowStatus::kReadOnly, "secret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRunWorld world;
    auto& [env, settings, files, fill, view, run] = world;
    settings.passes = 1;
    view.process_read_only_box = c.box;
    view.allow_read_only = c.answer;
    env.AddFile("/d/ro", "secret");
    env.SetReadOnly("/d/ro", true);
    files.AddFileRow("/d/ro", kAttrReadOnly, 6, Language::kRussian,
                     OriginOf(env, "/d/ro"));
    ASSERT_TRUE(run.StartKillRun());
    EXPECT_EQ(view.read_only_questions, c.questions);
    EXPECT_EQ(view.process_read_only_box, c.box_after);
    EXPECT_EQ(settings.processReadOnly, c.box_after ? 1 : 0);
    run.KillTimerTick();
    EXPECT_EQ(files.row(0).status, c.status);
    if (c.status == RowStatus::kReadOnly) {
      EXPECT_EQ(env.Content("/d/ro"), c.content_after);
      EXPECT_EQ(env.BytesWritten("/d/ro"), 0u);
    } else {
      // One pass over the 6 bytes of "secret".
      EXPECT_EQ(env.BytesWritten("/d/00000001"), 6u);
    }
  }
}

// A modal box runs its own message loop, so ticks and commands can come in while ConfirmExit is
// still waiting for its answer. All of them must be ignored until then.
TEST_F(KillRunTest, WhileTheExitQuestionIsOpenNothingSteps) {
  List("/d/a", "1");
  List("/d/b", "2");
  ASSERT_TRUE(run_.StartKillRun());
  view_.while_asking_exit = [this] {
    run_.KillTimerTick();  // the box's loop delivers timer 1
    run_.StopKillRun();    // the answer decides, not STOP
    run_.ConfirmExit();    // no second question
    EXPECT_TRUE(Opened().empty());
  };
  view_.exit_answer = false;
  run_.ConfirmExit();
  EXPECT_EQ(view_.exit_questions, 1);
  // Exactly the one step that answering No makes.
  EXPECT_EQ(Opened(), std::vector<std::string>{"/d/a"});
  EXPECT_TRUE(run_.running());
  EXPECT_EQ(view_.activity, Activity::kKillingFiles);
  RunToEnd();
  EXPECT_EQ(Opened(), (std::vector<std::string>{"/d/a", "/d/b"}));
  EXPECT_EQ(view_.activity, Activity::kDone);
}

// The confirmation box can likewise let a second start through before the first has returned.
TEST_F(KillRunTest, KillDuringItsOwnConfirmationIsIgnored) {
  List("/d/a", "1");
  // Starts as true so that the test also fails if the callback is never called.
  bool nested = true;
  view_.while_confirming = [&] {
    view_.while_confirming = nullptr;
    nested = run_.StartKillRun();
  };
  EXPECT_TRUE(run_.StartKillRun());
  EXPECT_FALSE(nested);
  EXPECT_EQ(view_.confirmations, 1);
}

// The position must follow every change to the list, or a row would be skipped or processed twice.
// The list goes from ro, a, b, c, d, e to d, f while the run is under way.
TEST_F(KillRunTest, EveryRowIsProcessedOnceWhateverIsRemovedOrAdded) {
  view_.delete_box = true;
  List("/d/ro", "skipped, stays listed", /*read_only=*/true);
  for (const char* name : {"/d/a", "/d/b", "/d/c", "/d/d", "/d/e"}) {
    List(name, "data");
  }
  ASSERT_TRUE(run_.StartKillRun());  // read-only files refused
  run_.KillTimerTick();              // ro: skipped
  run_.KillTimerTick();              // a: deleted, its row gone
  run_.KillTimerTick();              // b
  // Six rows less the deleted a and b leave ro, c, d and e. A deleted row pulls the next one into
  // its place, so only the skipped ro moved the position on, to 1.
  ASSERT_EQ(files_.size(), 4u);
  ASSERT_EQ(run_.position(), 1u);
  run_.RemoveRow(0);                  // ro, behind the run
  run_.RemoveRow(files_.size() - 1);  // e, still ahead: never done
  List("/d/f", "dropped");            // joins the run
  // With ro gone the position is 0 and c is row 0. Removing c must leave the position alone, so
  // that d slides into it and is processed next.
  run_.RemoveRow(0);                  // c, next in line
  RunToEnd();
  EXPECT_EQ(Opened(),
            (std::vector<std::string>{"/d/a", "/d/b", "/d/d", "/d/f"}));
  EXPECT_EQ(files_.size(), 0u);
  EXPECT_TRUE(env_.Exists("/d/c"));
  EXPECT_TRUE(env_.Exists("/d/e"));
  EXPECT_EQ(view_.activity, Activity::kDone);
}

// Deleting rows while stepping through them must still bring the run to its normal end. The list
// includes a read-only file and an empty one, which has no bytes to move the bars.
TEST_F(KillRunTest, ARunThatDeletesEverythingEndsWithEmptyTotals) {
  view_.delete_box = true;
  view_.process_read_only_box = true;
  List("/d/a", "12345");
  List("/d/ro", "678", /*read_only=*/true);
  List("/e/b", "");
  ASSERT_TRUE(run_.StartKillRun());
  RunToEnd();
  EXPECT_EQ(view_.activity, Activity::kDone);
  EXPECT_FALSE(view_.shown_running);
  EXPECT_GT(view_.totals_shown, 0);
  EXPECT_EQ(files_.totals().row_count, 0u);
  EXPECT_EQ(files_.totals().total_size, 0u);
  EXPECT_EQ(files_.totals().read_only_count, 0u);
  // No file may be left behind under either its old or a new name.
  EXPECT_EQ(env_.Names("/d"), std::vector<std::string>{});
  EXPECT_EQ(env_.Names("/e"), std::vector<std::string>{});
  EXPECT_EQ(run_.rename_counter(), 0u);
}

// Bars count bytes and not files, and a file listed during the run raises the total. Here that is
// 5 GiB + 4 at the start and 5 GiB + 10 once the 6 bytes of late have joined.
TEST_F(KillRunTest, ProgressBarsReachTheirEndInBytes) {
  // 5 GiB and a file dropped during the run: sizes past any 32-bit range.
  const uint64_t big = 5ull << 30;
  env_.AddSizedFile("/d/big", big);
  files_.AddFileRow("/d/big", 0, big, Language::kRussian,
                    OriginOf(env_, "/d/big"));
  List("/d/small", "tiny");
  settings_.funnyMessageLength = 0;
  ASSERT_TRUE(run_.StartKillRun());
  EXPECT_EQ(view_.total_done, 0u);
  EXPECT_EQ(view_.total_total, big + 4);
  run_.KillTimerTick();
  EXPECT_EQ(env_.BytesWritten("/d/00000001"), big);
  EXPECT_EQ(view_.file_done, big);
  EXPECT_EQ(view_.file_total, big);
  EXPECT_EQ(view_.total_done, big);
  List("/d/late", "123456");
  RunToEnd();
  EXPECT_EQ(view_.total_done, big + 10);
  EXPECT_EQ(view_.total_total, big + 10);
  EXPECT_EQ(view_.file_done, 0u);  // the file bar is reset at the end
  EXPECT_EQ(view_.file_overshoot, 0u);
  EXPECT_EQ(view_.total_overshoot, 0u);
}

// A removed row gives its bytes back to the total, but a skipped one keeps them there without ever
// counting as done. So 3 + 4 + 2 = 9 falls to 7 without b, and the bar ends at 4 of 7.
TEST_F(KillRunTest, SkippedAndRemovedFilesLeaveTheTotalBarShort) {
  List("/d/ro", "123", /*read_only=*/true);
  List("/d/a", "4567");
  List("/d/b", "89");
  ASSERT_TRUE(run_.StartKillRun());  // read-only question answered No
  EXPECT_EQ(view_.total_total, 9u);
  run_.RemoveRow(2);  // b, still ahead
  EXPECT_EQ(view_.total_total, 7u);
  RunToEnd();
  EXPECT_EQ(files_.row(0).status, RowStatus::kReadOnly);
  EXPECT_EQ(view_.total_done, 4u);
  EXPECT_EQ(view_.total_total, 7u);
}

// The run is stopped first because ClearList is ignored while one is going.
TEST_F(KillRunTest, ClearListEmptiesTableTotalsAndBar) {
  List("/d/a", "1234");
  ASSERT_TRUE(run_.StartKillRun());
  run_.StopKillRun();
  // Read after the stop, so that the comparison below counts only the refresh made by ClearList,
  // which must be exactly one.
  const int shown = view_.totals_shown;
  run_.ClearList();
  EXPECT_EQ(files_.size(), 0u);
  EXPECT_EQ(files_.totals().total_size, 0u);
  EXPECT_EQ(run_.position(), 0u);
  EXPECT_EQ(view_.total_done, 0u);
  EXPECT_EQ(view_.totals_shown, shown + 1);
  // The same path can be listed again.
  EXPECT_EQ(files_.AddFileRow("/d/a", 0, 4, Language::kRussian),
            AddResult::kAdded);
}

// The language is read when a row's status is written, not when the run starts, and a later change
// leaves statuses already written as they are.
TEST_F(KillRunTest, StatusesAreWrittenInTheLanguageOfTheMoment) {
  List("/d/a", "1");
  List("/d/b", "2");
  settings_.language = Language::kRussian;
  ASSERT_TRUE(run_.StartKillRun());
  run_.KillTimerTick();
  settings_.language = Language::kEnglish;
  run_.KillTimerTick();
  EXPECT_EQ(files_.row(0).status_language, Language::kRussian);
  EXPECT_EQ(files_.row(1).status_language, Language::kEnglish);
}

}  // namespace
}  // namespace quilvarden
