// The main window on Wine's null display driver: what it shows when made,
// in both languages, and what its menu commands do.

#include "ui/win32/main_window.h"

#include <string>

#include "core/window/layout.h"
#include "core/window/main_template.h"
#include "core/window/menu_commands.h"
#include "gtest/gtest.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/win32_test_support.h"

namespace quilvarden {
namespace win32_test {
namespace {

// Checks the main window against two tables of texts, one for each language, and against the
// system's own mapping of its template. The parametrized tests make a window from one table,
// compare it through ExpectTexts, then switch language by menu command and compare it with the
// other table. The remaining tests read back styles, layout pixels, the text resources and a menu
// toggle. Where storing matters, options_writes() is read before the command and after it, so that
// only the writes the command causes are counted.
struct LanguageTexts {
  Language language;
  const wchar_t* kill;
  const wchar_t* clear;
  const wchar_t* exit;
  const wchar_t* stop;
  const wchar_t* read_only_box;
  const wchar_t* read_only_legend;
  const wchar_t* hidden_legend;
  const wchar_t* may_remain_legend;
  const wchar_t* delete_box;
  const wchar_t* files_prefix;
  const wchar_t* size_prefix;
  const wchar_t* headers[3];
  const wchar_t* passes_item;
};

// Values are matched to the struct's members by position, so a new member needs its value at the
// same place in both tables. The tests hold pointers to these tables, which live as long as the
// program.
const LanguageTexts kEnglish = {
    Language::kEnglish,
    L"K I L L",
    L"Clear list",
    L"Exit",
    L"STOP",
    L"Process read-only files",
    L"- read-only",
    L"- hidden",
    L"- may remain on the device",
    L"Delete files",
    L"Files: ",
    L"Size, bytes: ",
    {L"Filename", L"File size, bytes", L"Status"},
    L"A&mount of overwrite passes",
};

const LanguageTexts kRussian = {
    Language::kRussian,
    L"УНИЧТОЖИТЬ",
    L"Очистить список",
    L"Выход",
    L"СТОП",
    L"Обрабатывать файлы с меткой \"Только для чтения\"",
    L"- только чтение",
    L"- скрытый",
    L"- может остаться на диске",
    L"Удалять файлы",
    L"Файлов: ",
    L"Размер, байт: ",
    {L"Файл", L"Размер файла, байт", L"Состояние"},
    L"&Количество проходов затирания",
};

void ExpectTexts(Fixture& f, const LanguageTexts& t) {
  EXPECT_EQ(WindowText(f.Control(kIdKill)), t.kill);
  EXPECT_EQ(WindowText(f.Control(kIdClearList)), t.clear);
  EXPECT_EQ(WindowText(f.Control(kIdExit)), t.exit);
  EXPECT_EQ(WindowText(f.Control(kIdStop)), t.stop);
  EXPECT_EQ(WindowText(f.Control(kIdProcessReadOnly)), t.read_only_box);
  EXPECT_EQ(WindowText(f.Control(kIdReadOnlyLabel)), t.read_only_legend);
  EXPECT_EQ(WindowText(f.Control(kIdHiddenLabel)), t.hidden_legend);
  EXPECT_EQ(WindowText(f.Control(kIdMayRemainLabel)), t.may_remain_legend);
  EXPECT_EQ(WindowText(f.Control(kIdDeleteFiles)), t.delete_box);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ColumnHeader(f.Control(kIdFileList), i), t.headers[i]);
  }
  // The menu is fetched on each call, since a change of language gives the window a new one and an
  // older handle would no longer be the one shown.
  const HMENU menu = GetMenu(f.window->hwnd());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(MenuText(menu, kCommandPasses), t.passes_item);
  // Both marks are compared with the table's language, so exactly one of the two items must be
  // checked.
  EXPECT_EQ(MenuChecked(menu, kCommandRussian),
            t.language == Language::kRussian);
  EXPECT_EQ(MenuChecked(menu, kCommandEnglish),
            t.language == Language::kEnglish);
  // The title is the same in both languages, so it is not in the tables.
  EXPECT_EQ(WindowText(f.window->hwnd()), L"Quilvarden");
}

class MainWindowLanguageTest
    : public ::testing::TestWithParam<const LanguageTexts*> {};

TEST_P(MainWindowLanguageTest, ShowsTheTextsOfItsLanguageWhenMade) {
  const LanguageTexts& t = *GetParam();
  Fixture f(FirstStartRecord(t.language));
  ASSERT_TRUE(f.window->Create());
  ExpectTexts(f, t);
  const HWND status = f.Control(kIdStatusBar);
  EXPECT_EQ(StatusText(status, 0), std::wstring(t.files_prefix) + L"0");
  EXPECT_EQ(StatusText(status, 1), std::wstring(t.size_prefix) + L"0");
  // The third part stays empty until a run has something to show.
  EXPECT_EQ(StatusText(status, 2), L"");
  EXPECT_FALSE(IsWindowVisible(f.Control(kIdStop)));
  EXPECT_TRUE(IsWindowVisible(f.window->hwnd()));
  EXPECT_EQ(ItemCount(f.Control(kIdFileList)), 0);
}

TEST_P(MainWindowLanguageTest, SwitchesEveryTextAndStoresAtOnce) {
  const LanguageTexts& from = *GetParam();
  const LanguageTexts& to =
      from.language == Language::kEnglish ? kRussian : kEnglish;
  Fixture f(FirstStartRecord(from.language));
  // Set before Create so that the first menu already has the mark, which the last check looks for
  // again after the switch.
  f.settings.oneInstance = 1;
  f.env.AddFile("/d/a", "12345");
  ASSERT_TRUE(f.window->Create());
  f.List({"/d/a"});
  // Taken after the window is made and the file listed, so that writes from those steps do not
  // count below.
  const int writes = f.env.options_writes();

  // The language already shown changes nothing and stores nothing.
  SendMessageW(
      f.window->hwnd(), WM_COMMAND,
      from.language == Language::kEnglish ? kCommandEnglish : kCommandRussian,
      0);
  EXPECT_EQ(f.env.options_writes(), writes);

  SendMessageW(
      f.window->hwnd(), WM_COMMAND,
      to.language == Language::kEnglish ? kCommandEnglish : kCommandRussian, 0);
  // One switch makes exactly one write, at the command itself and not when the window closes.
  EXPECT_EQ(f.env.options_writes(), writes + 1);
  EXPECT_EQ(f.settings.language, to.language);
  ExpectTexts(f, to);
  // The totals take the new prefixes; the row keeps the language its
  // status was written in.
  const HWND status = f.Control(kIdStatusBar);
  // The list holds one file, "12345", hence the count 1 and the size 5.
  EXPECT_EQ(StatusText(status, 0), std::wstring(to.files_prefix) + L"1");
  EXPECT_EQ(StatusText(status, 1), std::wstring(to.size_prefix) + L"5");
  EXPECT_EQ(ItemText(f.Control(kIdFileList), 0, 2),
            Wide(SlotText(from.language, kSlotQueued)));
  // The single-instance mark survives the new menu.
  EXPECT_TRUE(MenuChecked(GetMenu(f.window->hwnd()), kCommandOneInstance));
}

// With both tables as parameters, the switch is tried in each direction.
INSTANTIATE_TEST_SUITE_P(BothLanguages, MainWindowLanguageTest,
                         ::testing::Values(&kEnglish, &kRussian));

TEST(MainWindowTest, TemplateControlsHaveTheirStyles) {
  Fixture f(FirstStartRecord(Language::kEnglish));
  ASSERT_TRUE(f.window->Create());
  const struct {
    int id;
    LONG style;
  } kStyles[] = {
      {kIdExit, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER},
      {kIdClearList, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER},
      {kIdKill, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER},
      {kIdProcessReadOnly,
       WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
      {kIdDeleteFiles, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
      {kIdReadOnlyLabel, WS_CHILD | WS_VISIBLE | SS_LEFT},
      {kIdMayRemainLabel, WS_CHILD | WS_VISIBLE | SS_LEFT},
      {kIdMayRemainSwatch, WS_CHILD | WS_VISIBLE | WS_BORDER | SS_OWNERDRAW},
  };
  for (const auto& c : kStyles) {
    SCOPED_TRACE(c.id);
    const LONG style = GetWindowLongW(f.Control(c.id), GWL_STYLE);
    // Only the listed bits are required, and others may be set too. The whole masked value is
    // compared because some styles span several bits: BS_CENTER is BS_LEFT and BS_RIGHT together,
    // so a nonzero test would accept either alone. SS_LEFT is 0 and adds no requirement.
    EXPECT_EQ(style & c.style, c.style);
  }
  const LONG list_style = GetWindowLongW(f.Control(kIdFileList), GWL_STYLE);
  // LVS_OWNERDATA makes the list virtual: it keeps no texts of its own and asks its parent for
  // them.
  EXPECT_EQ(list_style & (LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL),
            LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL);
  // Unlike the styles above, this is compared without a mask, so any further extended style fails
  // the test.
  EXPECT_EQ(
      SendMessageW(f.Control(kIdFileList), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
      LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  const LONG ex_style = GetWindowLongW(f.window->hwnd(), GWL_EXSTYLE);
  // Without this style the system would not send the window WM_DROPFILES.
  EXPECT_TRUE(ex_style & WS_EX_ACCEPTFILES);
  EXPECT_TRUE(ex_style & WS_EX_APPWINDOW);
  int edges[3] = {};
  // SB_GETPARTS returns the number of parts and fills in their right edges, so the 3 also proves
  // that all of edges was written.
  ASSERT_EQ(SendMessageW(f.Control(kIdStatusBar), SB_GETPARTS, 3,
                         reinterpret_cast<LPARAM>(edges)),
            3);
  EXPECT_EQ(edges[0], StatusPartRightEdge(0, f.window->Layout().base()));
  EXPECT_EQ(edges[1], StatusPartRightEdge(1, f.window->Layout().base()));
  // An edge of -1 makes the last part reach to the end of the bar.
  EXPECT_EQ(edges[2], -1);
}

// The layout's reference size is the client area the system gives the
// template, at whatever metrics this system has: the base units are those
// it maps the template with, the core's rounding is the system's, and the
// controls made at run time were placed in that area, the status bar at its
// bottom.
TEST(MainWindowTest, TheReferenceSizeIsTheTemplateAsTheSystemMapsIt) {
  Fixture f(FirstStartRecord(Language::kEnglish));
  ASSERT_TRUE(f.window->Create());
  const HWND w = f.window->hwnd();
  const LayoutTable& layout = f.window->Layout();
  const DialogBaseUnits base = layout.base();
  // MapDialogRect multiplies by the base units and divides x by 4 and y by 8, so a rectangle of 4
  // by 8 gives back the base units themselves. With a base of 6 by 13, right is 4 * 6 / 4 = 6 and
  // bottom is 8 * 13 / 8 = 13.
  RECT units{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(w, &units));
  EXPECT_EQ(base.x, units.right);
  EXPECT_EQ(base.y, units.bottom);
  // The template's size is in dialog units; the system turns it into the pixels the core's own
  // rounding must match.
  RECT area{0, 0, MainTemplate().width, MainTemplate().height};
  ASSERT_TRUE(MapDialogRect(w, &area));
  EXPECT_EQ(ReferenceClientWidth(base), area.right);
  EXPECT_EQ(ReferenceClientHeight(base), area.bottom);
  const LayoutRecord& list = layout.Get(kIdFileList);
  // The margins are scaled with the same base units as the area, so the check holds for whatever
  // font metrics the system has.
  EXPECT_EQ(list.width, area.right - ScalePixelsX(15, base));
  EXPECT_EQ(list.height, area.bottom - ScalePixelsY(147, base));
  const LayoutRecord& bar = layout.Get(kIdStatusBar);
  EXPECT_EQ(bar.width, area.right);
  // The bar's top plus its height must land exactly on the area's bottom, with no gap and no
  // overlap.
  EXPECT_EQ(bar.y + bar.height, area.bottom);
}

TEST(MainWindowTest, TheTextsResourcesAreTheCoresTables) {
  // The string table and both menus as the generated script made them.
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (int id = 1; id <= 80; ++id) {
    SCOPED_TRACE(id);
    // Made anew and zeroed for each id, so a string missing from the resources reads as empty and
    // not as the one before it.
    wchar_t buffer[512] = {};
    LoadStringW(instance, id, buffer, 512);
    EXPECT_EQ(std::wstring(buffer), Wide(StringById(id)));
  }
  for (Language language : {Language::kRussian, Language::kEnglish}) {
    const HMENU menu =
        LoadMenuW(instance, MAKEINTRESOURCEW(language == Language::kRussian
                                                 ? QV_IDM_RUSSIAN
                                                 : QV_IDM_ENGLISH));
    ASSERT_NE(menu, nullptr);
    const MenuTexts& m = MenuFor(language);
    EXPECT_EQ(MenuText(menu, kCommandAbout), Wide(m.about));
    EXPECT_EQ(MenuText(menu, kCommandRussian), Wide(m.russian));
    EXPECT_EQ(MenuText(menu, kCommandEnglish), Wide(m.english));
    EXPECT_EQ(MenuText(menu, kCommandFunnyMessage), Wide(m.funny_message));
    EXPECT_EQ(MenuText(menu, kCommandPasses), Wide(m.passes));
    EXPECT_EQ(MenuText(menu, kCommandOneInstance), Wide(m.one_instance));
    wchar_t popup[128] = {};
    // A popup has no command id, so the two top entries are read by position: 0 is the options
    // menu and 1 the help menu.
    GetMenuStringW(menu, 0, popup, 128, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(popup), Wide(m.options));
    GetMenuStringW(menu, 1, popup, 128, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(popup), Wide(m.help));
    // A menu that belongs to no window is not freed with one, so it is destroyed here.
    DestroyMenu(menu);
  }
}

TEST(MainWindowTest, OneInstanceTogglesItsMarkAndStoresEachTime) {
  Fixture f(FirstStartRecord(Language::kEnglish));
  // Starts with the option on, so the two commands take it from 1 to 0 and back to 1.
  f.settings.oneInstance = 1;
  ASSERT_TRUE(f.window->Create());
  const int writes = f.env.options_writes();
  SendMessageW(f.window->hwnd(), WM_COMMAND, kCommandOneInstance, 0);
  EXPECT_EQ(f.settings.oneInstance, 0);
  EXPECT_FALSE(MenuChecked(GetMenu(f.window->hwnd()), kCommandOneInstance));
  SendMessageW(f.window->hwnd(), WM_COMMAND, kCommandOneInstance, 0);
  EXPECT_EQ(f.settings.oneInstance, 1);
  EXPECT_TRUE(MenuChecked(GetMenu(f.window->hwnd()), kCommandOneInstance));
  // Each toggle stores once, so there are two writes although the value ends where it began.
  EXPECT_EQ(f.env.options_writes(), writes + 2);
}

}  // namespace
}  // namespace win32_test
}  // namespace quilvarden
