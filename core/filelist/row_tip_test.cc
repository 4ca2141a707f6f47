#include "core/filelist/row_tip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/settings_record.h"
#include "core/texts/outcome_texts.h"
#include "core/texts/storage_texts.h"
#include "core/texts/string_table.h"

namespace quilvarden {
namespace {

FileRow Row(uint32_t links, uint8_t storage, RowStatus status) {
  FileRow row;
  row.path = "/d/f";
  row.origin.link_count = links;
  row.origin.storage = storage;
  row.status = status;
  row.status_language = Language::kEnglish;
  return row;
}

TEST(RowTipTest, PathLinesNameLinksAndStorageInOrder) {
  EXPECT_EQ(PathTipLines(Row(1, 0, RowStatus::kQueued), Language::kEnglish, {}),
            "");
  const std::string links(TextOf(Language::kEnglish, OwnText::kTipHardLinks));
  const uint8_t storage = kStorageNetwork | kStorageFlash;
  EXPECT_EQ(
      PathTipLines(Row(3, storage, RowStatus::kQueued), Language::kEnglish, {}),
      "\n" + links + "\n" + StorageTip(Language::kEnglish, storage));
}

// Holders are told for a busy row only: a report left over from an earlier
// busy state says nothing about a row that has since been destroyed.
TEST(RowTipTest, HoldersOnlyForBusyRows) {
  HolderReport report;
  report.holders.push_back({42, "editor"});
  const HoldersKnown known{&report, false};
  const HoldersKnown pending{nullptr, true};
  const std::string held = HoldersTip(Language::kEnglish, report);
  const std::string status(StatusText(Language::kEnglish, RowStatus::kBusy));

  EXPECT_EQ(
      PathTipLines(Row(1, 0, RowStatus::kBusy), Language::kEnglish, known),
      "\n" + held);
  EXPECT_EQ(StatusTip(Row(1, 0, RowStatus::kBusy), known),
            status + "\n" + held);
  EXPECT_EQ(StatusTip(Row(1, 0, RowStatus::kBusy), pending),
            status + "\n" + std::string(HoldersPendingTip(Language::kEnglish)));
  EXPECT_EQ(StatusTip(Row(1, 0, RowStatus::kBusy), {}), status);
  EXPECT_EQ(StatusTip(Row(1, 0, RowStatus::kFilled), known),
            std::string(StatusText(Language::kEnglish, RowStatus::kFilled)));
  EXPECT_EQ(
      PathTipLines(Row(1, 0, RowStatus::kFilled), Language::kEnglish, known),
      "");
}

// A status whose text cannot say it whole is explained in its tooltip, in
// the language the status was written in, and so is a file that was found
// free by looking at the processes rather than by asking the system.
TEST(RowTipTest, StatusTipsExplainWhatIsNotKnown) {
  const struct {
    RowStatus status;
    uint8_t notes;
    std::vector<OutcomeText> lines;
  } kCases[] = {
      {RowStatus::kFilled, 0, {}},
      {RowStatus::kHoldUnknown, 0, {OutcomeText::kHoldUnknownTip}},
      {RowStatus::kRenamedNotSynced, 0, {OutcomeText::kRenamedNotSyncedTip}},
      {RowStatus::kDeletedNotSynced, 0, {OutcomeText::kDeletedNotSyncedTip}},
      {RowStatus::kFilled,
       kNoteHoldersLooked,
       {OutcomeText::kHoldersLookedTip}},
      {RowStatus::kRenamedNotSynced,
       kNoteHoldersLooked,
       {OutcomeText::kRenamedNotSyncedTip, OutcomeText::kHoldersLookedTip}},
  };
  for (Language language : {Language::kEnglish, Language::kRussian}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(static_cast<int>(c.status));
      FileRow row = Row(1, 0, c.status);
      row.status_language = language;
      row.notes = c.notes;
      std::string expected(StatusText(language, c.status));
      for (OutcomeText line : c.lines) {
        expected += "\n" + std::string(OutcomeTextOf(language, line));
      }
      EXPECT_EQ(StatusTip(row, {}), expected);
      EXPECT_EQ(PathTipLines(row, language, {}), "");
    }
  }
}

}  // namespace
}  // namespace quilvarden
