// The main window's menu bar, made from the controller's entries.

#ifndef QUILVARDEN_UI_WIN32_MENU_BAR_H_
#define QUILVARDEN_UI_WIN32_MENU_BAR_H_

#include <vector>

#include "core/controller/main_view.h"
#include "core/texts/language.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

// The menu resource of `language` (menu 1 in Russian, else 2), each of
// its items marked as its entry says, and after them, in their popups, the
// entries the resource does not have. A popup entry is the popup at the
// same place. The caller owns the menu.
HMENU MakeMenuBar(HINSTANCE instance, Language language,
                  const std::vector<MenuEntry>& entries);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_MENU_BAR_H_
