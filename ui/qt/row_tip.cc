#include "ui/qt/row_tip.h"

#include <string>
#include <string_view>

#include "core/shell/storage_texts.h"
#include "core/shell/string_table.h"
#include "ui/qt/file_list_model.h"
#include "ui/qt/qt_convert.h"

namespace quilvarden {
namespace {

// Who holds a busy row's file, as far as is known; empty for other rows.
QString HoldersLine(const FileRow& row, uint8_t language,
                    const HolderLookup* holders) {
  if (row.status != RowStatus::kBusy || holders == nullptr) return QString();
  if (const HolderReport* report = holders->Find(row.origin.id)) {
    return FromUtf8View(HoldersTip(language, *report));
  }
  if (holders->Pending(row.origin.id)) {
    return FromUtf8View(HoldersPendingTip(language));
  }
  return QString();
}

}  // namespace

QString PathToolTip(const FileRow& row, uint8_t language,
                    const HolderLookup* holders) {
  QString tip = DisplayPath(row.path);
  if (row.origin.link_count > 1) {
    // The user is told before the run that other names share the file.
    tip += "\n" + FromUtf8View(OwnTextOf(language, OwnText::kTipHardLinks));
  }
  if (row.origin.storage != 0) {
    tip += "\n" + FromUtf8View(StorageTip(language, row.origin.storage));
  }
  const QString held = HoldersLine(row, language, holders);
  if (!held.isEmpty()) tip += "\n" + held;
  return tip;
}

QString StatusToolTip(const FileRow& row, const HolderLookup* holders) {
  QString tip = FromUtf8View(StatusText(row.status_language, row.status));
  const QString held = HoldersLine(row, row.status_language, holders);
  if (!held.isEmpty()) tip += "\n" + held;
  return tip;
}

}  // namespace quilvarden
