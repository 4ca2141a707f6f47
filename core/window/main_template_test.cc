#include "core/window/main_template.h"

#include <gtest/gtest.h>

#include <set>

#include "core/texts/string_table.h"
#include "core/window/dialog_styles.h"
#include "core/window/layout.h"

namespace quilvarden {
namespace {

constexpr int kAllControlIds[] = {
    kIdClearList,     kIdKill,        kIdStatusBar,      kIdFileProgress,
    kIdFileList,      kIdExit,        kIdStop,           kIdProcessReadOnly,
    kIdReadOnlyLabel, kIdHiddenLabel, kIdReadOnlySwatch, kIdHiddenSwatch,
    kIdTotalProgress, kIdDeleteFiles, kIdMayRemainLabel, kIdMayRemainSwatch,
};

// At the template's size, in pixels, the client area is the reference size
// the layout shifts every control from, and each control lies inside it. A
// label's box may run past the right edge, where the client area clips it:
// the legend of hidden rows does, by 19 units, and its text ends inside.
TEST(MainTemplateTest, ControlsLieInsideTheTemplate) {
  const MainDialogTemplate& t = MainTemplate();
  EXPECT_EQ(DialogUnitsToPixelsX(t.width), kReferenceClientWidth);
  EXPECT_EQ(DialogUnitsToPixelsY(t.height), kReferenceClientHeight);
  for (const MainControl& c : t.controls) {
    SCOPED_TRACE(c.id);
    EXPECT_GT(c.width, 0);
    EXPECT_GT(c.height, 0);
    EXPECT_GE(c.x, 0);
    EXPECT_GE(c.y, 0);
    EXPECT_LE(c.y + c.height, t.height);
    if (c.kind == MainControlKind::kLabel) {
      EXPECT_LT(c.x, t.width);
    } else {
      EXPECT_LE(c.x + c.width, t.width);
    }
  }
}

// Every control of the main window comes from exactly one place: the
// template, the run-time rectangles of the layout, or (the status bar) its
// own placing; and the lookup finds exactly the template's controls.
TEST(MainTemplateTest, EveryControlIsMadeOnce) {
  std::set<int> in_template;
  for (const MainControl& c : MainTemplate().controls) {
    EXPECT_TRUE(in_template.insert(c.id).second) << "twice: " << c.id;
  }
  for (int id : kAllControlIds) {
    SCOPED_TRACE(id);
    const bool from_template = in_template.count(id) == 1;
    const LayoutRecord r =
        RunTimeControlRect(id, kReferenceClientWidth, kReferenceClientHeight);
    const bool at_run_time = r.width > 0 || id == kIdStatusBar;
    EXPECT_NE(from_template, at_run_time);
    const MainControl* found = MainTemplateControl(id);
    if (from_template) {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->id, id);
    } else {
      EXPECT_EQ(found, nullptr);
    }
    in_template.erase(id);
  }
  EXPECT_TRUE(in_template.empty())
      << "not a control id: " << *in_template.begin();
  EXPECT_EQ(MainTemplateControl(0), nullptr);
  EXPECT_EQ(MainTemplateControl(1125), nullptr);  // the one gap in the ids
}

// Each control's text is its own, from a slot or from the texts the slots
// do not hold, in both languages.
TEST(MainTemplateTest, EachControlHasItsOwnTextInBothLanguages) {
  std::set<int> slots;
  std::set<OwnText> own;
  std::set<std::string> english_texts;
  for (const MainControl& c : MainTemplate().controls) {
    SCOPED_TRACE(c.id);
    if (c.own_text == OwnText::kCount) {
      ASSERT_GE(c.text_slot, 0);
      ASSERT_LT(c.text_slot, kStringSlotCount);
      EXPECT_TRUE(slots.insert(c.text_slot).second);
      EXPECT_EQ(MainControlText(c, Texts(Language::kRussian)),
                SlotText(Language::kRussian, c.text_slot));
    } else {
      EXPECT_TRUE(own.insert(c.own_text).second);
      EXPECT_EQ(MainControlText(c, Texts(Language::kRussian)),
                TextOf(Language::kRussian, c.own_text));
    }
    const std::string english = MainControlText(c, Texts(Language::kEnglish));
    EXPECT_FALSE(english.empty());
    EXPECT_NE(english, MainControlText(c, Texts(Language::kRussian)));
    EXPECT_TRUE(english_texts.insert(english).second) << english;
  }
  EXPECT_EQ(MainControlText(*MainTemplateControl(kIdMayRemainLabel),
                            Texts(Language::kEnglish)),
            "- may remain on the device");
}

// The Qt window reads the kind, the resources the style: they must agree.
// Every control is a visible child; buttons and check boxes are tab stops,
// labels are not.
TEST(MainTemplateTest, StylesAgreeWithTheKinds) {
  for (const MainControl& c : MainTemplate().controls) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.style & (kWsChild | kWsVisible), kWsChild | kWsVisible);
    switch (c.kind) {
      case MainControlKind::kPushButton:
        EXPECT_EQ(c.style & kBsTypeMask, kBsPushButton);
        EXPECT_NE(c.style & kWsTabStop, 0u);
        break;
      case MainControlKind::kCheckBox:
        EXPECT_EQ(c.style & kBsTypeMask, kBsAutoCheckBox);
        EXPECT_NE(c.style & kWsTabStop, 0u);
        break;
      case MainControlKind::kLabel:
        EXPECT_EQ(c.style & kSsTypeMask, kSsLeft);
        EXPECT_EQ(c.style & kWsTabStop, 0u);
        break;
    }
  }
}

}  // namespace
}  // namespace quilvarden
