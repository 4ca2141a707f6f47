// A top-level window's outer rectangle, frame included, under a window
// manager that tells the frame's size only once the window is mapped, and
// may draw another frame (or none) while the window is maximized.

#ifndef QUILVARDEN_UI_QT_WINDOW_FRAME_H_
#define QUILVARDEN_UI_QT_WINDOW_FRAME_H_

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QEvent;
class QWidget;

namespace quilvarden {

// The frame around top-level `window` as the window system last told it:
// none before the window manager has told it, and none ever without a
// window manager.
QMargins FrameMargins(const QWidget& window);

// Shows one top-level window with the outer rectangle asked for and an
// outer minimum size, both frame included, and tells what its normal
// rectangle is when it closes. It watches the window's moves, resizes and
// exposures.
class FramedPlacement : public QObject {
  Q_OBJECT
 public:
  // `window` must outlive this object.
  FramedPlacement(QWidget* window, QSize minimum_outer);

  // Shows the window, normal, at `outer` as far as the frame is known now;
  // the first time the window is normal with a frame, `outer` is applied
  // again, frame included, and from then on the window's minimum size
  // follows its frame. With `maximized`, the window is maximized once it is
  // first exposed: by then the window manager has drawn its frame and been
  // asked for the normal rectangle with it, which a restore then brings
  // back.
  void Show(const QRect& outer, bool maximized);

  // The window's normal (restored) rectangle inside its frame, and that
  // frame. A maximized or minimized window gives its normal rectangle with
  // the frame it was placed with, none when it never had one.
  void Normal(QRect* inner, QMargins* frame) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Adjust();

  QWidget* const window_;
  const QSize minimum_outer_;
  QRect wanted_outer_;
  bool placing_ = false;
  bool maximize_when_exposed_ = false;
  // The frame the window was placed with, and the one its minimum size was
  // set for.
  QMargins placed_frame_;
  QMargins minimum_frame_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_WINDOW_FRAME_H_
