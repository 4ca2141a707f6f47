// The animated About window.

#ifndef QUILVARDEN_UI_QT_DIALOGS_ABOUT_WINDOW_H_
#define QUILVARDEN_UI_QT_DIALOGS_ABOUT_WINDOW_H_

#include <QFont>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "core/texts/language.h"
#include "core/window/about_marquee.h"
#include "core/window/about_scene.h"

namespace quilvarden {

// A tool window owned by the main window, in the language given at opening;
// it deletes itself when closed and is destroyed with its owner. The main
// window keeps at most one (a QPointer) and raises it instead of opening a
// second.
//
// The window is 270 x 240 pixels with its frame, centred on the primary
// screen and shown without taking the focus. Its picture is drawn once into
// a back buffer from the core's drawing steps; a 10 ms timer moves the
// marquee, and each tick copies the marquee's block into the back buffer and
// repaints only that block. A repaint copies the back buffer and draws
// nothing anew. Closing the owner closes this window too.
class AboutWindow : public QWidget {
  Q_OBJECT
 public:
  AboutWindow(QWidget* owner, Language language);
  ~AboutWindow() override;

  // One tick of the marquee, as the timer runs it.
  void Tick();

  // What the window shows: the picture with the marquee as far as it ran.
  const QPixmap& back_buffer() const { return back_buffer_; }
  const MarqueeState& marquee() const { return marquee_; }
  const QTimer& timer() const { return timer_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Draws the picture for a client area of `client` and starts the marquee
  // afresh.
  void BuildPicture(QSize client);
  // Once the window manager has put a frame around the window, shrinks the
  // client area so that the whole window is 270 x 240 pixels.
  void FitToFrame();

  Language language_;
  AboutScene scene_;
  QPixmap back_buffer_;
  // The marquee bitmap, followed by as many columns as the client is wide
  // holding each row's band colour: what a block shows past the bitmap.
  QPixmap strip_;
  QFont marquee_font_;
  MarqueeState marquee_;
  QTimer timer_;
  int frame_checks_left_ = 100;
};

// The Qt font for a font of the About picture: the metric-compatible
// Liberation face, the pixel size of `font.height`, stretched so that its
// average character width is `font.width`.
QFont AboutQtFont(const AboutFont& font);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_DIALOGS_ABOUT_WINDOW_H_
