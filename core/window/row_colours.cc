/*
 * Turns a row's attribute bits and status into colours in two steps: the attributes choose text
 * and background, then the status may replace the text alone. Legend faces use the same constants
 * as the rows, which keeps both in step.
 */
#include "core/window/row_colours.h"

#include "core/env.h"
#include "core/window/layout.h"

namespace quilvarden {

RowColours RowColoursFor(uint32_t attributes, RowStatus status) {
  RowColours colours;
  const bool read_only = (attributes & kAttrReadOnly) != 0;
  const bool hidden = (attributes & kAttrHidden) != 0;
  // Read-only is tested first, so a row with both bits keeps that background and shows hidden only
  // through its text colour.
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
  if (status == RowStatus::kOldContentMayRemain) {
    colours.has_text = true;
    colours.text = kMayRemainText;
  } else if (status == RowStatus::kPlacementUnknown) {
    colours.has_text = true;
    colours.text = kPlacementUnknownText;
  }
  return colours;
}

SwatchFace LegendSwatchFace(int id) {
  switch (id) {
    case kIdReadOnlySwatch:
      return {kReadOnlyColour, kReadOnlyColour};
    case kIdHiddenSwatch:
      return {kHiddenColour, kHiddenColour};
    case kIdMayRemainSwatch:
      return {kMayRemainText, kPlacementUnknownText};
    default:
      return {};
  }
}

}  // namespace quilvarden
