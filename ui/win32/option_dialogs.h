// The two option dialogs of the main window's menu, run modally from
// templates 6 to 9; every rule about what they accept lives in
// core/window/option_rules.h.

#ifndef QUILVARDEN_UI_WIN32_OPTION_DIALOGS_H_
#define QUILVARDEN_UI_WIN32_OPTION_DIALOGS_H_

#include <cstddef>
#include <string>

#include "core/settings/settings_record.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

// The overwrite passes dialog (template 8 in Russian, else 9), owned by
// `owner`. "Set" with a count the core accepts stores it in `settings` and
// ends the dialog; the close box ends it without storing. Enter and Escape
// do nothing. Returns when the dialog has ended.
void RunPassesDialog(HINSTANCE instance, HWND owner, SettingsRecord* settings);

// The funny message dialog (template 6 in Russian, else 7), owned by
// `owner`. The record keeps the message in the system's ANSI code page: the
// dialog shows it converted, and "Set" stores the text converted back, cut
// to 50 bytes at a character boundary. Otherwise as RunPassesDialog.
void RunMessageDialog(HINSTANCE instance, HWND owner, SettingsRecord* settings);

// The ANSI bytes of `text`, without the characters at its end that would
// take it past `limit` bytes (never half a double-byte character).
std::string FitAnsi(const std::wstring& text, size_t limit);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_OPTION_DIALOGS_H_
