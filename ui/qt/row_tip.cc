/*
 * Builds a row's two tooltips from the core's texts and whatever is already known of the file's
 * holders; without a lookup an empty HoldersKnown stands in, so both texts take the same path.
 */
#include "ui/qt/row_tip.h"

#include "core/filelist/row_tip.h"
#include "ui/qt/file_list_model.h"
#include "ui/qt/qt_convert.h"

namespace quilvarden {
namespace {

HoldersKnown KnownHolders(const FileRow& row, const HolderLookup* holders) {
  return holders == nullptr ? HoldersKnown() : holders->Known(row);
}

}  // namespace

QString PathToolTip(const FileRow& row, Language language,
                    const HolderLookup* holders) {
  // No separator is added here, so any line break after the path has to come from PathTipLines.
  return DisplayPath(row.path) +
         FromUtf8View(PathTipLines(row, language, KnownHolders(row, holders)));
}

QString StatusToolTip(const FileRow& row, const HolderLookup* holders) {
  return FromUtf8View(StatusTip(row, KnownHolders(row, holders)));
}

}  // namespace quilvarden
