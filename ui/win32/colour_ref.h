// The core's colours as Win32 takes them.

#ifndef QUILVARDEN_UI_WIN32_COLOUR_REF_H_
#define QUILVARDEN_UI_WIN32_COLOUR_REF_H_

#include "core/window/row_colours.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

inline COLORREF ToColorRef(const Rgb& rgb) {
  return RGB(rgb.red, rgb.green, rgb.blue);
}

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_COLOUR_REF_H_
