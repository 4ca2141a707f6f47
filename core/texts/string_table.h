// The two-language string table, the texts of the current language and the
// menus. All texts are UTF-8.

#ifndef QUILVARDEN_CORE_TEXTS_STRING_TABLE_H_
#define QUILVARDEN_CORE_TEXTS_STRING_TABLE_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/texts/language.h"

namespace quilvarden {

constexpr int kStringSlotCount = 40;

// Text of string ID 1..80 (1-40 Russian, 41-80 English, same order); empty
// for an ID outside the table.
std::string_view StringById(int id);

// Slots the program reads, by number (slot i holds ID FirstStringId + i).
enum Slot : int {
  kSlotAboutCaption = 1,
  kSlotHidden = 2,
  kSlotQuestion = 3,
  kSlotSizePrefix = 4,
  kSlotKillingFiles = 5,
  kSlotFilled = 6,
  kSlotReadOnlyQuestion = 7,
  kSlotReadOnlyCaption = 8,
  kSlotProcessing = 9,
  kSlotNotFound = 10,
  kSlotFilenameHeader = 11,
  kSlotStatusHeader = 12,
  kSlotBusy = 13,
  kSlotProcessReadOnly = 14,
  kSlotAccessDenied = 15,
  kSlotNoMemory = 16,
  kSlotWriteError = 17,
  kSlotQueued = 18,
  kSlotFilesPrefix = 19,
  kSlotReadOnlyStatus = 20,
  kSlotKill = 21,
  kSlotClearList = 22,
  kSlotExit = 23,
  kSlotExitCaption = 24,
  kSlotExitQuestion = 25,
  kSlotStop = 26,
  kSlotPause = 27,
  kSlotDone = 29,
  kSlotInterrupted = 30,
  kSlotSizeHeader = 31,
  kSlotReadOnlyLegend = 32,
  kSlotErrorCaption = 37,
  kSlotDeleteFiles = 39,
};

// The string slots and the start confirmation of one language.
class Texts {
 public:
  explicit Texts(Language language) { Load(language); }

  // Slot i becomes the text of ID FirstStringId(language) + i; the
  // confirmation joins the texts of slots 33, 34 and 35.
  void Load(Language language);

  Language language() const { return language_; }
  const std::string& slot(int i) const { return slots_[i]; }
  const std::string& confirm() const { return confirm_; }

 private:
  Language language_ = Language::kRussian;
  std::array<std::string, kStringSlotCount> slots_;
  std::string confirm_;
};

// The start confirmation of `texts`' language; when `linked_files` of the
// listed files have other names (hard links), a sentence saying how many is
// added, since their content is destroyed under every name.
std::string StartConfirmation(const Texts& texts, uint64_t linked_files);

// The text of slot `i` in `language` without a Texts object (for texts that
// keep the language they were written in, such as a row's status).
std::string_view SlotText(Language language, int i);

// Texts of our own that the string table does not hold, in both languages.
enum class OwnText : int {
  kNotListedCaption,        // caption of the message after a drop
  kNotListedIntro,          // "Some of the dropped items were not listed."
  kNotListedLinks,          // "Symbolic links (never followed): " + count
  kNotListedSpecial,        // "Special files (FIFO, socket, device): " + count
  kNotListedUnreadable,     // "Folders that could not be read: " + count
  kNotListedMissing,        // "Items that could not be found: " + count
  kStatusStopped,           // row status: the overwrite was stopped part way
  kStatusWaitingForFs,      // row status: the file system has not answered
  kNotListedMounts,         // "Mount points (other file systems): " + count
  kStatusFilledNotRenamed,  // row status: overwritten, the rename refused
  kStatusFilledNotDeleted,  // row status: overwritten, the delete refused
  // Added to the start confirmation when listed files have other names:
  // the text before and after the count.
  kConfirmLinksBefore,
  kConfirmLinksAfter,
  kTipHardLinks,  // a row's tooltip: the file has other names
  // Status-bar part 2: a drop's walk has waited for its file system.
  kActivityListingWaitsForFs,
  // The legend of rows whose old content may remain on the device (or of
  // which that cannot be told): "- may remain on the device".
  kLegendMayRemain,
  kCount,
};
// The text `id` in `language`; empty for kCount.
std::string_view TextOf(Language language, OwnText id);

// The menu of one language ("&" marks the access key).
struct MenuTexts {
  std::string_view options;        // popup
  std::string_view language;       // popup in Options
  std::string_view russian;        // 50002
  std::string_view english;        // 50003
  std::string_view funny_message;  // 50005
  std::string_view passes;         // 50006
  std::string_view one_instance;   // 50004
  std::string_view help;           // popup
  std::string_view about;          // 50001
};
const MenuTexts& MenuFor(Language language);

// The application's name, the window caption in both languages.
extern const char kApplicationName[];

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_TEXTS_STRING_TABLE_H_
