#include "core/controller/main_controller.h"

#include <string>
#include <vector>

#include "core/filelist/drop_intake.h"
#include "core/report/report_texts.h"
#include "core/settings/extra_options.h"
#include "core/texts/storage_texts.h"
#include "core/window/layout.h"
#include "core/window/main_template.h"
#include "core/window/menu_commands.h"
#include "gtest/gtest.h"
#include "test_support/controller_world.h"
#include "test_support/fake_env.h"
#include "test_support/fake_kill_worker.h"
#include "test_support/fake_main_view.h"
#include "test_support/slow_env.h"

namespace quilvarden {
namespace {

// The program-wide state, a hand-stepped worker and the controller over a
// fake view, attached.
class ControllerTest : public ::testing::Test {
 protected:
  explicit ControllerTest(Language language = Language::kEnglish)
      : texts_(language) {
    settings_.language = language;
    settings_.passes = 1;
    settings_.oneInstance = 1;
    fill_.BuildFillPool();
    controller_.Attach(view_, nullptr);
    view_.controller = &controller_;
  }

  void List(const std::vector<std::string>& paths) {
    controller_.ListPaths(paths, false);
    ASSERT_TRUE(view_.FinishListing(controller_));
  }
  // "K I L L", answered Yes.
  void Kill() {
    view_.answers.push_back(true);
    controller_.Command(kIdKill);
    ASSERT_TRUE(controller_.run().running());
  }
  std::optional<SettingsRecord> Stored() {
    SettingsRecord record;
    if (!LoadSettings(env_, &record)) return std::nullopt;
    return record;
  }

