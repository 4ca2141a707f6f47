// The core's values as Qt takes them: its UTF-8 texts and its colours.

#ifndef QUILVARDEN_UI_QT_QT_CONVERT_H_
#define QUILVARDEN_UI_QT_QT_CONVERT_H_

#include <QColor>
#include <QString>
#include <string_view>

#include "core/window/row_colours.h"

namespace quilvarden {

// `text`, UTF-8, as a QString; an invalid sequence shows as U+FFFD.
inline QString FromUtf8View(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor ToQColor(const Rgb& rgb) {
  return QColor(rgb.red, rgb.green, rgb.blue);
}

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_QT_CONVERT_H_
