#include "core/engine/holder_lookup.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "test_support/fake_env.h"
#include "test_support/forwarding_env.h"

namespace quilvarden {
namespace {

constexpr char kHeld[] = "/d/held";

// An Env whose looks for holders wait until the test opens the gate, and
// that tells which locations each look was asked about.
class GatedHoldersEnv : public ForwardingEnv {
 public:
  explicit GatedHoldersEnv(Env& real) : ForwardingEnv(real) {}

  void FindHoldersOfEach(const std::vector<FileLocation>& files,
                         std::vector<HolderAnswer>* answers) override {
    {
      std::unique_lock<std::mutex> lock(mu_);
      std::vector<std::string> paths;
      for (const FileLocation& where : files) {
        paths.push_back(where.root + where.below);
      }
      looks_.push_back(paths);
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
    }
    if (!CanLook()) {
      answers->assign(files.size(), HolderAnswer());
      return;
    }
    ForwardingEnv::FindHoldersOfEach(files, answers);
  }

  bool CanLook() {
    std::lock_guard<std::mutex> lock(mu_);
    return can_look_;
  }
  void CannotLook() {
    std::lock_guard<std::mutex> lock(mu_);
    can_look_ = false;
  }

  void Open() {
    std::lock_guard<std::mutex> lock(mu_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits until `count` looks have begun; the paths each was asked about.
  std::vector<std::vector<std::string>> WaitForLooks(size_t count) {
    std::unique_lock<std::mutex> lock(mu_);
    changed_.wait(lock, [&] { return looks_.size() >= count; });
    return looks_;
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  bool open_ = false;
  bool can_look_ = true;
  std::vector<std::vector<std::string>> looks_;
};

struct Fixture {
  Fixture() {
    fake.AddFile(kHeld, "content");
    HolderReport report;
    report.holders.push_back({42, "editor"});
    fake.SetHolders(kHeld, report);
    row.path = kHeld;
    row.origin.id = fake.IdOf(kHeld);
    row.origin.root_length = 3;  // "/d/"
  }
  FileRow With(RowStatus status) const {
    FileRow changed = row;
    changed.status = status;
    return changed;
  }

  FakeEnv fake;
  GatedHoldersEnv env{fake};
  PostedTasks ui;
  FileRow row;
};

// A busy row's holders are looked for once, off the UI thread, at the
// row's own location, and known only once the UI thread takes the answer.
TEST(HolderLookupTest, ABusyRowIsLookedUpOnceAndAnsweredOnTheUiThread) {
  Fixture f;
  HolderLookup lookup(f.env, f.ui);
  std::vector<FileId> found;
  lookup.SetFound([&](const FileId& id) { found.push_back(id); });

  lookup.RowChanged(f.With(RowStatus::kQueued));
  lookup.RowChanged(f.With(RowStatus::kBusy));
  lookup.RowChanged(f.With(RowStatus::kBusy));
  EXPECT_EQ(f.env.WaitForLooks(1),
            std::vector<std::vector<std::string>>{{kHeld}});
  EXPECT_TRUE(lookup.Known(f.row).pending);
  EXPECT_EQ(lookup.Known(f.row).report, nullptr);

  f.env.Open();
  f.ui.RunOne();
  const HoldersKnown known = lookup.Known(f.row);
  EXPECT_FALSE(known.pending);
  ASSERT_NE(known.report, nullptr);
  ASSERT_EQ(known.report->holders.size(), 1u);
  EXPECT_EQ(known.report->holders[0].name, "editor");
  EXPECT_EQ(found, std::vector<FileId>{f.row.origin.id});

  // Known now: a row told busy again asks nothing more.
  lookup.RowChanged(f.With(RowStatus::kBusy));
  EXPECT_EQ(f.fake.holder_looks(), 1);
}

// A row started again forgets its holders; busy again, it is looked at
// anew. An answer for a row forgotten while its look was under way is
// dropped: it speaks of the file as it was.
TEST(HolderLookupTest, ARowStartedAgainIsLookedAtAnew) {
  Fixture f;
  HolderLookup lookup(f.env, f.ui);
  int found = 0;
  lookup.SetFound([&](const FileId&) { ++found; });

  lookup.RowChanged(f.With(RowStatus::kBusy));
  f.env.WaitForLooks(1);
  lookup.RowChanged(f.With(RowStatus::kProcessing));
  EXPECT_FALSE(lookup.Known(f.row).pending);
  f.env.Open();
  f.ui.RunOne();
  EXPECT_EQ(found, 0);
  EXPECT_EQ(lookup.Known(f.row).report, nullptr);

  lookup.RowChanged(f.With(RowStatus::kBusy));
  f.ui.RunOne();
  EXPECT_EQ(found, 1);
  EXPECT_NE(lookup.Known(f.row).report, nullptr);
  EXPECT_EQ(f.fake.holder_looks(), 2);
}

// A row busy, started again and busy again before the first look answered:
// only the second look's answer is taken.
TEST(HolderLookupTest, TheAnswerOfAnEarlierBusySpellIsDropped) {
  Fixture f;
  HolderLookup lookup(f.env, f.ui);
  int found = 0;
  lookup.SetFound([&](const FileId&) { ++found; });

  lookup.RowChanged(f.With(RowStatus::kBusy));
  f.env.WaitForLooks(1);
  lookup.RowChanged(f.With(RowStatus::kProcessing));
  lookup.RowChanged(f.With(RowStatus::kBusy));
  EXPECT_TRUE(lookup.Known(f.row).pending);
  f.env.Open();
  f.ui.RunOne();  // the first look's answer
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(lookup.Known(f.row).pending);
  f.ui.RunOne();
  EXPECT_EQ(found, 1);
  EXPECT_FALSE(lookup.Known(f.row).pending);
  EXPECT_NE(lookup.Known(f.row).report, nullptr);
  EXPECT_EQ(f.fake.holder_looks(), 2);
}

// Rows that turn busy while a look is under way are looked for together in
// the next look, and each gets the answer for its own file.
TEST(HolderLookupTest, RowsBusyDuringALookAreLookedForTogetherNext) {
  Fixture f;
  const char* const kOthers[] = {"/d/a", "/d/b", "/d/c"};
  std::vector<FileRow> rows;
  for (const char* path : kOthers) {
    f.fake.AddFile(path, "x");
    FileRow row = f.With(RowStatus::kBusy);
    row.path = path;
    row.origin.id = f.fake.IdOf(path);
    rows.push_back(row);
  }
  HolderReport b_report;
  b_report.holders.push_back({7, "b-holder"});
  f.fake.SetHolders("/d/b", b_report);
  HolderLookup lookup(f.env, f.ui);
  std::vector<FileId> found;
  lookup.SetFound([&](const FileId& id) { found.push_back(id); });

  lookup.RowChanged(f.With(RowStatus::kBusy));
  f.env.WaitForLooks(1);
  for (const FileRow& row : rows) lookup.RowChanged(row);
  f.env.Open();
  EXPECT_EQ(f.env.WaitForLooks(2), (std::vector<std::vector<std::string>>{
                                       {kHeld}, {"/d/a", "/d/b", "/d/c"}}));
  f.ui.RunOne();
  f.ui.RunOne();
  EXPECT_EQ(f.fake.holder_looks(), 2);
  EXPECT_EQ(found.size(), 4u);
  ASSERT_NE(lookup.Known(f.row).report, nullptr);
  EXPECT_EQ(lookup.Known(f.row).report->holders[0].name, "editor");
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(kOthers[i]);
    const HoldersKnown known = lookup.Known(rows[i]);
    EXPECT_FALSE(known.pending);
    ASSERT_NE(known.report, nullptr);
    EXPECT_EQ(known.report->holders,
              i == 1 ? b_report.holders : std::vector<HoldingProcess>{});
  }
}

// Where the Env cannot look, the row's tips say nothing of holders (rather
// than that none was found), and it is not asked again.
TEST(HolderLookupTest, AnEnvThatCannotLookLeavesTheHoldersUntold) {
  Fixture f;
  f.env.CannotLook();
  f.env.Open();
  HolderLookup lookup(f.env, f.ui);
  lookup.RowChanged(f.With(RowStatus::kBusy));
  f.ui.RunOne();
  const HoldersKnown known = lookup.Known(f.row);
  EXPECT_FALSE(known.pending);
  EXPECT_EQ(known.report, nullptr);
  lookup.RowChanged(f.With(RowStatus::kBusy));
  EXPECT_FALSE(lookup.Known(f.row).pending);
  EXPECT_EQ(f.env.WaitForLooks(1).size(), 1u);
}

TEST(HolderLookupTest, RowsWithoutAnIdentityAreNotLookedUp) {
  Fixture f;
  f.env.Open();
  HolderLookup lookup(f.env, f.ui);
  FileRow unknown = f.With(RowStatus::kBusy);
  unknown.origin.id = FileId();
  lookup.RowChanged(unknown);
  EXPECT_FALSE(lookup.Known(unknown).pending);
}

// The answer of a look is posted to the UI thread; when it runs there after
// the lookup is gone, it changes nothing (the sanitizer build checks that
// it touches no freed memory).
TEST(HolderLookupTest, AnAnswerTakenAfterTheLookupIsGoneIsDropped) {
  Fixture f;
  f.env.Open();
  {
    HolderLookup lookup(f.env, f.ui);
    int found = 0;
    lookup.SetFound([&](const FileId&) { ++found; });
    lookup.RowChanged(f.With(RowStatus::kBusy));
    f.env.WaitForLooks(1);
    // The lookup's destructor waits for the look under way, which posts.
  }
  f.ui.RunOne();
  EXPECT_EQ(f.fake.holder_looks(), 1);
}

}  // namespace
}  // namespace quilvarden