  FakeEnv env_;
  SettingsRecord settings_;
  Texts texts_;
  FileList files_;
  FillPool fill_{env_};
  ExtraOptions extra_ = LoadExtraOptions(env_);
  FakeKillWorker worker_;
  FakeMainView view_;
  MainController controller_{env_,  settings_, texts_,  files_,
                             fill_, extra_,    &worker_};
};

// The labels of a menu, depth first, and the command of each entry.
void Flatten(const std::vector<MenuEntry>& menu,
             std::vector<std::pair<int, std::string>>* out) {
  for (const MenuEntry& e : menu) {
    out->emplace_back(e.command, e.label);
    Flatten(e.items, out);
  }
}

class ControllerTextsTest : public ControllerTest,
                            public ::testing::WithParamInterface<Language> {
 protected:
  ControllerTextsTest() : ControllerTest(GetParam()) {}
};

// Attaching shows every text of the language, the totals, the check boxes
// from the record and the menu with its marks; STOP is hidden.
TEST_P(ControllerTextsTest, AttachShowsEveryTextOfTheLanguage) {
  const Language language = GetParam();
  EXPECT_EQ(view_.language, language);
  EXPECT_EQ(view_.control_texts.size(), MainTemplate().controls.size());
  for (const MainControl& c : MainTemplate().controls) {
    EXPECT_EQ(view_.control_texts[c.id], MainControlText(c, Texts(language)))
        << c.id;
  }
  EXPECT_EQ(view_.control_texts[kIdMayRemainLabel],
            TextOf(language, OwnText::kLegendMayRemain));
  EXPECT_EQ(view_.headers[0], SlotText(language, kSlotFilenameHeader));
  EXPECT_EQ(view_.headers[1], SlotText(language, kSlotSizeHeader));
  EXPECT_EQ(view_.headers[2], SlotText(language, kSlotStatusHeader));
  EXPECT_EQ(view_.files_total,
            std::string(SlotText(language, kSlotFilesPrefix)) + "0");
  EXPECT_EQ(view_.activity, "");
  EXPECT_FALSE(view_.shown[kIdStop]);

  const MenuTexts& m = MenuFor(language);
  std::vector<std::pair<int, std::string>> entries;
  Flatten(view_.menu, &entries);
  const std::vector<std::pair<int, std::string>> expected = {
      {0, std::string(m.options)},
      {0, std::string(m.language)},
      {kCommandRussian, std::string(m.russian)},
      {kCommandEnglish, std::string(m.english)},
      {kCommandFunnyMessage, std::string(m.funny_message)},
      {kCommandPasses, std::string(m.passes)},
      {kCommandOneInstance, std::string(m.one_instance)},
      {kCommandVerify, std::string(VerifyMenuText(language))},
      {kCommandSaveReport, std::string(SaveReportMenuText(language))},
      {0, std::string(m.help)},
      {kCommandAbout, std::string(m.about)},
  };
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(view_.menu_language, language);
  EXPECT_EQ(view_.menu_checks[kCommandRussian], language == Language::kRussian);
  EXPECT_EQ(view_.menu_checks[kCommandEnglish], language == Language::kEnglish);
  EXPECT_TRUE(view_.menu_checks[kCommandOneInstance]);
  EXPECT_FALSE(view_.menu_checks[kCommandVerify]);
}

// The other language: every text and the menu change and the settings are
// stored at once; the language already shown changes and stores nothing,
// and only puts the marks back.
TEST_P(ControllerTextsTest, LanguageSwitchShowsEverythingAndStoresAtOnce) {
  const Language other = GetParam() == Language::kRussian ? Language::kEnglish
                                                          : Language::kRussian;
  const int same_command =
      GetParam() == Language::kRussian ? kCommandRussian : kCommandEnglish;
  const int other_command =
      same_command == kCommandRussian ? kCommandEnglish : kCommandRussian;
  const int menus = view_.menus_shown;

  view_.menu_checks[same_command] = false;  // the menu moved its own mark
  controller_.Command(same_command);
  EXPECT_EQ(view_.menus_shown, menus);
  EXPECT_TRUE(view_.menu_checks[same_command]);
  EXPECT_FALSE(view_.menu_checks[other_command]);
  EXPECT_FALSE(Stored().has_value());

  controller_.Command(other_command);
  EXPECT_EQ(view_.language, other);
  EXPECT_EQ(view_.menu_language, other);
  EXPECT_EQ(view_.control_texts[kIdKill], SlotText(other, kSlotKill));
  EXPECT_EQ(view_.control_texts[kIdMayRemainLabel],
            TextOf(other, OwnText::kLegendMayRemain));
  EXPECT_EQ(view_.headers[2], SlotText(other, kSlotStatusHeader));
  EXPECT_EQ(view_.files_total,
            std::string(SlotText(other, kSlotFilesPrefix)) + "0");
  EXPECT_TRUE(view_.menu_checks[other_command]);
  EXPECT_FALSE(view_.menu_checks[same_command]);
  ASSERT_TRUE(Stored().has_value());
  EXPECT_EQ(Stored()->language, other);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ControllerTextsTest,
                         ::testing::Values(Language::kRussian,
                                           Language::kEnglish));

// Each run button reaches its own member of the run; "K I L L" during a
// run asks nothing again; ids that are no command do nothing.
TEST_F(ControllerTest, EachButtonActsOnTheRun) {
  env_.AddFile("/d/a", "aa");
  List({"/d/a"});
  ASSERT_EQ(files_.size(), 1u);
  for (int id : {static_cast<int>(kIdFileList), static_cast<int>(kIdStatusBar),
                 0, -1, 49999}) {
    controller_.Command(id);
  }
  EXPECT_TRUE(view_.asked.empty());
  EXPECT_TRUE(view_.dialogs.empty());
  EXPECT_TRUE(view_.about_opened.empty());

  Kill();
  ASSERT_EQ(view_.asked.size(), 1u);
  EXPECT_EQ(view_.asked[0].caption, texts_.slot(kSlotQuestion));
  EXPECT_EQ(view_.asked[0].text, StartQuestion(texts_, files_));
  EXPECT_FALSE(view_.asked[0].owned);
  EXPECT_TRUE(view_.shown[kIdStop]);
  EXPECT_FALSE(view_.enabled[kIdKill]);
  EXPECT_FALSE(view_.enabled[kIdClearList]);
  controller_.Command(kIdKill);
  EXPECT_EQ(view_.asked.size(), 1u);
  controller_.Command(kIdClearList);  // ignored while running
  EXPECT_EQ(files_.size(), 1u);
  controller_.Command(kIdStop);
  EXPECT_TRUE(controller_.run().stop_requested());
  view_.Fire(ViewTimer::kRunTick);
  ASSERT_FALSE(controller_.run().running());
  EXPECT_FALSE(view_.shown[kIdStop]);
  EXPECT_TRUE(view_.enabled[kIdKill]);

  controller_.Command(kIdClearList);
  EXPECT_EQ(files_.size(), 0u);
  EXPECT_EQ(view_.close_requests, 0);
  controller_.Command(kIdExit);  // idle: closes without a question
  EXPECT_EQ(view_.close_requests, 1);
  EXPECT_EQ(view_.last_close, CloseDecision::kClose);
}

// The options stored at once: each toggle stores, marks the menu, and the
// run follows "Verify after writing".
TEST_F(ControllerTest, OptionTogglesStoreAtOnceAndMarkTheMenu) {
  controller_.Command(kCommandOneInstance);
  EXPECT_FALSE(view_.menu_checks[kCommandOneInstance]);
  EXPECT_EQ(Stored()->oneInstance, 0);
  controller_.Command(kCommandOneInstance);
  EXPECT_TRUE(view_.menu_checks[kCommandOneInstance]);
  EXPECT_EQ(Stored()->oneInstance, 1);

  controller_.Command(kCommandVerify);
  EXPECT_TRUE(view_.menu_checks[kCommandVerify]);
  EXPECT_TRUE(controller_.run().verify_after_writing());
  EXPECT_TRUE(LoadExtraOptions(env_).verify_after_writing());
  controller_.Command(kCommandVerify);
  EXPECT_FALSE(view_.menu_checks[kCommandVerify]);
  EXPECT_FALSE(controller_.run().verify_after_writing());
  EXPECT_FALSE(LoadExtraOptions(env_).verify_after_writing());

  controller_.Command(kCommandAbout);
  EXPECT_EQ(view_.about_opened, std::vector<Language>{Language::kEnglish});
}

// The option dialogs run over the record while no job is handed ahead:
// the next file starts with what the dialog left.
TEST_F(ControllerTest, OptionDialogsHoldTheJobsAheadWhileOpen) {
  worker_.queues = true;
  for (const char* name : {"/d/a", "/d/b", "/d/c"}) env_.AddFile(name, "x");
  List({"/d/a", "/d/b", "/d/c"});
  Kill();
  ASSERT_TRUE(view_.Fire(ViewTimer::kRunTick));
  ASSERT_TRUE(worker_.in_flight());
  ASSERT_TRUE(worker_.has_queued());

  size_t queued_in_dialog = 99;
  view_.while_in_dialog = [&](SettingsRecord* s) {
    queued_in_dialog = worker_.queued_count();
    s->passes = 3;
  };
  controller_.Command(kCommandPasses);
  ASSERT_EQ(view_.dialogs.size(), 1u);
  EXPECT_EQ(view_.dialogs[0].first, OptionDialogId::kPasses);
  EXPECT_EQ(view_.dialogs[0].second, &settings_);
  EXPECT_EQ(queued_in_dialog, 0u);
  worker_.Finish(KillJobOutcome{});
  ASSERT_GE(worker_.started.size(), 2u);
  EXPECT_EQ(worker_.started[1].passes, 3);

  controller_.Command(kCommandFunnyMessage);
  ASSERT_EQ(view_.dialogs.size(), 2u);
  EXPECT_EQ(view_.dialogs[1].first, OptionDialogId::kFunnyMessage);
}

// A listing shows its rows and totals before any message; a full table
// and left-out items each get their box, owned by the window.
TEST_F(ControllerTest, ListingShowsTotalsThenItsMessages) {
  env_.AddFolder("/d");
  env_.AddFile("/d/a", "abc");
  env_.AddSymlink("/d/link", "/d/a");
  std::string totals_while_asked;
  view_.while_asking = [&] { totals_while_asked = view_.files_total; };
  List({"/d", "/nowhere"});
  EXPECT_EQ(files_.size(), 1u);
  ASSERT_EQ(view_.asked.size(), 1u);
  const MessageRequest& box = view_.asked[0];
  EXPECT_TRUE(box.owned);
  EXPECT_EQ(box.icon, MessageIcon::kWarning);
  EXPECT_EQ(box.buttons, MessageButtons::kOk);
  EXPECT_EQ(box.caption,
            TextOf(Language::kEnglish, OwnText::kNotListedCaption));
  DropReport report;
  report.links = 1;
  report.missing = 1;
  EXPECT_EQ(box.text, NotListedText(report, Language::kEnglish));
  EXPECT_EQ(totals_while_asked, texts_.slot(kSlotFilesPrefix) + "1");

  // A listing of only good files asks nothing.
  env_.AddFile("/e", "x");
  List({"/e"});
  EXPECT_EQ(view_.asked.size(), 1u);
}

// Hand-offs that leave things out while the message of an earlier one is
// open join that message; where the view cannot change an open box, they
// are told once, in one more box. Boxes never pile up.
TEST_F(ControllerTest, LeftOutCountsOfLaterListingsJoinTheOpenMessage) {
  const auto missing = [](size_t count) {
    DropReport report;
    report.missing = count;
    return NotListedText(report, Language::kEnglish);
  };
  for (const bool updates : {true, false}) {
    SCOPED_TRACE(updates ? "the box changes" : "the box cannot change");
    view_.updates_boxes = updates;
    view_.asked.clear();
    std::string shown_at_close;
    bool handed = false;
    view_.while_asking = [&] {
      if (!handed) {
        handed = true;
        // Hand-offs heard while the box is open, as its own loop hears them.
        controller_.ListPaths({"/gone2"}, true);
        ASSERT_TRUE(view_.FinishWalks(controller_));
        controller_.ListPaths({"/gone3", "/gone4"}, true);
        ASSERT_TRUE(view_.FinishWalks(controller_));
      }
      shown_at_close = view_.open_boxes.back().text;
    };
    controller_.ListPaths({"/gone1"}, true);
    ASSERT_TRUE(view_.FinishListing(controller_));
    if (updates) {
      ASSERT_EQ(view_.asked.size(), 1u);
      EXPECT_EQ(shown_at_close, missing(4));
    } else {
      ASSERT_EQ(view_.asked.size(), 2u);
      EXPECT_EQ(view_.asked[0].text, missing(1));
      EXPECT_EQ(view_.asked[1].text, missing(3));
    }
  }
  // Closed, the next listing has a box of its own again.
  view_.while_asking = nullptr;
  view_.asked.clear();
  controller_.ListPaths({"/gone5"}, true);
  ASSERT_TRUE(view_.FinishListing(controller_));
  ASSERT_EQ(view_.asked.size(), 1u);
  EXPECT_EQ(view_.asked[0].text, missing(1));
}

TEST(ControllerTableTest, AFullTableSaysSoAfterListingWhatFits) {
  FakeEnv env;
  FakeKillWorker worker;
  ControllerWorld w(env, 2, &worker);
  const FakeMainView& view = w.view;
  const Texts& texts = w.texts;
  const FileList& files = w.files;
  for (const char* name : {"/a", "/b", "/c"}) env.AddFile(name, "x");
  w.controller.ListPaths({"/a", "/b", "/c"}, false);
  ASSERT_TRUE(w.view.FinishListing(w.controller));
  EXPECT_EQ(files.size(), 2u);
  ASSERT_EQ(view.asked.size(), 1u);
  EXPECT_EQ(view.asked[0].icon, MessageIcon::kError);
  EXPECT_EQ(view.asked[0].caption, texts.slot(kSlotErrorCaption));
  EXPECT_EQ(view.asked[0].text, texts.slot(kSlotNoMemory));
  EXPECT_TRUE(view.asked[0].owned);
}

// An idle close records the window, the check boxes and the column
// widths, stops both timers and lets the window close; nothing is listed
// and no command acts afterwards.
TEST_F(ControllerTest, IdleCloseRecordsTheWindowAndEndsEverything) {
  view_.closing_state.normal_inner = {100, 80, 700, 400};
  view_.closing_state.frame = {2, 20, 2, 2};
  view_.closing_state.maximized = true;
  view_.closing_state.column_widths = {300, 118, 150};
  view_.checked[kIdProcessReadOnly] = true;
  view_.checked[kIdDeleteFiles] = true;
  view_.timers[ViewTimer::kProgressPoll] = 50;

  EXPECT_EQ(controller_.CloseRequested(), CloseDecision::kClose);
  EXPECT_EQ(settings_.windowLeft, 98);
  EXPECT_EQ(settings_.windowTop, 60);
  EXPECT_EQ(settings_.windowWidth, 704);
  EXPECT_EQ(settings_.windowHeight, 422);
  EXPECT_EQ(settings_.maximized, 1);
  EXPECT_EQ(settings_.processReadOnly, 1);
  EXPECT_EQ(settings_.deleteFiles, 1);
  EXPECT_EQ(settings_.columnWidths[0], 300);
  EXPECT_EQ(settings_.columnWidths[2], 150);
  EXPECT_TRUE(view_.timers.empty());
  EXPECT_FALSE(controller_.worker_abandoned());
  // Nothing is stored by the close itself: the program's end stores.
  EXPECT_FALSE(Stored().has_value());

  EXPECT_EQ(controller_.CloseRequested(), CloseDecision::kAlreadyClosed);
  env_.AddFile("/late", "x");
  List({"/late"});
  controller_.Command(kCommandOneInstance);
  EXPECT_EQ(files_.size(), 0u);
  EXPECT_FALSE(Stored().has_value());
}

// A close during a file stops it and keeps the window until the worker
// lets go; the window then closes itself. Closed again while the worker
// still waits, the window closes without it.
TEST_F(ControllerTest, CloseDuringAFileWaitsForTheWorkerOnce) {
  env_.AddFile("/a", "abc");
  env_.AddFile("/b", "abc");
  List({"/a", "/b"});
  Kill();
  ASSERT_TRUE(view_.Fire(ViewTimer::kRunTick));
  ASSERT_TRUE(worker_.in_flight());

  EXPECT_EQ(controller_.CloseRequested(), CloseDecision::kStayOpen);
  EXPECT_TRUE(worker_.stopped);
  EXPECT_EQ(view_.close_requests, 0);
  KillJobOutcome stopped;
  stopped.status = RowStatus::kStopped;
  worker_.Finish(stopped);
  EXPECT_EQ(view_.close_requests, 1);
  EXPECT_EQ(view_.last_close, CloseDecision::kClose);
  EXPECT_FALSE(controller_.worker_abandoned());
  // The later file was never started.
  EXPECT_EQ(worker_.started.size(), 1u);
}

// A second close (two end signals read together, a signal and the close
// box) waits as the first did while the worker moves on: the file stops,
// the window closes once the worker lets go of it, and the worker is not
// given up on. It gives up on the worker only once the worker has made no
// progress for the stall time: at once when the worker is already stalled,
// or at the poll that finds it stalled later.
TEST_F(ControllerTest, SecondCloseGivesUpOnTheWorkerOnlyOnceItStalls) {
  enum class Worker { kMovesOnAndLetsGo, kStalledBefore, kStallsAfter };
  for (const Worker worker : {Worker::kMovesOnAndLetsGo, Worker::kStalledBefore,
                              Worker::kStallsAfter}) {
    SCOPED_TRACE(static_cast<int>(worker));
    FakeEnv env;
    SettingsRecord settings;
    settings.language = Language::kEnglish;
    settings.passes = 1;
    Texts texts(Language::kEnglish);
    FileList files;
    FillPool fill(env);
    fill.BuildFillPool();
    ExtraOptions extra = LoadExtraOptions(env);
    FakeKillWorker fake;
    FakeMainView view;
    view.closing_state.normal_inner = {30, 40, 700, 400};
    MainController controller(env, settings, texts, files, fill, extra, &fake);
    controller.Attach(view, nullptr);
    view.controller = &controller;
    env.AddFile("/a", "abc");
    env.AddFile("/b", "abc");
    controller.ListPaths({"/a", "/b"}, false);
    ASSERT_TRUE(view.FinishListing(controller));
    view.answers.push_back(true);
    controller.Command(kIdKill);
    ASSERT_TRUE(view.Fire(ViewTimer::kRunTick));
    ASSERT_TRUE(fake.in_flight());
    uint32_t now = 1000;
    env.SetTickCount(now);
    fake.progress.activity = 1;
    ASSERT_TRUE(view.Fire(ViewTimer::kProgressPoll));

    EXPECT_EQ(controller.CloseRequested(), CloseDecision::kStayOpen);
    EXPECT_TRUE(fake.stopped);
    if (worker == Worker::kStalledBefore) {
      env.SetTickCount(now + KillRun::kStallMs);
      EXPECT_EQ(controller.CloseRequested(), CloseDecision::kClose);
      EXPECT_TRUE(controller.worker_abandoned());
      EXPECT_EQ(settings.windowWidth, 700);
      continue;
    }
    // Just short of the stall time, the worker has not moved.
    env.SetTickCount(now + KillRun::kStallMs - 1);
    EXPECT_EQ(controller.CloseRequested(), CloseDecision::kStayOpen);
    EXPECT_FALSE(controller.closed());
    EXPECT_FALSE(controller.worker_abandoned());
    // It moves on: the stall time counts from its last progress.
    fake.progress.activity = 2;
    ASSERT_TRUE(view.Fire(ViewTimer::kProgressPoll));
    now += KillRun::kStallMs - 1;
    env.SetTickCount(now + KillRun::kStallMs - 1);
    ASSERT_TRUE(view.Fire(ViewTimer::kProgressPoll));
    EXPECT_EQ(view.close_requests, 0);
    if (worker == Worker::kStallsAfter) {
      env.SetTickCount(now + KillRun::kStallMs);
      ASSERT_TRUE(view.Fire(ViewTimer::kProgressPoll));
      EXPECT_EQ(view.close_requests, 1);
      EXPECT_EQ(view.last_close, CloseDecision::kClose);
      EXPECT_TRUE(controller.worker_abandoned());
      EXPECT_EQ(settings.windowWidth, 700);
      continue;
    }
    KillJobOutcome stopped;
    stopped.status = RowStatus::kStopped;
    fake.Finish(stopped);
    EXPECT_EQ(view.close_requests, 1);
    EXPECT_EQ(view.last_close, CloseDecision::kClose);
    EXPECT_FALSE(controller.worker_abandoned());
    EXPECT_EQ(files.row(0).status, RowStatus::kStopped);
    EXPECT_EQ(settings.windowWidth, 700);
    EXPECT_EQ(fake.started.size(), 1u);
  }
}

// The session's end closes the window as the close box does, with a worker
// that does not answer given up on once the wait is over.
TEST_F(ControllerTest, SessionEndGivesUpOnAWorkerThatDoesNotAnswer) {
  env_.AddFile("/a", "abc");
  env_.AddFile("/b", "abc");
  List({"/a", "/b"});
  Kill();
  ASSERT_TRUE(view_.Fire(ViewTimer::kRunTick));
  controller_.EndSession(20);
  EXPECT_TRUE(controller_.closed());
  EXPECT_TRUE(controller_.worker_abandoned());
  EXPECT_EQ(view_.close_requests, 2);
  EXPECT_EQ(view_.last_close, CloseDecision::kClose);
  EXPECT_EQ(worker_.started.size(), 1u);
  EXPECT_FALSE(Stored().has_value());
}

// The session's end returns only once the window has closed as by its close
// box: idle at once; during a file once the worker has stopped it and let
// go of it, also when the close box had already asked it to stop. The file
// keeps its name, its row says it was stopped, the next file never starts,
// and the window's state is in the record (which the program's end
// stores).
TEST(ControllerSessionEndTest, ReturnsOnceTheWindowHasClosed) {
  enum class Before { kIdle, kFileInFlight, kCloseBoxDuringAFile };
  for (const Before before :
       {Before::kIdle, Before::kFileInFlight, Before::kCloseBoxDuringAFile}) {
    SCOPED_TRACE(static_cast<int>(before));
    FakeEnv real;
    SlowEnv env(real, std::chrono::milliseconds(20));
    SettingsRecord settings;
    settings.language = Language::kEnglish;
    settings.passes = 3;
    Texts texts(Language::kEnglish);
    FileList files;
    FillPool fill(env);
    fill.BuildFillPool();
    ExtraOptions extra = LoadExtraOptions(env);
    FakeMainView view;
    view.closing_state.normal_inner = {30, 40, 700, 400};
    view.closing_state.column_widths = {250, 118, 103};
    MainController controller(env, settings, texts, files, fill, extra);
    controller.Attach(view, nullptr);
    view.controller = &controller;
    real.AddSizedFile("/big", uint64_t{64} << 20);  // 4 chunks a pass
    real.AddFile("/next", "next file");
    controller.ListPaths({"/big", "/next"}, false);
    ASSERT_TRUE(view.FinishListing(controller));
    if (before != Before::kIdle) {
      view.answers.push_back(true);
      controller.Command(kIdKill);
      ASSERT_TRUE(view.Fire(ViewTimer::kRunTick));
      ASSERT_TRUE(env.WaitForWrites(1));
    }
    if (before == Before::kCloseBoxDuringAFile) {
      view.RequestClose();
      ASSERT_EQ(view.last_close, CloseDecision::kStayOpen);
    }

    controller.EndSession(60000);
    EXPECT_TRUE(controller.closed());
    EXPECT_EQ(view.last_close, CloseDecision::kClose);
    EXPECT_FALSE(controller.worker_abandoned());
    EXPECT_FALSE(controller.run().in_flight());
    EXPECT_EQ(settings.windowWidth, 700);
    EXPECT_EQ(settings.columnWidths[0], 250);
    EXPECT_TRUE(real.Exists("/big"));
    EXPECT_TRUE(real.Exists("/next"));
    EXPECT_EQ(real.Content("/next"), "next file");
    EXPECT_EQ(files.row(0).status, before == Before::kIdle
                                       ? RowStatus::kQueued
                                       : RowStatus::kStopped);
    EXPECT_EQ(files.row(1).status, RowStatus::kQueued);
    EXPECT_LT(env.writes(), 12);
    EXPECT_FALSE(real.stored_options().has_value());
  }
}

// Exit during a run asks; answered Yes, it closes as the close box does.
TEST_F(ControllerTest, ExitDuringARunAsksThenClosesOnceTheFileIsLetGo) {
  env_.AddFile("/a", "abc");
  List({"/a"});
  Kill();
  ASSERT_TRUE(view_.Fire(ViewTimer::kRunTick));
  view_.answers.push_back(true);
  controller_.Command(kIdExit);
  ASSERT_EQ(view_.asked.size(), 2u);
  EXPECT_EQ(view_.asked[1].caption, texts_.slot(kSlotExitCaption));
  EXPECT_EQ(view_.asked[1].text, texts_.slot(kSlotExitQuestion));
  EXPECT_EQ(view_.close_requests, 0);
  KillJobOutcome stopped;
  stopped.status = RowStatus::kStopped;
  worker_.Finish(stopped);
  EXPECT_EQ(view_.close_requests, 1);
  EXPECT_EQ(view_.last_close, CloseDecision::kClose);
}

// A close that comes while a question is open (the session ends, the
// program is told to end) is not undone by the answer: no run starts after
// the start or read-only question, and after the exit question the run ends
// with no later file started, whatever was answered. The window closes
// once no file is held.
TEST_F(ControllerTest, ACloseWhileAQuestionIsOpenStartsNoLaterFile) {
  struct Case {
    const char* name;
    bool read_only;   // the files include a read-only one
    bool exit_asked;  // the question is Exit's, during a run
    bool file_in_flight;
    size_t close_at;  // the close comes during this question of the command
    bool answer;      // and the question is then answered so
  };
  const Case cases[] = {
      {"start question, Yes", false, false, false, 1, true},
      {"read-only question, Yes", true, false, false, 2, true},
      {"exit question between files, No", false, true, false, 1, false},
      {"exit question during a file, No", false, true, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnv env;
    SettingsRecord settings;
    settings.passes = 1;
    Texts texts(Language::kEnglish);
    FileList files;
    FillPool fill(env);
    fill.BuildFillPool();
    ExtraOptions extra = LoadExtraOptions(env);
    FakeKillWorker worker;
    FakeMainView view;
    MainController controller(env, settings, texts, files, fill, extra,
                              &worker);
    controller.Attach(view, nullptr);
    view.controller = &controller;
    env.AddFile("/a", "abc");
    env.AddFile("/b", "abc");
    if (c.read_only) env.SetReadOnly("/b", true);
    controller.ListPaths({"/a", "/b"}, false);
    ASSERT_TRUE(view.FinishListing(controller));
    view.asked.clear();

    size_t started_before = 0;
    if (c.exit_asked) {
      view.answers.push_back(true);
      controller.Command(kIdKill);
      ASSERT_TRUE(view.Fire(ViewTimer::kRunTick));
      if (!c.file_in_flight) {
        KillJobOutcome filled;
        filled.status = RowStatus::kFilled;
        worker.Finish(filled);
        ASSERT_FALSE(worker.in_flight());
      }
      started_before = worker.started.size();
    }
    CloseDecision during = CloseDecision::kAlreadyClosed;
    size_t asks = 0;
    view.while_asking = [&] {
      if (++asks != c.close_at) return;
      during = controller.CloseRequested();
      view.answers.push_front(c.answer);
    };
    // A question before the one the close comes in is answered Yes.
    if (c.close_at == 2) view.answers.push_back(true);
    controller.Command(c.exit_asked ? kIdExit : kIdKill);
    EXPECT_EQ(asks, c.close_at);
    EXPECT_EQ(during, c.file_in_flight ? CloseDecision::kStayOpen
                                       : CloseDecision::kClose);
    if (c.file_in_flight) {
      EXPECT_TRUE(worker.stopped);
      KillJobOutcome stopped;
      stopped.status = RowStatus::kStopped;
      worker.Finish(stopped);
      EXPECT_EQ(view.last_close, CloseDecision::kClose);
    }
    EXPECT_TRUE(controller.closed());
    if (!c.exit_asked) {
      EXPECT_FALSE(controller.run().running());
    }
    EXPECT_FALSE(view.Fire(ViewTimer::kRunTick));
    EXPECT_EQ(worker.started.size(), started_before);
    EXPECT_FALSE(worker.in_flight());
  }
}

// What the worker posts reaches the run while the view is attached, and
// is dropped once it is not: a window that has gone shows nothing more.
TEST(ControllerPostTest, WorkerResultsRunOnlyWhileAttached) {
  for (const bool detach_first : {false, true}) {
    SCOPED_TRACE(detach_first ? "detached" : "attached");
    FakeEnv env;
    ControllerWorld w(env);
    FakeMainView& view = w.view;
    FileList& files = w.files;
    MainController* controller = &w.controller;
    env.AddFile("/a", "abc");
    controller->ListPaths({"/a"}, false);
    ASSERT_TRUE(view.FinishListing(*controller));
    view.answers.push_back(true);
    controller->Command(kIdKill);
    ASSERT_TRUE(view.Fire(ViewTimer::kRunTick));
    ASSERT_TRUE(view.WaitPosted());
    if (detach_first) controller->Detach();
    view.RunPosted();
    EXPECT_EQ(files.row(0).status == RowStatus::kFilled, !detach_first);
  }
}

}  // namespace
}  // namespace quilvarden
