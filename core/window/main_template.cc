#include "core/window/main_template.h"

#include "core/texts/string_table.h"
#include "core/window/dialog_styles.h"
#include "core/window/layout.h"

namespace quilvarden {
namespace {

using K = MainControlKind;

constexpr uint32_t kPushButton =
    kWsChild | kWsVisible | kWsTabStop | kBsPushButton | kBsCenter;
constexpr uint32_t kCheckBox =
    kWsChild | kWsVisible | kWsTabStop | kBsAutoCheckBox;
constexpr uint32_t kLabel = kWsChild | kWsVisible | kSsLeft;

// The system's dialog font of 8 points: it has the metrics of "MS Sans
// Serif" 8, on which the dialog units of layout.h rest, and shows Cyrillic
// whatever the system's code page.
const MainDialogTemplate kMain = {
    kApplicationName,
    0,
    0,
    kMainTemplateWidthUnits,
    kMainTemplateHeightUnits,
    kWsOverlappedWindow | kDsModalFrame | kDsSetFont | kDs3dLook,
    kWsExDlgModalFrame | kWsExAcceptFiles | kWsExWindowEdge | kWsExAppWindow,
    "MS Shell Dlg",
    8,
    {{
        {kIdExit, K::kPushButton, kPushButton, 267, 164, 50, 14, kSlotExit},
        {kIdStop, K::kPushButton, kPushButton, 376, 161, 50, 20, kSlotStop},
        {kIdClearList, K::kPushButton, kPushButton, 103, 164, 70, 14,
         kSlotClearList},
        {kIdKill, K::kPushButton, kPushButton, 185, 161, 70, 20, kSlotKill},
        {kIdProcessReadOnly, K::kCheckBox, kCheckBox, 8, 112, 200, 12,
         kSlotProcessReadOnly},
        {kIdReadOnlyLabel, K::kLabel, kLabel, 315, 124, 60, 8,
         kSlotReadOnlyLegend},
        {kIdHiddenLabel, K::kLabel, kLabel, 400, 124, 60, 8, kSlotHidden},
        {kIdDeleteFiles, K::kCheckBox, kCheckBox, 8, 124, 200, 12,
         kSlotDeleteFiles},
        // Above the read-only legend, on the line of the first check box;
        // wide enough for its text in either language, and inside the
        // client area.
        {kIdMayRemainLabel, K::kLabel, kLabel, 315, 113, 125, 8, 0,
         OwnText::kLegendMayRemain},
    }},
};

}  // namespace

const MainDialogTemplate& MainTemplate() { return kMain; }

const MainControl* MainTemplateControl(int id) {
  for (const MainControl& c : kMain.controls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

std::string MainControlText(const MainControl& c, const Texts& texts) {
  if (c.own_text != OwnText::kCount) {
    return std::string(TextOf(texts.language(), c.own_text));
  }
  return texts.slot(c.text_slot);
}

}  // namespace quilvarden
