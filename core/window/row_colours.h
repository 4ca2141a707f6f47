// Colours of rows whose file was read-only or hidden when it was listed,
// and of rows whose old content may remain on the device; the faces of the
// legend's swatches that explain them.

#ifndef QUILVARDEN_CORE_WINDOW_ROW_COLOURS_H_
#define QUILVARDEN_CORE_WINDOW_ROW_COLOURS_H_

#include <cstdint>

#include "core/filelist/file_list.h"

namespace quilvarden {

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb& o) const {
    return red == o.red && green == o.green && blue == o.blue;
  }
};

constexpr Rgb kReadOnlyColour{255, 176, 178};
constexpr Rgb kHiddenColour{176, 222, 255};
constexpr Rgb kReadOnlyHiddenText{0, 68, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBarColour{0, 200, 0};
// Text of a row whose passes landed elsewhere than its old content, and of
// one of which the file system could not say where they landed.
constexpr Rgb kMayRemainText{192, 0, 0};
constexpr Rgb kPlacementUnknownText{160, 96, 0};

// A row's colours; a colour not set keeps the list's own.
struct RowColours {
  bool has_text = false;
  Rgb text;
  bool has_background = false;
  Rgb background;
};

// The colours of a row from its attribute word (kAttrReadOnly, kAttrHidden)
// and its status: the background tells the attributes; the text of a row
// whose old content may remain (or of which that cannot be told) takes
// that status's colour whatever the attributes.
RowColours RowColoursFor(uint32_t attributes,
                         RowStatus status = RowStatus::kQueued);

// The face of a legend swatch: its left half in `left`, its right half in
// `right` (the same colour for a swatch of one colour).
struct SwatchFace {
  Rgb left;
  Rgb right;
};

// The face of the legend swatch `id` of layout.h: the read-only and the
// hidden swatch show their rows' backgrounds; the swatch of rows whose old
// content may remain shows the two text colours of such rows, that of rows
// whose passes landed elsewhere on the left and that of rows of which it
// cannot be told on the right. Both halves black for any other id.
SwatchFace LegendSwatchFace(int id);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_ROW_COLOURS_H_
