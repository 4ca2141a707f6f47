// What the overwrite passes dialog and the funny message dialog show, accept
// and store. The dialogs only show the controls and pass what the user did to
// these functions; every rule about the settings record lives here.

#ifndef QUILVARDEN_CORE_WINDOW_OPTION_RULES_H_
#define QUILVARDEN_CORE_WINDOW_OPTION_RULES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings/settings_record.h"

namespace quilvarden {

// The passes edit box holds at most this many characters, all digits.
constexpr size_t kPassesEditMaxChars = 10;

// The largest count "Set" accepts: the field is signed 32-bit, and a larger
// value would be stored as a negative count that makes no pass.
constexpr int32_t kPassesMax = 2147483647;

// The text the passes edit box opens with: the stored count as an unsigned
// decimal number, so a stored -1 reads "4294967295".
std::string PassesEditText(int32_t passes);

// True when `text` may stand in the passes edit box: nothing but ASCII digits
// and at most kPassesEditMaxChars of them (an empty box included). The edit
// box refuses any edit, typed or pasted, that would leave another text.
bool IsPassesEditText(std::string_view text);

// "Set" of the passes dialog. When `text` is a whole unsigned decimal number
// (ASCII digits only, leading zeros allowed) from 1 to kPassesMax, stores it
// in settings->passes and returns true: the dialog ends. Otherwise (empty,
// 0, a sign, a blank or any other character, a value above kPassesMax)
// returns false and leaves `settings` untouched: the dialog stays open.
bool ApplyPassesSet(std::string_view text, SettingsRecord* settings);

// The longest prefix of the UTF-8 text `text` that is at most `limit` bytes
// long and ends on a character boundary (never between the bytes of one
// character). A text that already fits comes back whole.
std::string_view TruncateUtf8(std::string_view text, size_t limit);

// The result of fitting an edit of the message box into its byte limit.
struct FittedEdit {
  std::string text;
  size_t cursor = 0;  // byte offset of the cursor in `text`
};

// Fits an edit of the message edit box into `limit` bytes of UTF-8, as a box
// with a length limit does: `previous` is the text before the edit (within
// the limit), `edited` the text after it and `cursor` the byte offset of the
// cursor after it, which stands at the end of what was typed, pasted or
// dropped. When `edited` fits it comes back unchanged. Otherwise only as much
// of the inserted run as fits is kept, cut at a character boundary, and the
// text around it stays as it was; the cursor follows the kept part. An edit
// that does not have that shape is cut at the end to the limit, again at a
// character boundary.
FittedEdit FitMessageEdit(std::string_view previous, std::string_view edited,
                          size_t cursor, size_t limit = kFunnyMessageMax);

// What the funny message dialog shows when it opens.
struct MessageDialogState {
  // The stored text whatever the stored length (a message switched off shows
  // its old text): the bytes of the field up to its first NUL, cut to the
  // 50-byte limit at a character boundary.
  std::string text;
  bool no_message = false;            // "No message" checked: length is 0
  bool text_controls_enabled = true;  // label, edit box, "Default text"
};
MessageDialogState InitialMessageState(const SettingsRecord& settings);

// The text controls are enabled exactly when "No message" is unchecked.
inline bool TextControlsEnabled(bool no_message) { return !no_message; }

// "Set" of the funny message dialog. With "No message" checked, sets the
// length to 0 and keeps the stored text. Otherwise the text is `text` up to
// its first NUL, cut to 50 bytes at a character boundary; an empty text is
// refused (returns false, `settings` untouched), else the text goes into the
// field with its NUL, the rest of the field is cleared, the length becomes
// its byte count (1 to 50) and the function returns true. Blanks are text
// like any other. True means the dialog ends.
bool ApplyMessageSet(bool no_message, std::string_view text,
                     SettingsRecord* settings);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_OPTION_RULES_H_
