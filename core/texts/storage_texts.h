// Texts that tell the user what overwriting can and cannot reach for a
// file: its storage, who holds it when it is busy, and the read-back check.
// Both languages, UTF-8.

#ifndef QUILVARDEN_CORE_TEXTS_STORAGE_TEXTS_H_
#define QUILVARDEN_CORE_TEXTS_STORAGE_TEXTS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/env.h"
#include "core/texts/language.h"

namespace quilvarden {

// How many listed files are on each kind of storage, by bit position of
// StorageKind (index 0 kStorageCopyOnWrite ... 4 kStorageShared).
using StorageCounts = std::array<uint64_t, kStorageKindCount>;

// A row's tooltip lines for `storage` (StorageKind bits): one sentence per
// kind, each naming the storage and what it means for overwriting, joined
// by newlines. Empty for 0.
std::string StorageTip(Language language, uint8_t storage);

// What the start confirmation adds for the listed files on such storage:
// a blank line, one line per kind with a count other than 0 ("3 files are
// on a copy-on-write file system: ..."), and a line naming the manual's
// section on the limits of overwriting. Empty when every count is 0.
std::string StorageConfirmLines(Language language, const StorageCounts& counts);

// The title of the manual's section on the limits of overwriting, as the
// manual of `language` spells it.
std::string_view LimitsSectionTitle(Language language);

// A busy row's tooltip line on who holds its file: each holder's name (as
// ShownName spells it) and process id, and a note when some processes
// could not be looked into.
std::string HoldersTip(Language language, const HolderReport& report);
// While the holders are still being looked for.
std::string_view HoldersPendingTip(Language language);

// The row status of a file whose read-back did not match what was written.
std::string_view VerifyFailedText(Language language);
// The Options menu's check item, "&" marking the access key.
std::string_view VerifyMenuText(Language language);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_TEXTS_STORAGE_TEXTS_H_
