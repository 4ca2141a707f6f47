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

// What was measured of where the passes landed, each line begun by a
// newline; empty when nothing was looked at.
std::string DeviceLines(const DeviceFacts& device, Language language) {
  std::string lines;
  const auto add = [&](OutcomeText id) {
    lines += "\n";
    lines += OutcomeTextOf(language, id);
  };
  switch (device.placement) {
    case Placement::kInPlace:
      add(OutcomeText::kInPlaceTip);
      break;
    case Placement::kMoved:
      lines += "\n" + MovedTip(language, device.moved_bytes);
      break;
    case Placement::kCannotTell:
      add(OutcomeText::kPlacementUnknownTip);
      break;
    case Placement::kNotLooked:
      break;
  }
  switch (device.device_read) {
    case DeviceRead::kMatched:
      add(OutcomeText::kDeviceMatchedTip);
      break;
    case DeviceRead::kDiffered:
      add(OutcomeText::kDeviceDifferedTip);
      break;
    case DeviceRead::kUnreadable:
      add(OutcomeText::kDeviceUnreadableTip);
      break;
    case DeviceRead::kNotAsked:
      break;
  }
  return lines;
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
  return lines + DeviceLines(row.device, language);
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
  uint8_t storage = row.origin.storage;
  // Where the layouts before and after the passes were compared, what they
  // showed replaces the guess made from the kind of file system.
  if (row.device.placement == Placement::kInPlace ||
      row.device.placement == Placement::kMoved) {
    storage &= static_cast<uint8_t>(~kStorageCopyOnWrite);
  }
  if (row.device.shared) storage |= kStorageShared;
  if (storage != 0) lines += "\n" + StorageTip(language, storage);
  return lines + HoldersLine(row, language, holders);
}

std::string StatusTip(const FileRow& row, const HoldersKnown& holders) {
  std::string tip(StatusText(row.status_language, row.status));
  return tip + OutcomeLines(row, row.status_language) +
         HoldersLine(row, row.status_language, holders);
}

}  // namespace quilvarden
