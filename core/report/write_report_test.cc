/*
 * Saves reports through WriteReport and checks both the status it answers and what is on disk
 * afterwards. Real folders show a successful replacement and targets that cannot exist as files,
 * while FakeEnv supplies failures that have to be staged. Throughout, a save either replaces the
 * whole file or leaves the old state, with nothing extra beside it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/report/run_report.h"
#include "test_support/fake_env.h"
#include "test_support/real_folder.h"

namespace quilvarden {
namespace {

// Only the path differs between the reports built here, which is enough to tell the first save
// from the second.
RunReport OneFile(const std::string& path) {
  RunReport report;
  ReportEntry entry;
  entry.path = path;
  entry.size = 7;
  entry.status = RowStatus::kFilled;
  entry.filled = true;
  report.entries = {entry};
  return report;
}

TEST(WriteReportTest, SavingTwiceLeavesExactlyTheSecondReport) {
  RealFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string target = folder.At("run.json");
  const RunReport first = OneFile("/first");
  const RunReport second = OneFile("/second");

  ASSERT_EQ(WriteReport(folder.env(), target, first, ReportForm::kJson,
                        Language::kEnglish),
            FsStatus::kOk);
  // The second save changes the form and the language as well, so any bytes left from the first
  // would show. The form comes from the argument: text is written although the name ends in .json.
  ASSERT_EQ(WriteReport(folder.env(), target, second, ReportForm::kText,
                        Language::kRussian),
            FsStatus::kOk);
  EXPECT_EQ(folder.ReadFile(target), ReportText(second, Language::kRussian));
  // Nothing else is left beside it.
  std::vector<FolderEntry> entries;
  ASSERT_EQ(folder.env().ListFolder(folder.path(), &entries), FsStatus::kOk);
  // A count of one rules out a leftover working file; it is fatal because the next line reads the
  // first entry.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "run.json");
}

TEST(WriteReportTest, TargetsThatCannotBeWrittenChangeNothing) {
  RealFolder folder;
  ASSERT_FALSE(folder.path().empty());
  ASSERT_TRUE(folder.MakeFolders(folder.At("a folder")));
  ASSERT_TRUE(folder.WriteFile(folder.At("a folder/inside"), "kept"));
  const RunReport report = OneFile("/x");
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"a folder of that name", folder.At("a folder")},
      {"a folder that does not exist", folder.At("missing/run.txt")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WriteReport(folder.env(), c.path, report, ReportForm::kText,
                          Language::kEnglish),
              FsStatus::kNotFound);
  }
  EXPECT_EQ(folder.ReadFile(folder.At("a folder/inside")), "kept");
  std::vector<FolderEntry> entries;
  ASSERT_EQ(folder.env().ListFolder(folder.path(), &entries), FsStatus::kOk);
  // Only "a folder" may be there: no leftover file, and no "missing" folder created along the way.
  EXPECT_EQ(entries.size(), 1u);
}

// A folder that refuses the write, and a write that fails on the way (a
// full disk), which a real folder cannot be made to show to every user.
TEST(WriteReportTest, RefusedOrFailedWritesKeepTheOldReport) {
  FakeEnv env;
  env.AddFile("/reports/run.txt", "old");
  const RunReport report = OneFile("/x");

  // The write error has to reach the caller unchanged, and the old content must survive it.
  env.FailOp(FakeOp::kWrite, "/reports/run.txt", FsStatus::kIoError, 1);
  EXPECT_EQ(WriteReport(env, "/reports/run.txt", report, ReportForm::kText,
                        Language::kEnglish),
            FsStatus::kIoError);
  EXPECT_EQ(env.Content("/reports/run.txt"), "old");

  // The folder is made read-only, not the file, and the answer must be kAccessDenied, distinct
  // from the write error above.
  env.SetReadOnly("/reports", true);
  EXPECT_EQ(WriteReport(env, "/reports/run.txt", report, ReportForm::kText,
                        Language::kEnglish),
            FsStatus::kAccessDenied);
  EXPECT_EQ(env.Content("/reports/run.txt"), "old");
  // Checked after both attempts, so a working file left by either one would be listed here.
  EXPECT_EQ(env.Names("/reports"), std::vector<std::string>{"run.txt"});
}

}  // namespace
}  // namespace quilvarden
