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
  kIdMayRemainLabel = 1132,
  kIdMayRemainSwatch = 1133,
};
// The lowest and highest identifier of a control; 1125 names none.
constexpr int kFirstControlId = kIdClearList;
constexpr int kLastControlId = kIdMayRemainSwatch;

// The main window's template: its client size in dialog units.
constexpr int kMainTemplateWidthUnits = 441;
constexpr int kMainTemplateHeightUnits = 198;

// How the system maps a dialog's units to pixels: the pixels of 4
// horizontal and of 8 vertical dialog units, which the dialog's font sets
// (MapDialogRect of a 4 x 8 rectangle gives them). Standard metrics, those
// of the dialog font "MS Sans Serif" 8 at 96 dpi, are 6 x 13; every length
// in pixels below is given at them, and the layout scales it to the units
// the dialog has.
struct DialogBaseUnits {
  int x = 6;
  int y = 13;
};
constexpr DialogBaseUnits kStandardBaseUnits{};

// The main template's client size at standard metrics, in pixels: the
// reference size there.
constexpr int kReferenceClientWidth = 662;
constexpr int kReferenceClientHeight = 322;
// The right edges of the status bar's first two parts, in pixels at
// standard metrics; the third ends at the bar's end.
constexpr int kStatusPartRightEdges[2] = {125, 305};
// The smallest window either front end lets the user size it to, in pixels
// whatever the metrics.
constexpr int kMinWindowWidth = 570;
constexpr int kMinWindowHeight = 150;

struct LayoutRecord {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// Dialog units to pixels as the system maps them for `base`, rounded as
// MulDiv rounds (half away from zero): x * base.x / 4 and y * base.y / 8;
// at standard metrics x * 6 / 4 and y * 13 / 8.
int DialogUnitsToPixelsX(int units, DialogBaseUnits base = {});
int DialogUnitsToPixelsY(int units, DialogBaseUnits base = {});

// A length in pixels at standard metrics, as long at `base`: x * base.x / 6
// and y * base.y / 13, rounded as MulDiv rounds. Unchanged at standard
// metrics.
int ScalePixelsX(int pixels, DialogBaseUnits base);
int ScalePixelsY(int pixels, DialogBaseUnits base);

// The main template's client area at `base`, in pixels, as the system makes
// the dialog: the reference size the layout shifts every control from, and
// the size a first start opens with. 662 x 322 at standard metrics.
int32_t ReferenceClientWidth(DialogBaseUnits base = {});
int32_t ReferenceClientHeight(DialogBaseUnits base = {});

// The right edge of status-bar part 0 or 1 at `base`, in pixels.
int StatusPartRightEdge(int part, DialogBaseUnits base = {});

// One control's new place from ApplyLayout. A field not moved or not resized
// keeps the control's current value; such fields are zero here. Values are
// passed on as computed, negative ones included: nothing is clamped.
struct ControlPlacement {
  int id = 0;
  bool move = true;
  int32_t x = 0, y = 0;
  bool resize = true;
  int32_t width = 0, height = 0;
};

// The rectangle, in client coordinates, of a control the main window makes
// at run time rather than from its template (the file list, the two bars,
// the three legend swatches), for a client area of `width` x `height` pixels
// (at first the template's) of a dialog with `base`. Empty for any other
// id.
LayoutRecord RunTimeControlRect(int id, int32_t width, int32_t height,
                                DialogBaseUnits base = {});

// The snapshot taken once after the controls are built, and the placements
// derived from it for every client size.
class LayoutTable {
 public:
  // For the controls of a dialog with `base`: the reference size and every
  // offset of the layout are those of the template at these units.
  explicit LayoutTable(DialogBaseUnits base = {}) : base_(base) {}

  // Keeps the snapshot of one control, in client coordinates.
  void Record(int id, const LayoutRecord& record);
  bool Has(int id) const;
  const LayoutRecord& Get(int id) const;
  DialogBaseUnits base() const { return base_; }

  // The placements of every recorded control for a client area of
  // `width` x `height` (read as the unsigned 16-bit values of the size
  // message), shifted from the reference size of the base units, in the
  // fixed order of the layout table. `read_only_box_x` is the current x of
  // the "Process read-only files" box, which it keeps. Empty when nothing
  // was recorded yet.
  std::vector<ControlPlacement> ApplyLayout(int width, int height,
                                            int32_t read_only_box_x) const;

 private:
  DialogBaseUnits base_;
  static constexpr int kSlots = kLastControlId - kFirstControlId + 1;
  std::array<LayoutRecord, kSlots> records_{};
  std::array<bool, kSlots> recorded_{};
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_LAYOUT_H_
