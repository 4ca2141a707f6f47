// "Save report...": what the window's controller gathers of a run, and how
// it saves it.

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/report/json_test_util.h"
#include "core/report/report_texts.h"
#include "core/window/main_template.h"
#include "core/window/menu_commands.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/fake_kill_worker.h"
#include "test_support/fake_main_view.h"

namespace quilvarden {
namespace {

KillJobOutcome Outcome(RowStatus status, uint32_t counter) {
  KillJobOutcome outcome;
  outcome.status = status;
  outcome.rename_counter = counter;
  return outcome;
}

class ReportSaveTest : public ::testing::Test {
 protected:
  ReportSaveTest() {
    settings_.language = Language::kEnglish;
    settings_.passes = 2;
    fill_.BuildFillPool();
    controller_.Attach(view_, nullptr);
    view_.controller = &controller_;
    env_.SetNames("bench-7", "olga");
    env_.SetNow(WallTime{true, 1798178400, 0});
    env_.AddFolder("/out");
    env_.SetTickCount(ticks_);
  }

  // The file in flight ends with `outcome` after `ms` milliseconds, and
  // the next one starts.
  void Finish(const KillJobOutcome& outcome, uint32_t ms = 0) {
    ticks_ += ms;
    env_.SetTickCount(ticks_);
    worker_.Finish(outcome);
    view_.Fire(ViewTimer::kRunTick);
  }

  // A run over seven files, each with its own end: on a copy-on-write
  // image, filled but measured to have been written elsewhere; destroyed
  // and deleted; filled and renamed but kept, its delete refused;
  // read-only and left alone; busy; stopped by STOP while being written;
  // and one the run never reached. The busy file's row is then taken out
  // of the list.
  void MixedRun() {
    env_.AddFile("/img/f.db", std::string(64, 'f'));
    env_.SetStorage("/img/f.db", kStorageCopyOnWrite);
    env_.AddFile("/d/a.txt", "aaaa");
    env_.AddFile("/d/b.txt", "bb");
    env_.AddFile("/d/c.txt", "ccc");
    env_.SetReadOnly("/d/c.txt", true);
    env_.AddFile("/d/d.txt", "d");
    env_.AddFile("/d/e.bin", std::string(100, 'e'));
    env_.AddFile("/d/g.txt", "ggggg");
    view_.checked[kIdDeleteFiles] = true;
    controller_.ListPaths({"/img", "/d"}, false);
    ASSERT_TRUE(view_.FinishListing(controller_));
    ASSERT_EQ(files_.size(), 7u);
    EXPECT_FALSE(view_.menu_enabled[kCommandSaveReport]);

    view_.answers = {true, false};  // start; leave read-only files alone
    controller_.Command(kIdKill);
    ASSERT_TRUE(view_.Fire(ViewTimer::kRunTick));

    // Deleted as asked, but its passes went elsewhere: the row stays,
    // showing the name the file was last given.
    KillJobOutcome moved = Outcome(RowStatus::kOldContentMayRemain, 1);
    moved.attempted = moved.filled = moved.renamed = moved.removed = true;
    moved.size = 64;
    moved.new_path = "/img/00000001";
    moved.device.placement = Placement::kMoved;
    moved.device.moved_bytes = 64;
    moved.device.shared = true;
    Finish(moved, 30);
    EXPECT_TRUE(view_.menu_enabled[kCommandSaveReport]);

    KillJobOutcome deleted = Outcome(RowStatus::kFilled, 2);
    deleted.attempted = deleted.filled = true;
    deleted.deleted = deleted.removed = true;
    deleted.size = 4;
    Finish(deleted, 250);

    KillJobOutcome kept = Outcome(RowStatus::kFilledNotDeleted, 3);
    kept.attempted = kept.filled = kept.renamed = true;
    kept.size = 2;
    kept.new_path = "/d/00000003";
    kept.device.placement = Placement::kInPlace;
    Finish(kept, 10);

    Finish(Outcome(RowStatus::kReadOnly, 3));
    KillJobOutcome busy = Outcome(RowStatus::kBusy, 3);
    busy.attempted = true;
    Finish(busy);

    controller_.Command(kIdStop);
    ASSERT_TRUE(worker_.stopped);
    KillJobOutcome stopped = Outcome(RowStatus::kStopped, 3);
    stopped.attempted = true;
    stopped.size = 100;
    env_.SetNow(WallTime{true, 1798178465, 0});
    Finish(stopped, 40);
    ASSERT_FALSE(controller_.run().running());

    ASSERT_EQ(files_.row(3).path, "/d/d.txt");
    controller_.RemoveRow(3);
  }

  // Answers the next save dialog with `path` and type `type`, and saves.
  void Save(const std::string& path, size_t type) {
    view_.save_answers.push_back({path, type});
    controller_.Command(kCommandSaveReport);
  }

