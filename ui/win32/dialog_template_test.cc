// The dialog templates as the resource script made them: the main window's
// and the four option dialogs', read back from the program's resources.

#include "ui/win32/dialog_template.h"

#include <string>

#include "core/settings/settings_record.h"
#include "core/window/option_templates.h"
#include "gtest/gtest.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/wide.h"

namespace quilvarden {
namespace {

constexpr const wchar_t* kButton = L"BUTTON";
constexpr const wchar_t* kEdit = L"EDIT";
constexpr const wchar_t* kStatic = L"STATIC";

TEST(DialogTemplateTest, MainDialogHasItsControlsStylesAndGeometry) {
  DialogTemplateInfo t;
  ASSERT_TRUE(ReadDialogTemplate(GetModuleHandleW(nullptr), QV_IDD_MAIN, &t));
  EXPECT_EQ(t.style, static_cast<DWORD>(WS_OVERLAPPEDWINDOW | DS_MODALFRAME |
                                        DS_SETFONT | DS_3DLOOK));
  EXPECT_EQ(t.ex_style,
            static_cast<DWORD>(WS_EX_DLGMODALFRAME | WS_EX_ACCEPTFILES |
                               WS_EX_WINDOWEDGE | WS_EX_APPWINDOW));
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 0);
  EXPECT_EQ(t.width, 441);
  EXPECT_EQ(t.height, 198);
  EXPECT_FALSE(t.has_menu);
  EXPECT_FALSE(t.has_class);
  EXPECT_EQ(t.font_points, 8);
  EXPECT_EQ(t.font, L"MS Shell Dlg");

  constexpr DWORD kPush = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER;
  constexpr DWORD kCheck = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
  constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT;
  const struct {
    int id;
    const wchar_t* window_class;
    DWORD style;
    int x, y, width, height;
  } kControls[] = {
      {1122, kButton, kPush, 267, 164, 50, 14},
      {1123, kButton, kPush, 376, 161, 50, 20},
      {1117, kButton, kPush, 103, 164, 70, 14},
      {1118, kButton, kPush, 185, 161, 70, 20},
      {1124, kButton, kCheck, 8, 112, 200, 12},
      {1126, kStatic, kLabel, 315, 124, 60, 8},
      {1127, kStatic, kLabel, 400, 124, 60, 8},
      {1131, kButton, kCheck, 8, 124, 200, 12},
  };
  ASSERT_EQ(t.controls.size(), std::size(kControls));
  for (size_t i = 0; i < t.controls.size(); ++i) {
    SCOPED_TRACE(kControls[i].id);
    const TemplateControl& c = t.controls[i];
    EXPECT_EQ(c.id, kControls[i].id);
    EXPECT_EQ(ClassName(c), kControls[i].window_class);
    EXPECT_EQ(c.style, kControls[i].style);
    EXPECT_EQ(c.ex_style, 0u);
    EXPECT_EQ(c.x, kControls[i].x);
    EXPECT_EQ(c.y, kControls[i].y);
    EXPECT_EQ(c.width, kControls[i].width);
    EXPECT_EQ(c.height, kControls[i].height);
    EXPECT_EQ(c.text, L"");
  }
}

TEST(DialogTemplateTest, OptionDialogsAreTheCoresTemplates) {
  const struct {
    int resource;
    const OptionDialogTemplate& core;
  } kDialogs[] = {
      {QV_IDD_MESSAGE_RUSSIAN, MessageDialogTemplate(Language::kRussian)},
      {QV_IDD_MESSAGE_ENGLISH, MessageDialogTemplate(Language::kEnglish)},
      {QV_IDD_PASSES_RUSSIAN, PassesDialogTemplate(Language::kRussian)},
      {QV_IDD_PASSES_ENGLISH, PassesDialogTemplate(Language::kEnglish)},
  };
  // The styles of every control by identifier; the passes box (centred
  // digits) differs from the message box.
  const auto expected_style = [](int id, bool centred) -> DWORD {
    switch (id) {
      case kOptionIdLabel:
        return 0x50000000;
      case kOptionIdEdit:
        return centred ? 0x50812081 : 0x50810080;
      case kOptionIdNoMessage:
        return 0x50010003;
      default:
        return 0x50010300;
    }
  };
  for (const auto& d : kDialogs) {
    SCOPED_TRACE(d.resource);
    DialogTemplateInfo t;
    ASSERT_TRUE(ReadDialogTemplate(GetModuleHandleW(nullptr), d.resource, &t));
    EXPECT_EQ(t.style, 0x90C80AC4u);
    EXPECT_EQ(t.ex_style, 0u);
    EXPECT_EQ(t.width, d.core.width);
    EXPECT_EQ(t.height, d.core.height);
    EXPECT_EQ(t.caption, Wide(d.core.caption));
    EXPECT_EQ(t.font_points, 8);
    EXPECT_EQ(t.font, L"MS Shell Dlg");
    ASSERT_EQ(t.controls.size(), d.core.control_count);
    for (size_t i = 0; i < t.controls.size(); ++i) {
      const TemplateControl& c = t.controls[i];
      const OptionControl& core = d.core.controls[i];
      SCOPED_TRACE(core.id);
      EXPECT_EQ(c.id, core.id);
      EXPECT_EQ(ClassName(c), core.id == kOptionIdEdit    ? kEdit
                              : core.id == kOptionIdLabel ? kStatic
                                                          : kButton);
      EXPECT_EQ(c.style, expected_style(core.id, core.centred));
      EXPECT_EQ(c.x, core.x);
      EXPECT_EQ(c.y, core.y);
      EXPECT_EQ(c.width, core.width);
      EXPECT_EQ(c.height, core.height);
      EXPECT_EQ(c.text, Wide(core.text));
    }
  }
}

}  // namespace
}  // namespace quilvarden
