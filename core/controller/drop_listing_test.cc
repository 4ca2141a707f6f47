// The listing of drops through the controller: batches of a walk arrive and
// the totals follow, the messages come once the walk is done, drops wait
// behind the walk, "Clear list", STOP and the close give it up, the run is
// told as of a drop at that moment, and a walk that waits for its file
// system says so.

#include <chrono>
#include <string>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/settings/extra_options.h"
#include "core/texts/string_table.h"
#include "core/window/layout.h"
#include "core/window/main_template.h"
#include "core/window/menu_commands.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/fake_kill_worker.h"
#include "test_support/fake_main_view.h"
#include "test_support/row_summary.h"
#include "test_support/slow_env.h"
#include "test_support/stepped_drop_walker.h"

namespace quilvarden {
namespace {

using ::testing::ElementsAre;

// The observer the view's list would be: every insertion, in order.
class Insertions : public FileListObserver {
 public:
  void RowsInserted(size_t first, size_t count) override {
    seen.emplace_back(first, count);
  }
  void RowChanged(size_t) override {}
  void RowRemoved(size_t) override {}
  void RowsCleared() override {}
  std::vector<std::pair<size_t, size_t>> seen;
};

// The controller over a fake view, a hand-stepped worker and a hand-stepped
// walker.
class ListingTest : public ::testing::Test {
 protected:
  ListingTest() {
    settings_.language = Language::kEnglish;
    settings_.passes = 1;
    fill_.BuildFillPool();
    controller_.Attach(view_, &insertions_);
    view_.controller = &controller_;
  }

  // "K I L L", answered Yes.
  void Kill() {
    view_.answers.push_back(true);
    controller_.Command(kIdKill);
    ASSERT_TRUE(controller_.run().running());
  }
  std::string FilesShown(size_t count) {
    return texts_.slot(kSlotFilesPrefix) + std::to_string(count);
  }

