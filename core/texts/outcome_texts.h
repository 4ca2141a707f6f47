// Texts of what became of a file that the string table does not hold: the
// statuses that say how far an outcome is known, and the tooltip lines that
// say what was and was not checked. Both languages, UTF-8.

#ifndef QUILVARDEN_CORE_TEXTS_OUTCOME_TEXTS_H_
#define QUILVARDEN_CORE_TEXTS_OUTCOME_TEXTS_H_

#include <string>
#include <string_view>

#include "core/texts/language.h"

namespace quilvarden {

enum class OutcomeText : int {
  // Row status: whether another process holds the file could not be told.
  kHoldUnknown,
  // Its tooltip line: why, and that the file was left untouched.
  kHoldUnknownTip,
  // Tooltip line of a file opened when the system could not be asked
  // whether another process had it open: what was looked at instead, and
  // what was not.
  kHoldersLookedTip,
  // Row status: filled and renamed, the folder's change not synced.
  kRenamedNotSynced,
  kRenamedNotSyncedTip,
  // Row status: filled, renamed and deleted, the folder's change not
  // synced.
  kDeletedNotSynced,
  kDeletedNotSyncedTip,
  kCount,
};

// The text `id` in `language`; empty for kCount.
std::string_view OutcomeTextOf(Language language, OutcomeText id);

// `name` (a process's name, any bytes) as a tooltip shows it: valid UTF-8
// printed as it is, except that every character that would move, hide or
// reorder the text around it is spelt out: "\n", "\r", "\t", other control
// characters as "\x1b" (C0 and DEL) or "\u0085" (C1), bidirectional and
// invisible formatting characters and line separators as "\u202E"; a byte
// that is not part of valid UTF-8 as "\xff"; a backslash as "\\", so that
// no name can spell another's escapes.
std::string ShownName(std::string_view name);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_TEXTS_OUTCOME_TEXTS_H_
