#include "core/filelist/row_tip.h"

#include "core/texts/outcome_texts.h"
#include "core/texts/storage_texts.h"
#include "core/texts/string_table.h"

namespace quilvarden {
namespace {

// Who holds a busy row's file, begun by a newline, as far as is known;
// empty for other rows and while nothing is known or asked.
std::string HoldersLine(const FileRow& row, Language language,
                        const HoldersKnown& holders) {
  if (row.status != RowStatus::kBusy) return std::string();
  if (holders.report != nullptr) {
    const std::string line = HoldersTip(language, *holders.report);
    return line.empty() ? std::string() : "\n" + line;
  }
  if (holders.pending) {
    return "\n" + std::string(HoldersPendingTip(language));
  }
  return std::string();
}

// What the status text cannot say whole, and what the row's notes add,
// each line begun by a newline; empty when there is nothing.
std::string OutcomeLines(const FileRow& row, Language language) {
  std::string lines;
  const auto add = [&](OutcomeText id) {
    lines += "\n";
    lines += OutcomeTextOf(language, id);
  };
  switch (row.status) {
    case RowStatus::kHoldUnknown:
      add(OutcomeText::kHoldUnknownTip);
      break;
    case RowStatus::kRenamedNotSynced:
      add(OutcomeText::kRenamedNotSyncedTip);
      break;
    case RowStatus::kDeletedNotSynced:
      add(OutcomeText::kDeletedNotSyncedTip);
      break;
    default:
      break;
  }
  if ((row.notes & kNoteHoldersLooked) != 0) {
    add(OutcomeText::kHoldersLookedTip);
  }
  return lines;
}

}  // namespace

std::string PathTipLines(const FileRow& row, Language language,
                         const HoldersKnown& holders) {
  std::string lines;
  if (row.origin.link_count > 1) {
    // The user is told before the run that other names share the file.
    lines += "\n";
    lines += TextOf(language, OwnText::kTipHardLinks);
  }
  if (row.origin.storage != 0) {
    lines += "\n" + StorageTip(language, row.origin.storage);
  }
  return lines + HoldersLine(row, language, holders);
}

std::string StatusTip(const FileRow& row, const HoldersKnown& holders) {
  std::string tip(StatusText(row.status_language, row.status));
  return tip + OutcomeLines(row, row.status_language) +
         HoldersLine(row, row.status_language, holders);
}

}  // namespace quilvarden
