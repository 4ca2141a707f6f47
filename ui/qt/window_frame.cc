/*
 * Gives a top-level window the outer rectangle asked for, although the window manager may tell the
 * frame's size late. Show places the window with the frame known so far and arms placing_. The
 * event filter then calls Adjust on show, move and resize, and the first call that finds a frame
 * on a normal window applies the rectangle again and disarms. A wanted maximize waits for the
 * first expose, so that the normal placement comes before it.
 */
#include "ui/qt/window_frame.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace quilvarden {

QMargins FrameMargins(const QWidget& window) {
  // The window's own answer follows the window manager's latest word; the
  // widget's frame geometry catches up only at its next move or resize.
  if (const QWindow* handle = window.windowHandle()) {
    return handle->frameMargins();
  }
  const QRect frame = window.frameGeometry();
  const QRect inner = window.geometry();
  // QRect's right() and bottom() lie one pixel inside the true edge in both rectangles, so the
  // ones cancel out and each difference is the frame's real width.
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                  frame.right() - inner.right(),
                  frame.bottom() - inner.bottom());
}

FramedPlacement::FramedPlacement(QWidget* window, QSize minimum_outer)
    : QObject(window), window_(window), minimum_outer_(minimum_outer) {
  window_->installEventFilter(this);
}

void FramedPlacement::Show(const QRect& outer, bool maximized) {
  wanted_outer_ = outer;
  placing_ = true;
  maximize_when_exposed_ = maximized;
  // Real margins are not negative, so Adjust is sure to see a change and set the minimum size,
  // even while the frame is still zero.
  minimum_frame_ = QMargins(-1, -1, -1, -1);
  Adjust();
  const QMargins m = FrameMargins(*window_);
  window_->move(outer.topLeft());
  window_->resize(std::max(0, outer.width() - m.left() - m.right()),
                  std::max(0, outer.height() - m.top() - m.bottom()));
  window_->show();
}

void FramedPlacement::Adjust() {
  const QMargins m = FrameMargins(*window_);
  if (m != minimum_frame_) {
    minimum_frame_ = m;
    window_->setMinimumSize(
        std::max(0, minimum_outer_.width() - m.left() - m.right()),
        std::max(0, minimum_outer_.height() - m.top() - m.bottom()));
  }
  // Zero margins count as a frame not told yet, so placing_ stays armed for a later event.
  if (!placing_ || m.isNull() || window_->windowState() != Qt::WindowNoState) {
    return;
  }
  // Disarmed before the move and resize below, whose own events come back into Adjust through the
  // filter.
  placing_ = false;
  placed_frame_ = m;
  window_->move(wanted_outer_.topLeft());
  window_->resize(wanted_outer_.width() - m.left() - m.right(),
                  wanted_outer_.height() - m.top() - m.bottom());
}

bool FramedPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::Show:
        // The platform window exists from now on; it is not exposed yet.
        if (QWindow* handle = window_->windowHandle()) {
          handle->removeEventFilter(this);
          handle->installEventFilter(this);
        }
        Adjust();
        break;
      case QEvent::Move:
      case QEvent::Resize:
        Adjust();
        break;
      default:
        break;
    }
  } else if (event->type() == QEvent::Expose && maximize_when_exposed_ &&
             watched == window_->windowHandle() &&
             window_->windowHandle()->isExposed()) {
    maximize_when_exposed_ = false;
    // Placed with its frame first, if it has one.
    Adjust();
    // Ends the placing even if no frame was ever told; left armed, it could move the window again
    // after a later restore.
    placing_ = false;
    window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
  }
  return QObject::eventFilter(watched, event);
}

void FramedPlacement::Normal(QRect* inner, QMargins* frame) const {
  if (window_->windowState() == Qt::WindowNoState) {
    *inner = window_->geometry();
    *frame = FrameMargins(*window_);
    return;
  }
  *inner = window_->normalGeometry();
  if (!inner->isValid()) *inner = window_->geometry();
  *frame = placed_frame_;
}

}  // namespace quilvarden
