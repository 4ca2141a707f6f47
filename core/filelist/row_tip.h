// The tooltip texts of a listed row: what the user is told about its file
// beyond the columns. Both front ends show these same texts.

#ifndef QUILVARDEN_CORE_FILELIST_ROW_TIP_H_
#define QUILVARDEN_CORE_FILELIST_ROW_TIP_H_

#include <cstdint>
#include <string>

#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/texts/language.h"

namespace quilvarden {

// What is known of who holds a row's file: `report` is null while nothing
// is known; `pending` says a look is under way.
struct HoldersKnown {
  const HolderReport* report = nullptr;
  bool pending = false;
};

// The lines the path column's tooltip shows below the whole path, in
// `language`, UTF-8, each begun by a newline: one when the file has other
// names (hard links), one per kind of storage where overwriting cannot
// reach (blocks shared with another file among them, as listed or as the
// run found them; the copy-on-write guess left out once the run measured
// where the passes landed), and, for a busy row, who holds the file. Empty
// when there is nothing to add.
std::string PathTipLines(const FileRow& row, Language language,
                         const HoldersKnown& holders);

// The status column's tooltip: the whole status text in the language it was
// written in; then, each on a line of its own, what that status means where
// its text cannot say it whole (a file of which no one could tell whether
// another process holds it, a name change not on the device), what was checked
// instead of asking the system whether another process held the file, what
// was measured of where the passes landed (how many bytes of the old layout
// were not overwritten, or that it cannot be told) and of the device read,
// and, for a busy row, who holds it.
std::string StatusTip(const FileRow& row, const HoldersKnown& holders);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_FILELIST_ROW_TIP_H_
