#include "core/window/row_colours.h"

#include "core/env.h"

namespace quilvarden {

RowColours RowColoursFor(uint32_t attributes) {
  RowColours colours;
  const bool read_only = (attributes & kAttrReadOnly) != 0;
  const bool hidden = (attributes & kAttrHidden) != 0;
  if (read_only) {
    colours.has_text = true;
    colours.text = hidden ? kReadOnlyHiddenText : kBlack;
    colours.has_background = true;
    colours.background = kReadOnlyColour;
  } else if (hidden) {
    colours.has_text = true;
    colours.text = kBlack;
    colours.has_background = true;
    colours.background = kHiddenColour;
  }
  return colours;
}

}  // namespace quilvarden
