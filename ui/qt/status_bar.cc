/*
 * Lays three sunken labels across a status bar and cuts each text to the width of its part. The
 * whole text is kept in the label's "fullText" property, and the label shows an elided copy of it.
 * The constructor, a new text and a resize all end in PlaceParts(), which takes the rectangles
 * from PartRect() and elides afresh, so a cut text comes back when the last part grows.
 */
#include "ui/qt/status_bar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
#include <QSizeGrip>
#include <algorithm>

#include "core/window/layout.h"

namespace quilvarden {

namespace {

// Room kept free at the bar's right end for the size grip.
int GripRoom(const QStatusBar& bar) {
  const QSizeGrip* grip = bar.findChild<QSizeGrip*>();
  return (grip != nullptr && bar.isSizeGripEnabled())
             ? grip->sizeHint().width() + 2
             : 0;
}

}  // namespace

PartsStatusBar::PartsStatusBar(QWidget* parent) : QStatusBar(parent) {
  for (QLabel*& part : parts_) {
    part = new QLabel(this);
    part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    part->setTextFormat(Qt::PlainText);
    part->setIndent(3);
    part->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  setMinimumHeight(fontMetrics().height() + 8);
  PlaceParts();
}

void PartsStatusBar::SetPartText(int part, const QString& text) {
  if (part < 0 || part >= kPartCount) return;
  parts_[part]->setProperty("fullText", text);
  parts_[part]->setToolTip(text);
  PlaceParts();
}

QString PartsStatusBar::PartText(int part) const {
  if (part < 0 || part >= kPartCount) return QString();
  return parts_[part]->property("fullText").toString();
}

QRect PartsStatusBar::PartRect(int part) const {
  if (part < 0 || part >= kPartCount) return QRect();
  const int left = part == 0 ? 0 : kStatusPartRightEdges[part - 1];
  const int right = part < kPartCount - 1 ? kStatusPartRightEdges[part]
                                          : width() - GripRoom(*this);
  // If the bar ends left of the second edge, part 2 gets the width 0, not a negative one.
  return QRect(left, 0, std::max(0, right - left), height());
}

void PartsStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  PlaceParts();
}

void PartsStatusBar::PlaceParts() {
  for (int i = 0; i < kPartCount; ++i) {
    QLabel* label = parts_[i];
    // One pixel of gap between neighbouring parts, as the native bar draws.
    QRect rect = PartRect(i).adjusted(0, 2, -1, 0);
    label->setGeometry(rect);
    // The gap makes a part of width 0 into one of -1, so the room is held at 0 or more.
    const int room = std::max(
        0, rect.width() - 2 * label->frameWidth() - 2 * label->indent());
    label->setText(label->fontMetrics().elidedText(
        label->property("fullText").toString(), Qt::ElideRight, room));
  }
}

}  // namespace quilvarden
