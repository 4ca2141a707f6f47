// The main window's template: its size, caption, styles and font, and every
// control it makes with its place in dialog units, its styles and the string
// slot its text is set from. The Windows resources are written from it and
// the Qt window builds the same controls from it. The controls the window
// makes at run time (list, bars, swatches, status bar) are not in it; see
// RunTimeControlRect in layout.h.

#ifndef QUILVARDEN_CORE_WINDOW_MAIN_TEMPLATE_H_
#define QUILVARDEN_CORE_WINDOW_MAIN_TEMPLATE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/texts/string_table.h"

namespace quilvarden {

enum class MainControlKind : uint8_t {
  kPushButton,  // never the default button
  kCheckBox,    // toggles itself when clicked
  kLabel,       // left-aligned static text
};

// One control of the template. Its text is empty in the template; the window
// sets it (MainControlText) when it is made and at every language switch:
// from `text_slot` of the current language's Texts (string_table.h), or,
// for a text the string table's slots do not hold, from `own_text`.
struct MainControl {
  int id = 0;  // a ControlId of layout.h
  MainControlKind kind = MainControlKind::kLabel;
  uint32_t style = 0;  // window style bits, dialog_styles.h
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  int text_slot = 0;
  // kCount when the text is that of `text_slot`.
  OwnText own_text = OwnText::kCount;
};

constexpr size_t kMainTemplateControlCount = 9;

struct MainDialogTemplate {
  // The caption in the template; the window sets it again when it is made.
  const char* caption = nullptr;
  int x = 0, y = 0;
  int width = 0, height = 0;  // client size in dialog units
  uint32_t style = 0;         // not visible: the window shows itself
  uint32_t ex_style = 0;
  std::string_view font;
  int font_points = 0;
  // In the template's order, which is the order of tabbing through them.
  std::array<MainControl, kMainTemplateControlCount> controls{};
};

// The main window's template.
const MainDialogTemplate& MainTemplate();

// The template's control with identifier `id`, or nullptr when the template
// has none (a control made at run time, or no control at all).
const MainControl* MainTemplateControl(int id);

// The text control `c` shows in the language of `texts`.
std::string MainControlText(const MainControl& c, const Texts& texts);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_MAIN_TEMPLATE_H_
