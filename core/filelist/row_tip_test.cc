#include "core/filelist/row_tip.h"

#include <gtest/gtest.h>

#include "core/settings/settings_record.h"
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

}  // namespace
}  // namespace quilvarden