  JsonValue SavedJson(const std::string& path) {
    JsonValue json;
    std::string error;
    const std::optional<std::string> saved = env_.Content(path);
    EXPECT_TRUE(saved.has_value());
    EXPECT_TRUE(JsonReader::Read(saved.value_or(""), &json, &error)) << error;
    return json;
  }

  std::vector<RowStatus> Statuses() const {
    std::vector<RowStatus> statuses;
    for (size_t i = 0; i < files_.size(); ++i) {
      statuses.push_back(files_.row(i).status);
    }
    return statuses;
  }

  FakeEnv env_;
  uint32_t ticks_ = 1000;
  SettingsRecord settings_;
  Texts texts_{Language::kEnglish};
  FileList files_;
  FillPool fill_{env_};
  ExtraOptions extra_ = LoadExtraOptions(env_);
  FakeKillWorker worker_;
  FakeMainView view_;
  MainController controller_{env_,  settings_, texts_,  files_,
                             fill_, extra_,    &worker_};
};

TEST_F(ReportSaveTest, JsonEntriesOfAMixedRunMatchWhatTheRowsShowed) {
  // Before any outcome there is nothing to save, and nothing is asked.
  controller_.Command(kCommandSaveReport);
  EXPECT_TRUE(view_.save_asked.empty());
  MixedRun();
  // The name offered, kept while JSON is chosen, is saved as JSON's.
  Save("/out/quilvarden-report-2026-12-25-060000.txt", 1);

  ASSERT_EQ(view_.save_asked.size(), 1u);
  const SaveRequest& request = view_.save_asked[0];
  EXPECT_EQ(request.name, "quilvarden-report-2026-12-25-060000.txt");
  ASSERT_EQ(request.types.size(), 2u);
  EXPECT_EQ(request.types[0].extension, "txt");
  EXPECT_EQ(request.types[1].extension, "json");

  EXPECT_EQ(
      env_.Names("/out"),
      std::vector<std::string>{"quilvarden-report-2026-12-25-060000.json"});
  const JsonValue json =
      SavedJson("/out/quilvarden-report-2026-12-25-060000.json");
  EXPECT_EQ(json["host"].text, "bench-7");
  EXPECT_EQ(json["user"].text, "olga");
  EXPECT_EQ(json["started"].text, "2026-12-25T06:00:00+00:00");
  EXPECT_EQ(json["ended"].text, "2026-12-25T06:01:05+00:00");
  EXPECT_EQ(json["settings"]["passes"].u64(), 2u);
  EXPECT_TRUE(json["settings"]["delete_files"].boolean);
  EXPECT_FALSE(json["settings"]["process_read_only"].boolean);

  const JsonValue& entries = json["files"];
  const struct {
    const char* path;
    const char* status;
    uint64_t size;
    bool deleted;
    const char* new_path;  // nullptr: null
    bool removed;
    const char* placement;
  } expected[] = {
      {"/img/f.db", "old_content_may_remain", 64, true, "/img/00000001", false,
       "moved"},
      {"/d/a.txt", "filled", 4, true, nullptr, false, "not_measured"},
      {"/d/b.txt", "filled_not_deleted", 2, false, "/d/00000003", false,
       "in_place"},
      {"/d/c.txt", "read_only_skipped", 3, false, nullptr, false,
       "not_measured"},
      {"/d/d.txt", "busy", 1, false, nullptr, true, "not_measured"},
      {"/d/e.bin", "stopped", 100, false, nullptr, false, "not_measured"},
      {"/d/g.txt", "queued", 5, false, nullptr, false, "not_measured"},
  };
  ASSERT_EQ(entries.items.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].path);
    const JsonValue& e = entries[i];
    EXPECT_EQ(e["path"].text, expected[i].path);
    EXPECT_EQ(e["status"].text, expected[i].status);
    EXPECT_EQ(e["size"].u64(), expected[i].size);
    EXPECT_EQ(e["deleted"].boolean, expected[i].deleted);
    if (expected[i].new_path == nullptr) {
      EXPECT_EQ(e["new_path"].kind, JsonValue::kNull);
    } else {
      EXPECT_EQ(e["new_path"].text, expected[i].new_path);
    }
    EXPECT_EQ(e["removed_from_list"].boolean, expected[i].removed);
    EXPECT_EQ(e["placement"].text, expected[i].placement);
  }
  // Every row still listed has the entry of its file, with its status.
  for (size_t row = 0; row < files_.size(); ++row) {
    int found = 0;
    for (const JsonValue& e : entries.items) {
      const std::string shown = e["new_path"].kind == JsonValue::kNull
                                    ? e["path"].text
                                    : e["new_path"].text;
      if (shown != files_.row(row).path) continue;
      ++found;
      EXPECT_EQ(e["status"].text, StatusKey(files_.row(row).status));
    }
    EXPECT_EQ(found, 1) << files_.row(row).path;
  }
  EXPECT_EQ(entries[0]["duration_ms"].u64(), 30u);
  EXPECT_EQ(entries[1]["duration_ms"].u64(), 250u);
  EXPECT_EQ(entries[5]["duration_ms"].u64(), 40u);
  EXPECT_EQ(entries[6]["duration_ms"].kind, JsonValue::kNull);
  EXPECT_TRUE(entries[0]["shared_blocks"].boolean);
  ASSERT_EQ(entries[0]["storage"].items.size(), 1u);
  EXPECT_EQ(entries[0]["storage"][0].text, "copy_on_write");
  EXPECT_EQ(json["totals"]["bytes"].u64(), 64u + 4 + 2 + 3 + 1 + 100 + 5);
  EXPECT_EQ(json["totals"]["overwritten_bytes"].u64(), 64u + 4 + 2);
  EXPECT_EQ(json["totals"]["in_place_bytes"].u64(), 2u);
}