  FakeEnv env_;
  SettingsRecord settings_;
  Texts texts_{Language::kEnglish};
  FileList files_;
  FillPool fill_{env_};
  ExtraOptions extra_ = LoadExtraOptions(env_);
  FakeKillWorker worker_;
  SteppedDropWalker walker_{env_};
  FakeMainView view_;
  Insertions insertions_;
  MainController controller_{env_,  settings_, texts_,   files_,
                             fill_, extra_,    &worker_, &walker_};
};

// Each batch reaches the list as one insertion after the one before, and
// the totals show it; the window goes on answering meanwhile.
TEST_F(ListingTest, PartsArriveAndTheTotalsFollow) {
  env_.AddFile("/d/a", "1");
  env_.AddFile("/d/sub/b", "22");
  env_.AddFile("/d/sub/c", "333");
  controller_.ListPaths({"/d"}, false);
  EXPECT_TRUE(controller_.listing());
  EXPECT_EQ(files_.size(), 0u) << "nothing is walked on the window's thread";

  walker_.Step();  // the dropped folder described
  walker_.Step();  // /d listed
  walker_.DeliverFound();
  EXPECT_THAT(RowPaths(files_), ElementsAre("/d/a"));
  EXPECT_EQ(view_.files_total, FilesShown(1));
  EXPECT_THAT(insertions_.seen, ElementsAre(std::make_pair(size_t{0}, 1u)));
  controller_.Command(kCommandAbout);
  EXPECT_EQ(view_.about_opened.size(), 1u);

  walker_.Finish();
  EXPECT_THAT(RowPaths(files_), ElementsAre("/d/a", "/d/sub/b", "/d/sub/c"));
  EXPECT_EQ(view_.files_total, FilesShown(3));
  EXPECT_EQ(view_.size_total, texts_.slot(kSlotSizePrefix) + "6");
  EXPECT_THAT(insertions_.seen, ElementsAre(std::make_pair(size_t{0}, 1u),
                                            std::make_pair(size_t{1}, 2u)));
  EXPECT_FALSE(controller_.listing());
  EXPECT_TRUE(view_.asked.empty());
}

// What was left out is told once the walk is done, with the totals of
// everything listed; a full table ends the walk at once and is told first.
TEST_F(ListingTest, TheMessagesComeOnceTheWalkIsDone) {
  env_.AddSymlink("/d/link", "/d/a");
  env_.AddFile("/d/a", "1");
  env_.AddFile("/d/sub/b", "22");
  std::string totals_while_asked;
  view_.while_asking = [&] { totals_while_asked = view_.files_total; };
  controller_.ListPaths({"/d", "/nowhere"}, false);
  walker_.Step();
  walker_.Step();
  walker_.DeliverFound();
  EXPECT_EQ(files_.size(), 1u);
  EXPECT_TRUE(view_.asked.empty()) << "the walk goes on";
  walker_.Finish();
  ASSERT_EQ(view_.asked.size(), 1u);
  EXPECT_EQ(view_.asked[0].text, NotListedText(
                                     [] {
                                       DropReport r;
                                       r.links = 1;
                                       r.missing = 1;
                                       return r;
                                     }(),
                                     Language::kEnglish));
  EXPECT_EQ(totals_while_asked, FilesShown(2));
}

TEST(ListingTableTest, AFullTableEndsTheWalkAndIsToldFirst) {
  FakeEnv env;
  SettingsRecord settings;
  settings.language = Language::kEnglish;
  Texts texts(Language::kEnglish);
  FileList files(2);
  FillPool fill(env);
  ExtraOptions extra = LoadExtraOptions(env);
  FakeKillWorker worker;
  SteppedDropWalker walker(env);
  FakeMainView view;
  MainController controller(env, settings, texts, files, fill, extra, &worker,
                            &walker);
  controller.Attach(view, nullptr);
  // Met before the file that finds the table full: told.
  env.AddSymlink("/d/link", "/d/a");
  for (const char* name : {"/d/a", "/d/b", "/d/c"}) env.AddFile(name, "x");
  // Met after it, or in the rest of the drop: not looked at.
  env.AddSpecial("/d/fifo");
  controller.ListPaths({"/d", "/e"}, false);
  walker.Step();
  walker.Step();
  walker.DeliverFound();
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(walker.cancels, 1) << "nothing more of the drop is taken";
  ASSERT_EQ(view.asked.size(), 2u);
  EXPECT_EQ(view.asked[0].icon, MessageIcon::kError);
  EXPECT_EQ(view.asked[0].text, texts.slot(kSlotNoMemory));
  EXPECT_EQ(view.asked[1].icon, MessageIcon::kWarning);
  DropReport links;
  links.links = 1;
  EXPECT_EQ(view.asked[1].text, NotListedText(links, Language::kEnglish));
  EXPECT_FALSE(controller.listing());
}

// A drop made during a walk waits behind it and is walked after the
// messages of the one before, in the order dropped.
TEST_F(ListingTest, DropsWaitBehindTheWalkInOrder) {
  env_.AddFile("/a/f", "1");
  env_.AddFile("/b/g", "2");
  env_.AddFile("/c/h", "3");
  bool b_started_while_asked = true;
  view_.while_asking = [&] {
    b_started_while_asked = walker_.started.size() > 1;
  };
  controller_.ListPaths({"/a", "/missing"}, false);
  controller_.ListPaths({"/b"}, false);
  controller_.ListPaths({"/c"}, true);
  EXPECT_EQ(walker_.started.size(), 1u);
  walker_.Finish();
  ASSERT_EQ(view_.asked.size(), 1u);
  EXPECT_FALSE(b_started_while_asked);
  ASSERT_EQ(walker_.started.size(), 2u);
  EXPECT_EQ(walker_.started[1], std::vector<std::string>{"/b"});
  walker_.Finish();
  walker_.Finish();
  EXPECT_THAT(RowPaths(files_), ElementsAre("/a/f", "/b/g", "/c/h"));
  EXPECT_FALSE(controller_.listing());
}

// "Clear list", STOP during a run and the close box each give up the walk
// and the drops waiting behind it: nothing more is listed and no message
// follows.
TEST_F(ListingTest, ClearListStopAndCloseGiveUpTheWalk) {
  enum class By { kClearList, kStop, kClose };
  for (By by : {By::kClearList, By::kStop, By::kClose}) {
    FakeEnv env;
    SettingsRecord settings;
    settings.language = Language::kEnglish;
    Texts texts(Language::kEnglish);
    FileList files;
    FillPool fill(env);
    ExtraOptions extra = LoadExtraOptions(env);
    FakeKillWorker worker;
    SteppedDropWalker walker(env);
    FakeMainView view;
    MainController controller(env, settings, texts, files, fill, extra, &worker,
                              &walker);
    controller.Attach(view, nullptr);
    view.controller = &controller;
    env.AddFile("/first", "1");
    env.AddFile("/d/a", "2");
    env.AddFile("/d/sub/b", "3");
    env.AddSymlink("/d/link", "/first");
    env.AddFile("/e/c", "4");
    controller.ListPaths({"/first"}, false);
    walker.Finish();
    if (by == By::kStop) {
      view.answers.push_back(true);
      controller.Command(kIdKill);
      ASSERT_TRUE(controller.run().running());
    }
    controller.ListPaths({"/d"}, false);
    controller.ListPaths({"/e"}, false);
    walker.Step();
    walker.Step();
    walker.DeliverFound();
    ASSERT_EQ(files.size(), 2u);

    switch (by) {
      case By::kClearList:
        controller.Command(kIdClearList);
        EXPECT_EQ(files.size(), 0u);
        break;
      case By::kStop:
        controller.Command(kIdStop);
        EXPECT_FALSE(controller.run().running());
        break;
      case By::kClose:
        EXPECT_EQ(controller.CloseRequested(), CloseDecision::kClose);
        break;
    }
    EXPECT_EQ(walker.cancels, 1) << static_cast<int>(by);
    EXPECT_FALSE(walker.walking());
    walker.Finish();  // nothing is on its way any more
    EXPECT_EQ(walker.started.size(), 2u) << "/e was given up too";
    EXPECT_FALSE(controller.listing());
    EXPECT_TRUE(
        view.asked.size() <= 1 &&
        (view.asked.empty() || view.asked[0].buttons == MessageButtons::kYesNo))
        << "no message of the listing";
  }
}

// The close box during a walk the walker cannot let go of (its file system
// does not answer) keeps the window until it does; no file starts
// meanwhile; a second close gives up on the walker.
TEST_F(ListingTest, TheCloseWaitsForTheWalkerOnce) {
  env_.AddFile("/first", "1");
  env_.AddFile("/d/a", "2");
  controller_.ListPaths({"/first"}, false);
  walker_.Finish();
  walker_.held_by_file_system = true;
  controller_.ListPaths({"/d"}, false);
  EXPECT_EQ(controller_.CloseRequested(), CloseDecision::kStayOpen);
  EXPECT_FALSE(controller_.closed());
  EXPECT_TRUE(controller_.listing());
  // Nothing new starts while the window closes.
  controller_.ListPaths({"/d"}, false);
  EXPECT_EQ(walker_.started.size(), 2u);
  view_.answers.push_back(true);
  controller_.Command(kIdKill);
  EXPECT_FALSE(controller_.run().running());

  walker_.LetGo();
  EXPECT_EQ(view_.close_requests, 1);
  EXPECT_EQ(view_.last_close, CloseDecision::kClose);
  EXPECT_TRUE(controller_.closed());
  EXPECT_FALSE(controller_.worker_abandoned());
}

TEST_F(ListingTest, ASecondCloseGivesUpOnTheWalker) {
  env_.AddFile("/d/a", "1");
  walker_.held_by_file_system = true;
  controller_.ListPaths({"/d"}, false);
  EXPECT_EQ(controller_.CloseRequested(), CloseDecision::kStayOpen);
  EXPECT_EQ(controller_.CloseRequested(), CloseDecision::kClose);
  EXPECT_TRUE(controller_.closed());
  EXPECT_TRUE(controller_.worker_abandoned());
  walker_.LetGo();
  EXPECT_EQ(view_.close_requests, 0);
}

// During a run, the rows of a drop onto the window join it, and the run
// waits at the end of the rows until their walk is done; rows handed off by
// a second start wait for the next run.
TEST_F(ListingTest, ARunTakesDroppedRowsAndLeavesHandedOnesForTheNext) {
  env_.AddFile("/first", "1");
  env_.AddFile("/d/a", "22");
  env_.AddFile("/d/sub/b", "333");
  env_.AddFile("/h/c", "4444");
  controller_.ListPaths({"/first"}, false);
  walker_.Finish();
  Kill();
  ASSERT_TRUE(view_.Fire(ViewTimer::kRunTick));
  ASSERT_EQ(worker_.started.size(), 1u);

  controller_.ListPaths({"/h"}, true);
  controller_.ListPaths({"/d"}, false);
  walker_.Finish();  // /h
  ASSERT_EQ(files_.size(), 2u);
  EXPECT_TRUE(files_.row(1).held);
  worker_.Finish(KillJobOutcome{});
  ASSERT_TRUE(view_.Fire(ViewTimer::kRunTick));  // passes the held row
  EXPECT_TRUE(controller_.run().running()) << "the dropped folder is walked";
  EXPECT_TRUE(view_.activities.empty() ||
              view_.activities.back() != Activity::kDone);

  walker_.Step();
  walker_.Step();
  walker_.DeliverFound();  // /d/a
  ASSERT_EQ(worker_.started.size(), 2u);
  EXPECT_EQ(worker_.started[1].row.path, "/d/a");
  worker_.Finish(KillJobOutcome{});
  EXPECT_TRUE(controller_.run().running());
  walker_.Finish();  // /d/sub/b, and the walk ends
  ASSERT_EQ(worker_.started.size(), 3u);
  EXPECT_EQ(worker_.started[2].row.path, "/d/sub/b");
  worker_.Finish(KillJobOutcome{});
  EXPECT_FALSE(controller_.run().running());
  EXPECT_EQ(view_.activities.back(), Activity::kDone);
  EXPECT_EQ(worker_.started.size(), 3u) << "the handed row waits";
}

// A walk that has not moved for kStallMs says so in the status bar's
// activity field, over the run's own text, which comes back once the walk
// goes on; the run's later activity shows then too.
TEST_F(ListingTest, AWalkWaitingForItsFileSystemSaysSo) {
  env_.AddFile("/d/a", "1");
  const std::string waits(
      TextOf(Language::kEnglish, OwnText::kActivityListingWaitsForFs));
  controller_.ListPaths({"/d"}, false);
  ASSERT_EQ(view_.timers.count(ViewTimer::kProgressPoll), 1u);
  env_.SetTickCount(1000);
  ASSERT_TRUE(view_.Fire(ViewTimer::kProgressPoll));
  env_.SetTickCount(1000 + DropListing::kStallMs - 1);
  ASSERT_TRUE(view_.Fire(ViewTimer::kProgressPoll));
  EXPECT_EQ(view_.activity, "");
  env_.SetTickCount(1000 + DropListing::kStallMs);
  ASSERT_TRUE(view_.Fire(ViewTimer::kProgressPoll));
  EXPECT_EQ(view_.activity, waits);

  walker_.Step();
  ASSERT_TRUE(view_.Fire(ViewTimer::kProgressPoll));
  EXPECT_EQ(view_.activity, "");
  walker_.Finish();
  EXPECT_EQ(view_.timers.count(ViewTimer::kProgressPoll), 0u);
}

// The same through the walker's own thread over a file system that stops
// answering: the walk is shown waiting, the first close keeps the window,
// and once the file system answers, the walker lets go and the window
// closes.
TEST(ListingThreadTest, AStalledWalkIsShownAndTheCloseWaitsForIt) {
  FakeEnv fake;
  fake.AddFile("/d/sub/a", "1");
  SlowEnv env(fake, std::chrono::milliseconds(0));
  SettingsRecord settings;
  settings.language = Language::kEnglish;
  Texts texts(Language::kEnglish);
  FileList files;
  FillPool fill(env);
  ExtraOptions extra = LoadExtraOptions(env);
  FakeKillWorker worker;
  FakeMainView view;
  MainController controller(env, settings, texts, files, fill, extra, &worker);
  controller.Attach(view, nullptr);
  view.controller = &controller;

  env.HoldFolders();
  controller.ListPaths({"/d"}, false);
  ASSERT_TRUE(env.WaitForHeldFolderCall());
  fake.SetTickCount(0);
  ASSERT_TRUE(view.Fire(ViewTimer::kProgressPoll));
  fake.SetTickCount(DropListing::kStallMs);
  ASSERT_TRUE(view.Fire(ViewTimer::kProgressPoll));
  EXPECT_EQ(view.activity,
            TextOf(Language::kEnglish, OwnText::kActivityListingWaitsForFs));
  view.RunPosted();
  EXPECT_EQ(files.size(), 0u);

  EXPECT_EQ(controller.CloseRequested(), CloseDecision::kStayOpen);
  env.ReleaseFolders();
  while (view.close_requests == 0 && view.WaitPosted()) view.RunPosted();
  EXPECT_EQ(view.last_close, CloseDecision::kClose);
  EXPECT_TRUE(controller.closed());
  EXPECT_FALSE(controller.worker_abandoned());
  EXPECT_EQ(files.size(), 0u) << "nothing of the walk given up is listed";
}

}  // namespace
}  // namespace quilvarden
