// Colours of rows whose file was read-only or hidden when it was listed.

#ifndef QUILVARDEN_CORE_WINDOW_ROW_COLOURS_H_
#define QUILVARDEN_CORE_WINDOW_ROW_COLOURS_H_

#include <cstdint>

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

// A row's colours; a colour not set keeps the list's own.
struct RowColours {
  bool has_text = false;
  Rgb text;
  bool has_background = false;
  Rgb background;
};

// The colours of a row from its attribute word (kAttrReadOnly, kAttrHidden).
RowColours RowColoursFor(uint32_t attributes);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_ROW_COLOURS_H_
