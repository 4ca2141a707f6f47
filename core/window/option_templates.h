// The layouts and texts of the two option dialogs in both languages: size,
// caption and every control with its place in dialog units and its text.
// Texts are UTF-8.

#ifndef QUILVARDEN_CORE_WINDOW_OPTION_TEMPLATES_H_
#define QUILVARDEN_CORE_WINDOW_OPTION_TEMPLATES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/texts/language.h"

namespace quilvarden {

// Control identifiers of the option dialogs.
enum OptionControlId : int {
  kOptionIdDefaultText = 101,  // push button, message dialog
  kOptionIdNoMessage = 102,    // check box, message dialog
  kOptionIdSet = 200,          // push button, both dialogs
  kOptionIdLabel = 201,        // static text, both dialogs
  kOptionIdEdit = 202,         // edit box, both dialogs
};

enum class OptionControlKind : uint8_t {
  kLabel,       // left-aligned static text
  kEdit,        // single-line edit box with a border
  kPushButton,  // never the default button
  kCheckBox,    // toggles itself when clicked
};

// One control; x, y, width and height in dialog units of the dialog's font.
struct OptionControl {
  int id = 0;
  OptionControlKind kind = OptionControlKind::kLabel;
  int x = 0, y = 0, width = 0, height = 0;
  std::string_view text;  // empty for the edit boxes
  // The passes edit box centres its digits; the message box aligns left.
  bool centred = false;
};

constexpr size_t kMaxOptionControls = 5;

struct OptionDialogTemplate {
  std::string_view caption;
  int width = 0, height = 0;  // client size in dialog units
  size_t control_count = 0;
  OptionControl controls[kMaxOptionControls];

  // The control with identifier `id`, or nullptr when the dialog has none.
  const OptionControl* Find(int id) const;
};

// The overwrite passes dialog in `language`.
const OptionDialogTemplate& PassesDialogTemplate(Language language);

// The funny message dialog in `language`.
const OptionDialogTemplate& MessageDialogTemplate(Language language);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_OPTION_TEMPLATES_H_
