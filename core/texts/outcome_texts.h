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
  // Row status: the passes did not all land where the content was.
  kOldContentMayRemain,
  // Row status: the file system could not say where the passes landed.
  kPlacementUnknown,
  // Its tooltip line.
  kPlacementUnknownTip,
  // Tooltip line: every block of the old content was overwritten.
  kInPlaceTip,
  // Tooltip lines of the read of the device itself.
  kDeviceMatchedTip,
  kDeviceDifferedTip,
  kDeviceUnreadableTip,
  kCount,
};

// The text `id` in `language`; empty for kCount.
std::string_view OutcomeTextOf(Language language, OutcomeText id);

// The tooltip line of a file `moved_bytes` of whose old blocks were not
// overwritten where they lay: how many, what that means, and the manual's
// section on the limits of overwriting.
std::string MovedTip(Language language, uint64_t moved_bytes);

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
