/*
 * Starts from the menu resource of the chosen language, or from an empty menu bar if that does not
 * load, and merges the entries into it, going down through the popups. Popups are matched by their
 * position and commands by their identifier.
 */
#include "ui/win32/menu_bar.h"

#include <cstddef>
#include <string>

#include "ui/win32/resource_ids.h"
#include "ui/win32/wide.h"

namespace quilvarden {

namespace {

void Merge(HMENU menu, const std::vector<MenuEntry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const MenuEntry& entry = entries[i];
    const std::wstring label = Wide(entry.label);
    // Command 0 stands for a popup. One that is appended belongs to the menu it hangs on and is
    // destroyed with it.
    if (entry.command == 0) {
      HMENU popup = GetSubMenu(menu, static_cast<int>(i));
      if (popup == nullptr) {
        popup = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING | MF_POPUP,
                    reinterpret_cast<UINT_PTR>(popup), label.c_str());
      }
      Merge(popup, entry.items);
      continue;
    }
    const UINT mark = entry.checked ? MF_CHECKED : MF_UNCHECKED;
    const UINT state = entry.enabled ? MF_ENABLED : MF_GRAYED;
    // GetMenuState returns -1 for a command the menu lacks. An item already there keeps its label
    // and gets only its mark and state.
    if (GetMenuState(menu, entry.command, MF_BYCOMMAND) ==
        static_cast<UINT>(-1)) {
      AppendMenuW(menu, MF_STRING | mark | state, entry.command, label.c_str());
    } else {
      if (entry.checkable) {
        CheckMenuItem(menu, entry.command, MF_BYCOMMAND | mark);
      }
      EnableMenuItem(menu, entry.command, MF_BYCOMMAND | state);
    }
  }
}

}  // namespace

HMENU MakeMenuBar(HINSTANCE instance, Language language,
                  const std::vector<MenuEntry>& entries) {
  HMENU menu =
      LoadMenuW(instance, MAKEINTRESOURCEW(language == Language::kRussian
                                               ? QV_IDM_RUSSIAN
                                               : QV_IDM_ENGLISH));
  if (menu == nullptr) menu = CreateMenu();
  if (menu != nullptr) Merge(menu, entries);
  return menu;
}

}  // namespace quilvarden