TEST_F(ReportSaveTest, TextIsInTheWindowsLanguageOfTheMoment) {
  MixedRun();
  for (const Language language : {Language::kEnglish, Language::kRussian}) {
    controller_.Command(language == Language::kRussian ? kCommandRussian
                                                       : kCommandEnglish);
    Save("/out/run.txt", 0);
    ASSERT_FALSE(view_.save_asked.empty());
    EXPECT_EQ(view_.save_asked.back().caption, SaveReportCaption(language));
    EXPECT_EQ(view_.save_asked.back().types[1].label,
              ReportTypeLabel(language, ReportForm::kJson));
    const std::string text = env_.Content("/out/run.txt").value_or("");
    for (const RowStatus status :
         {RowStatus::kFilled, RowStatus::kOldContentMayRemain,
          RowStatus::kFilledNotDeleted, RowStatus::kReadOnly, RowStatus::kBusy,
          RowStatus::kStopped, RowStatus::kQueued}) {
      EXPECT_NE(text.find(std::string(StatusText(language, status))),
                std::string::npos)
          << static_cast<int>(status);
    }
    EXPECT_NE(text.find("/d/00000003"), std::string::npos);
    EXPECT_NE(text.find("/d/g.txt"), std::string::npos);
    EXPECT_NE(
        text.find(std::string(StorageSentence(language, /*copy-on-write*/ 0))),
        std::string::npos);
  }
}

TEST_F(ReportSaveTest, UnwritableTargetIsToldAndChangesNothing) {
  MixedRun();
  const std::vector<RowStatus> before = Statuses();
  const size_t boxes = view_.asked.size();
  env_.SetReadOnly("/out", true);
  Save("/out/run.txt", 0);
  ASSERT_EQ(view_.asked.size(), boxes + 1);
  const MessageRequest& box = view_.asked.back();
  EXPECT_EQ(box.icon, MessageIcon::kError);
  EXPECT_EQ(box.text, SaveReportFailedText(Language::kEnglish, "/out/run.txt",
                                           FsStatus::kAccessDenied));
  EXPECT_TRUE(env_.Names("/out").empty());
  EXPECT_EQ(Statuses(), before);

  // The same report saved where it can be; a cancelled dialog writes
  // nothing and tells nothing.
  env_.SetReadOnly("/out", false);
  Save("/out/run.txt", 0);
  controller_.Command(kCommandSaveReport);
  EXPECT_EQ(view_.asked.size(), boxes + 1);
  EXPECT_EQ(env_.Names("/out"), std::vector<std::string>{"run.txt"});
}

TEST_F(ReportSaveTest, SavingTwiceReplacesTheFileAndANewRunStartsAfresh) {
  MixedRun();
  Save("/out/run", 0);
  Save("/out/run", 1);
  EXPECT_EQ(env_.Names("/out"), std::vector<std::string>{"run"});
  EXPECT_EQ(SavedJson("/out/run")["files"].items.size(), 7u);

  // The next run's report holds only that run, and until one of its files
  // has an outcome there is nothing new to save.
  view_.answers = {true, false};
  controller_.Command(kIdKill);
  EXPECT_FALSE(view_.menu_enabled[kCommandSaveReport]);
  ASSERT_TRUE(view_.Fire(ViewTimer::kRunTick));
  controller_.Command(kCommandSaveReport);
  EXPECT_EQ(view_.save_asked.size(), 2u);
  controller_.Command(kIdStop);
  KillJobOutcome stopped = Outcome(RowStatus::kStopped, 3);
  stopped.attempted = true;
  Finish(stopped);
  EXPECT_TRUE(view_.menu_enabled[kCommandSaveReport]);
  Save("/out/run", 1);
  const JsonValue second = SavedJson("/out/run");
  ASSERT_EQ(second["files"].items.size(), files_.size());
  EXPECT_EQ(second["files"][0]["status"].text, "stopped");
  // The rows after it still show what the first run did, but this run did
  // not reach them.
  EXPECT_EQ(files_.row(2).status, RowStatus::kReadOnly);
  for (size_t i = 1; i < files_.size(); ++i) {
    EXPECT_EQ(second["files"][i]["status"].text, "queued");
  }
}

}  // namespace
}  // namespace quilvarden
