// The core's values as Qt takes them: its UTF-8 texts, the string table's
// slots and its colours.

#ifndef QUILVARDEN_UI_QT_QT_CONVERT_H_
#define QUILVARDEN_UI_QT_QT_CONVERT_H_

#include <QColor>
#include <QString>
#include <string_view>

#include "core/texts/string_table.h"
#include "core/window/row_colours.h"

namespace quilvarden {

// `text`, UTF-8, as a QString; an invalid sequence shows as U+FFFD.
inline QString FromUtf8View(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// String slot `slot` of `texts`, in their current language.
inline QString SlotText(const Texts& texts, int slot) {
  return QString::fromStdString(texts.slot(slot));
}

inline QColor ToQColor(const Rgb& rgb) {
  return QColor(rgb.red, rgb.green, rgb.blue);
}

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_QT_CONVERT_H_
