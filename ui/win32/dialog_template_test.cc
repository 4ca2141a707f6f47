// The dialog templates as the resource script made them: the main window's
// and the four option dialogs', read back from the program's resources.

#include "ui/win32/dialog_template.h"

#include <string>

#include "core/settings/settings_record.h"
#include "core/window/dialog_styles.h"
#include "core/window/main_template.h"
#include "core/window/option_templates.h"
#include "gtest/gtest.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/wide.h"

namespace quilvarden {
namespace {

// The capital spellings ClassName gives, whether the template stores an atom or a name.
constexpr const wchar_t* kButton = L"BUTTON";
constexpr const wchar_t* kEdit = L"EDIT";
constexpr const wchar_t* kStatic = L"STATIC";

// The core's style bits are the system's.
static_assert(kWsChild == WS_CHILD && kWsVisible == WS_VISIBLE &&
              kWsTabStop == WS_TABSTOP &&
              kWsOverlappedWindow == WS_OVERLAPPEDWINDOW);
// A mismatch stops the build, so the tests below can compare whole style words between the core
// and the resources.
static_assert(kDs3dLook == DS_3DLOOK && kDsSetFont == DS_SETFONT &&
              kDsModalFrame == DS_MODALFRAME);
static_assert(kWsExDlgModalFrame == WS_EX_DLGMODALFRAME &&
              kWsExAcceptFiles == WS_EX_ACCEPTFILES &&
              kWsExWindowEdge == WS_EX_WINDOWEDGE &&
              kWsExAppWindow == WS_EX_APPWINDOW);
// The type of a button or static control is a number in the low bits rather than a set of flags,
// so the masks that cut it out are checked together with the values.
static_assert(kBsTypeMask == BS_TYPEMASK && kBsPushButton == BS_PUSHBUTTON &&
              kBsAutoCheckBox == BS_AUTOCHECKBOX && kBsCenter == BS_CENTER);
static_assert(kSsTypeMask == SS_TYPEMASK && kSsLeft == SS_LEFT);

TEST(DialogTemplateTest, MainDialogIsTheCoresTemplate) {
  const MainDialogTemplate& core = MainTemplate();
  DialogTemplateInfo t;
  // A null name means the running executable, so the test program itself must contain the dialog
  // resources.
  ASSERT_TRUE(ReadDialogTemplate(GetModuleHandleW(nullptr), QV_IDD_MAIN, &t));
  EXPECT_EQ(t.style, core.style);
  EXPECT_EQ(t.ex_style, core.ex_style);
  EXPECT_EQ(t.x, core.x);
  EXPECT_EQ(t.y, core.y);
  EXPECT_EQ(t.width, core.width);
  EXPECT_EQ(t.height, core.height);
  EXPECT_FALSE(t.has_menu);
  EXPECT_FALSE(t.has_class);
  EXPECT_EQ(t.caption, Wide(core.caption));
  EXPECT_EQ(t.font_points, core.font_points);
  EXPECT_EQ(t.font, Wide(core.font));

  // The assertion ends the test on a different count, which keeps core.controls[i] in range in the
  // loop.
  ASSERT_EQ(t.controls.size(), core.controls.size());
  // Controls are matched by position and not looked up by identifier, so their order, which also
  // sets the tab order, is checked as well.
  for (size_t i = 0; i < t.controls.size(); ++i) {
    const TemplateControl& c = t.controls[i];
    const MainControl& want = core.controls[i];
    SCOPED_TRACE(want.id);
    EXPECT_EQ(c.id, want.id);
    // Every kind other than a label is expected to be of the button class; the style comparison
    // then tells the kinds apart.
    EXPECT_EQ(ClassName(c),
              want.kind == MainControlKind::kLabel ? kStatic : kButton);
    EXPECT_EQ(c.style, want.style);
    EXPECT_EQ(c.ex_style, 0u);
    EXPECT_EQ(c.x, want.x);
    EXPECT_EQ(c.y, want.y);
    EXPECT_EQ(c.width, want.width);
    EXPECT_EQ(c.height, want.height);
    // The controls carry no text in the template, so any text given to one in the script fails
    // here.
    EXPECT_EQ(c.text, L"");
  }
}

TEST(DialogTemplateTest, OptionDialogsAreTheCoresTemplates) {
  // Each language has a resource of its own, paired here with the core's template for that
  // language. A new option dialog needs a row for each.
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
        // The two edit styles differ only in the bits 0x2001; the core's centred flag chooses
        // between them.
        return centred ? 0x50812081 : 0x50810080;
      case kOptionIdNoMessage:
        return 0x50010003;
      // The remaining identifiers share one style, and the class check below expects them to be
      // buttons.
      default:
        return 0x50010300;
    }
  };
  for (const auto& d : kDialogs) {
    SCOPED_TRACE(d.resource);
    DialogTemplateInfo t;
    ASSERT_TRUE(ReadDialogTemplate(GetModuleHandleW(nullptr), d.resource, &t));
    // One literal serves all four dialogs, as do the font and its size below, so a change to a
    // single dialog in the script fails in its row.
    EXPECT_EQ(t.style, 0x90C80AC4u);
    EXPECT_EQ(t.ex_style, 0u);
    EXPECT_EQ(t.width, d.core.width);
    EXPECT_EQ(t.height, d.core.height);
    EXPECT_EQ(t.caption, Wide(d.core.caption));
    EXPECT_EQ(t.font_points, 8);
    EXPECT_EQ(t.font, L"MS Shell Dlg");
    // The count is asserted first because the loop indexes the core's controls by the template's
    // position.
    ASSERT_EQ(t.controls.size(), d.core.control_count);
    for (size_t i = 0; i < t.controls.size(); ++i) {
      const TemplateControl& c = t.controls[i];
      const OptionControl& core = d.core.controls[i];
      SCOPED_TRACE(core.id);
      EXPECT_EQ(c.id, core.id);
      // The class follows from the identifier alone: the edit box, the label, and buttons for
      // everything else.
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
