// Reading a classic dialog template resource back, as the dialog manager
// reads it: for tests of what the resource script made.

#ifndef QUILVARDEN_UI_WIN32_DIALOG_TEMPLATE_H_
#define QUILVARDEN_UI_WIN32_DIALOG_TEMPLATE_H_

#include <string>
#include <vector>

#include "ui/win32/win32_api.h"

namespace quilvarden {

struct TemplateControl {
  DWORD style = 0;
  DWORD ex_style = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int id = 0;
  // The class by name, or by its predefined atom (0x80 button, 0x81 edit,
  // 0x82 static, ...) with an empty name.
  std::wstring class_name;
  int class_atom = 0;
  std::wstring text;
};

struct DialogTemplateInfo {
  DWORD style = 0;
  DWORD ex_style = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool has_menu = false;
  bool has_class = false;
  std::wstring caption;
  int font_points = 0;
  std::wstring font;
  std::vector<TemplateControl> controls;
};

// The control's class name in capitals, the predefined atoms by their names
// ("BUTTON", "EDIT", "STATIC", ...), so both spellings compare equal.
std::wstring ClassName(const TemplateControl& control);

// The classic (not extended) dialog template `resource` of `module`. False
// when there is none, or it is an extended one.
bool ReadDialogTemplate(HMODULE module, int resource, DialogTemplateInfo* out);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_DIALOG_TEMPLATE_H_
