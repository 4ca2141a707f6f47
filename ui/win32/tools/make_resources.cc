// Writes the resource script of the texts and dialogs the Win32 program shows
// from the core's own tables, so each has one source: the string table (IDs 1
// to 80), menus 1 (Russian) and 2 (English), the main dialog 1 and the option
// dialogs 6 to 9. Runs on the build machine: make_resources OUTPUT.rc
//
// Every text is written as a wide string of \x escapes, so the script means
// the same whatever code page the resource compiler assumes.

#include <cstdio>
#include <string>
#include <string_view>

#include "core/settings/settings_record.h"
#include "core/texts/string_table.h"
#include "core/window/main_template.h"
#include "core/window/menu_commands.h"
#include "core/window/option_templates.h"

namespace quilvarden {
namespace {

// Decodes one code point of well-formed UTF-8 at `text[*at]`.
char32_t NextCodePoint(std::string_view text, size_t* at) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char lead = byte(*at);
  int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t code = extra == 0   ? lead
                  : extra == 1 ? lead & 0x1F
                  : extra == 2 ? lead & 0x0F
                               : lead & 0x07;
  ++*at;
  for (; extra > 0 && *at < text.size(); --extra, ++*at) {
    code = (code << 6) | (byte(*at) & 0x3F);
  }
  return code;
}

// `text` as a resource script's wide string literal.
std::string WideLiteral(std::string_view text) {
  std::string out = "L\"";
  char unit[16];
  const auto put = [&](unsigned value) {
    std::snprintf(unit, sizeof(unit), "\\x%04x", value);
    out += unit;
  };
  for (size_t at = 0; at < text.size();) {
    const char32_t code = NextCodePoint(text, &at);
    if (code >= 0x10000) {
      put(0xD800 + ((code - 0x10000) >> 10));
      put(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      put(static_cast<unsigned>(code));
    }
  }
  out += '"';
  return out;
}

void WriteStringTable(FILE* out) {
  std::fputs("STRINGTABLE\nBEGIN\n", out);
  for (int id = 1; id <= 80; ++id) {
    const std::string_view text = StringById(id);
    // An ID without text is left out; loading it gives an empty slot.
    if (text.empty()) continue;
    std::fprintf(out, "  %d, %s\n", id, WideLiteral(text).c_str());
  }
  std::fputs("END\n\n", out);
}

void WriteMenu(FILE* out, int resource, Language language) {
  const MenuTexts& m = MenuFor(language);
  const auto item = [out](const char* indent, std::string_view text,
                          MenuCommand command) {
    std::fprintf(out, "%sMENUITEM %s, %d\n", indent, WideLiteral(text).c_str(),
                 static_cast<int>(command));
  };
  std::fprintf(out, "%d MENU\nBEGIN\n", resource);
  std::fprintf(out, "  POPUP %s\n  BEGIN\n", WideLiteral(m.options).c_str());
  std::fprintf(out, "    POPUP %s\n    BEGIN\n",
               WideLiteral(m.language).c_str());
  item("      ", m.russian, kCommandRussian);
  item("      ", m.english, kCommandEnglish);
  std::fputs("    END\n", out);
  item("    ", m.funny_message, kCommandFunnyMessage);
  item("    ", m.passes, kCommandPasses);
  item("    ", m.one_instance, kCommandOneInstance);
  std::fputs("  END\n", out);
  std::fprintf(out, "  POPUP %s\n  BEGIN\n", WideLiteral(m.help).c_str());
  item("    ", m.about, kCommandAbout);
  std::fputs("  END\nEND\n\n", out);
}

// The window class and style of one option dialog control.
void ControlClassAndStyle(const OptionControl& c, const char** window_class,
                          unsigned* style) {
  switch (c.kind) {
    case OptionControlKind::kLabel:
      *window_class = "STATIC";
      *style = 0x50000000;  // WS_CHILD | WS_VISIBLE | SS_LEFT
      return;
    case OptionControlKind::kEdit:
      *window_class = "EDIT";
      // WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, and for the passes box
      // ES_NUMBER | ES_CENTER.
      *style = c.centred ? 0x50812081 : 0x50810080;
      return;
    case OptionControlKind::kPushButton:
      *window_class = "BUTTON";
      *style = 0x50010300;  // WS_TABSTOP | BS_CENTER | BS_PUSHBUTTON
      return;
    case OptionControlKind::kCheckBox:
      *window_class = "BUTTON";
      *style = 0x50010003;  // WS_TABSTOP | BS_AUTOCHECKBOX
      return;
  }
}

const char* MainControlClass(MainControlKind kind) {
  return kind == MainControlKind::kLabel ? "STATIC" : "BUTTON";
}

// The main window's dialog: no menu and no window class in the template, and
// every control's text empty (the window sets them from the current
// language).
void WriteMainDialog(FILE* out, int resource) {
  const MainDialogTemplate& t = MainTemplate();
  std::fprintf(out, "%d DIALOG %d, %d, %d, %d\n", resource, t.x, t.y, t.width,
               t.height);
  std::fprintf(out, "STYLE 0x%08X\n", static_cast<unsigned>(t.style));
  std::fprintf(out, "EXSTYLE 0x%08X\n", static_cast<unsigned>(t.ex_style));
  std::fprintf(out, "CAPTION %s\n", WideLiteral(t.caption).c_str());
  std::fprintf(out, "FONT %d, %s\nBEGIN\n", t.font_points,
               WideLiteral(t.font).c_str());
  for (const MainControl& c : t.controls) {
    std::fprintf(out, "  CONTROL L\"\", %d, \"%s\", 0x%08X, %d, %d, %d, %d\n",
                 c.id, MainControlClass(c.kind), static_cast<unsigned>(c.style),
                 c.x, c.y, c.width, c.height);
  }
  std::fputs("END\n\n", out);
}

void WriteDialog(FILE* out, int resource, const OptionDialogTemplate& t) {
  std::fprintf(out, "%d DIALOG 0, 0, %d, %d\n", resource, t.width, t.height);
  // WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER |
  // DS_SETFOREGROUND | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK.
  std::fputs("STYLE 0x90C80AC4\n", out);
  std::fprintf(out, "CAPTION %s\n", WideLiteral(t.caption).c_str());
  // The font of the main window.
  const MainDialogTemplate& main = MainTemplate();
  std::fprintf(out, "FONT %d, %s\nBEGIN\n", main.font_points,
               WideLiteral(main.font).c_str());
  for (size_t i = 0; i < t.control_count; ++i) {
    const OptionControl& c = t.controls[i];
    const char* window_class = "STATIC";
    unsigned style = 0;
    ControlClassAndStyle(c, &window_class, &style);
    std::fprintf(out, "  CONTROL %s, %d, \"%s\", 0x%08X, %d, %d, %d, %d\n",
                 WideLiteral(c.text).c_str(), c.id, window_class, style, c.x,
                 c.y, c.width, c.height);
  }
  std::fputs("END\n\n", out);
}

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_resources OUTPUT.rc\n", stderr);
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs("// Made by make_resources from the core's tables.\n\n", out);
  WriteStringTable(out);
  WriteMenu(out, 1, Language::kRussian);
  WriteMenu(out, 2, Language::kEnglish);
  WriteMainDialog(out, 1);
  WriteDialog(out, 6, MessageDialogTemplate(Language::kRussian));
  WriteDialog(out, 7, MessageDialogTemplate(Language::kEnglish));
  WriteDialog(out, 8, PassesDialogTemplate(Language::kRussian));
  WriteDialog(out, 9, PassesDialogTemplate(Language::kEnglish));
  const bool written = std::ferror(out) == 0;
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace quilvarden

int main(int argc, char** argv) { return quilvarden::Main(argc, argv); }
