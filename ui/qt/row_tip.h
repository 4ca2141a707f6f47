// The tooltip of a row: what the user is told about its file beyond the
// columns.

#ifndef QUILVARDEN_UI_QT_ROW_TIP_H_
#define QUILVARDEN_UI_QT_ROW_TIP_H_

#include <QString>
#include <cstdint>

#include "core/engine/holder_lookup.h"
#include "core/filelist/file_list.h"
#include "core/texts/language.h"

namespace quilvarden {

// The path column's tooltip in `language`: the whole path, then a line for
// other names of the file (hard links), a line per kind of storage where
// overwriting cannot reach, and, for a busy row, who holds the file
// (`holders` may be null: nobody has looked).
QString PathToolTip(const FileRow& row, Language language,
                    const HolderLookup* holders);

// The status column's tooltip: the status text and, for a busy row, who
// holds the file.
QString StatusToolTip(const FileRow& row, const HolderLookup* holders);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_ROW_TIP_H_
