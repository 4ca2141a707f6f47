// Layout arithmetic of the main window: where each control goes for a client
// size, and the smallest window the user may drag.

#ifndef QUILVARDEN_CORE_WINDOW_LAYOUT_H_
#define QUILVARDEN_CORE_WINDOW_LAYOUT_H_

#include <array>
#include <cstdint>
#include <vector>

namespace quilvarden {

// Control identifiers of the main window.
enum ControlId : int {
  kIdClearList = 1117,
  kIdKill = 1118,
  kIdStatusBar = 1119,
  kIdFileProgress = 1120,
  kIdFileList = 1121,
  kIdExit = 1122,
  kIdStop = 1123,
  kIdProcessReadOnly = 1124,
  kIdReadOnlyLabel = 1126,
  kIdHiddenLabel = 1127,
  kIdReadOnlySwatch = 1128,
  kIdHiddenSwatch = 1129,
  kIdTotalProgress = 1130,
  kIdDeleteFiles = 1131,
};

// The main window's template: its client size in dialog units, which is
// kReferenceClientWidth x kReferenceClientHeight pixels.
constexpr int kMainTemplateWidthUnits = 441;
constexpr int kMainTemplateHeightUnits = 198;
// The right edges of the status bar's first two parts, in pixels; the third
// ends at the bar's end.
constexpr int kStatusPartRightEdges[2] = {125, 305};

constexpr int kReferenceClientWidth = 662;
constexpr int kReferenceClientHeight = 322;
// The smallest window either front end lets the user size it to.
constexpr int kMinWindowWidth = 570;
constexpr int kMinWindowHeight = 150;

struct LayoutRecord {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// Dialog units of the main window's font at 96 dpi to pixels, rounded as
// MulDiv rounds (half away from zero): x * 6 / 4 and y * 13 / 8.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);

// One control's new place from ApplyLayout. A field not moved or not resized
// keeps the control's current value; such fields are zero here. Values are
// passed on as computed, negative ones included: nothing is clamped.
struct Placement {
  int id = 0;
  bool move = true;
  int32_t x = 0, y = 0;
  bool resize = true;
  int32_t width = 0, height = 0;
};

// The rectangle, in client coordinates, of a control the main window makes
// at run time rather than from its template (the file list, the two bars,
// the two legend swatches), for a client area of `width` x `height` pixels
// (at first the template's). Empty for any other id.
LayoutRecord RunTimeControlRect(int id, int32_t width, int32_t height);

// The snapshot taken once after the controls are built, and the placements
// derived from it for every client size.
class LayoutTable {
 public:
  // Keeps the snapshot of one control, in client coordinates.
  void Record(int id, const LayoutRecord& record);
  bool Has(int id) const;
  const LayoutRecord& Get(int id) const;

  // The placements of every recorded control for a client area
  // of `width` x `height` (read as the unsigned 16-bit values of the size
  // message), in the fixed order of the layout table. `read_only_box_x`
  // is the current x of the "Process read-only files" box, which it keeps.
  // Empty when nothing was recorded yet.
  std::vector<Placement> ApplyLayout(int width, int height,
                                     int32_t read_only_box_x) const;

 private:
  std::array<LayoutRecord, 15> records_{};
  std::array<bool, 15> recorded_{};
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_LAYOUT_H_
