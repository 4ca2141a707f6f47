/*
 * Paints the About picture once into an off-screen pixmap, then animates a line of text across it.
 * The constructor builds the picture for the full outer size and starts the timer; FitToFrame
 * builds it again, smaller, if a window frame turns up. Each Tick draws the text into a side
 * pixmap, the strip, and copies one block of that into the back buffer, from which paintEvent
 * serves the screen. BuildPicture sets up the strip, the back buffer and the marquee state
 * together, because Tick relies on all three having been made for the same client width.
 */
#include "ui/qt/dialogs/about_window.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/texts/string_table.h"
#include "ui/qt/qt_convert.h"

namespace quilvarden {
namespace {

// Draws one step other than kStretchToStrip.
void DrawStep(const AboutStep& s, QPainter* p) {
  using Kind = AboutStep::Kind;
  switch (s.kind) {
    case Kind::kFill:
    case Kind::kLine:
      // Right and bottom are exclusive, so a line is a thin filled rectangle, and one with equal
      // edges paints nothing.
      p->fillRect(QRect(s.left, s.top, s.right - s.left, s.bottom - s.top),
                  ToQColor(s.colour));
      break;
    case Kind::kEllipse:
      p->setPen(QPen(ToQColor(s.colour), s.pen_width));
      p->setBrush(Qt::NoBrush);
      // The corners may come in either order: left 50 and right 20 give x 20 and width 30.
      p->drawEllipse(QRect(std::min(s.left, s.right), std::min(s.top, s.bottom),
                           std::abs(s.right - s.left),
                           std::abs(s.bottom - s.top)));
      break;
    case Kind::kText:
      p->setFont(AboutQtFont(s.font));
      p->setPen(ToQColor(s.colour));
      // The large box only anchors the top left corner; the text is neither wrapped nor clipped.
      p->drawText(
          QRect(s.left, s.top, 4096, 4096),
          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
          FromUtf8View(s.text));
      break;
    case Kind::kCentredText:
      p->setFont(AboutQtFont(s.font));
      p->setPen(ToQColor(s.colour));
      // Unlike kText, this text is clipped to its rectangle.
      p->drawText(QRect(s.left, s.top, s.right - s.left, s.bottom - s.top),
                  Qt::AlignCenter | Qt::TextSingleLine, FromUtf8View(s.text));
      break;
    // Left to BuildPicture, which must end the painter on the back buffer before it can read from
    // it.
    case Kind::kStretchToStrip:
      break;
  }
}

}  // namespace

QFont AboutQtFont(const AboutFont& font) {
  QFont f(font.face == AboutFace::kTimesNewRoman
              ? QStringLiteral("Liberation Serif")
              : QStringLiteral("Liberation Sans"));
  // The height is the character cell (ascent and descent), as the picture's
  // fonts are measured; Qt's pixel size is the em, about 10% less.
  f.setPixelSize(font.height);
  // A font of height 20 whose cell measures 23 gets 20 * 20 / 23 = 17.4, so 17 pixels. The lower
  // bound of 1 is there because Qt rejects a pixel size of 0.
  const int cell = QFontMetrics(f).height();
  if (font.height > 0 && cell > font.height) {
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(
                                   1.0 * font.height * font.height / cell))));
  }
  f.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
  // Measured after size and weight are set, since both change the width. The stretch is a
  // percentage: a wanted width of 6 against a natural 8 gives 75. A width of 0 keeps the natural
  // one.
  const int natural = QFontMetrics(f).averageCharWidth();
  if (font.width > 0 && natural > 0) {
    f.setStretch(std::clamp(
        static_cast<int>(std::lround(100.0 * font.width / natural)), 1, 4000));
  }
  return f;
}

AboutWindow::AboutWindow(QWidget* owner, Language language)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      language_(language) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  // paintEvent covers every pixel it is asked for, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setWindowTitle(FromUtf8View(SlotText(language_, kSlotAboutCaption)));

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize desktop = screen->geometry().size();
    // move() places the frame's corner, hence the outer size here and not the client's.
    move(static_cast<int>((desktop.width() - kAboutOuterWidth) * 0.5),
         static_cast<int>((desktop.height() - kAboutOuterHeight) * 0.5));
  }
  BuildPicture(QSize(kAboutOuterWidth, kAboutOuterHeight));
  if (owner != nullptr) owner->installEventFilter(this);

  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(kAboutTimerMs);
  connect(&timer_, &QTimer::timeout, this, &AboutWindow::Tick);
  timer_.start();
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::BuildPicture(QSize client) {
  setFixedSize(client);
  scene_ = BuildAboutScene(client.width(), client.height(), language_);
  back_buffer_ = QPixmap(client);
  back_buffer_.fill(Qt::black);
  // The extra columns let a block as wide as the client start anywhere up to the bitmap's end and
  // still read painted pixels.
  strip_ = QPixmap(kMarqueeStripWidth + client.width(), kMarqueeStripHeight);
  {
    QPainter past_end(&strip_);
    for (int row = 0; row < kMarqueeStripHeight; ++row) {
      // Strip row 0 lands on window row kMarqueeY, so the colours line up with the picture when a
      // block is copied.
      past_end.fillRect(0, row, strip_.width(), 1,
                        ToQColor(BandRowColour(kMarqueeY + row)));
    }
  }
  // Held by pointer so that it can be ended and reopened around a stretch step. DrawStep sets the
  // pen, brush and font it uses, so a new painter loses nothing.
  auto p = std::make_unique<QPainter>(&back_buffer_);
  for (const AboutStep& step : scene_.steps) {
    if (step.kind != AboutStep::Kind::kStretchToStrip) {
      DrawStep(step, p.get());
      continue;
    }
    // The back buffer as drawn so far. Nearest-pixel scaling: every row of
    // the band is one colour, which the strip keeps exactly.
    p.reset();
    QPainter sp(&strip_);
    sp.drawPixmap(QRect(0, 0, kMarqueeStripWidth, kMarqueeStripHeight),
                  back_buffer_,
                  QRect(step.left, step.top, step.right - step.left,
                        step.bottom - step.top));
    sp.end();
    p = std::make_unique<QPainter>(&back_buffer_);
  }
  p.reset();
  marquee_font_ = AboutQtFont(scene_.marquee_font);
  marquee_ = StartMarquee(client.width());
  update();
}

void AboutWindow::FitToFrame() {
  const QSize outer = frameGeometry().size();
  const QSize inner = size();
  // Equal sizes mean that no frame is known yet; a later tick looks again.
  if (outer == inner) return;
  frame_checks_left_ = 0;
  // With an outer size of 274 x 264 around 270 x 240, the frame takes 4 and 24, which leaves a
  // client of 266 x 216.
  const QSize client(kAboutOuterWidth - (outer.width() - inner.width()),
                     kAboutOuterHeight - (outer.height() - inner.height()));
  if (client != inner && client.width() > 0 && client.height() > 0) {
    BuildPicture(client);
  }
}

void AboutWindow::Tick() {
  // Hidden ticks do not use up the checks, so a late show still gets them all.
  if (frame_checks_left_ > 0 && isVisible()) {
    --frame_checks_left_;
    FitToFrame();
  }
  const MarqueeFrame frame = TickMarquee(&marquee_);
  {
    QPainter p(&strip_);
    // Keeps long text out of the columns past the bitmap, which must stay plain band to wipe the
    // marquee at the end of its run.
    p.setClipRect(0, 0, kMarqueeStripWidth, kMarqueeStripHeight);
    p.setFont(marquee_font_);
    p.setPen(ToQColor(frame.text_colour));
    p.drawText(
        QRect(1, 1, kMarqueeStripWidth, kMarqueeStripHeight * 2),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
        FromUtf8View(scene_.marquee_text));
  }
  // The first tick of a cycle has a block of width 0, so there is nothing to copy.
  if (frame.width <= 0) return;
  const QRect target(frame.screen_x, kMarqueeY, frame.width,
                     kMarqueeStripHeight);
  {
    QPainter p(&back_buffer_);
    p.drawPixmap(target.topLeft(), strip_,
                 QRect(frame.source_x, 0, frame.width, kMarqueeStripHeight));
  }
  update(target);
}

void AboutWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FitToFrame();
}

void AboutWindow::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.drawPixmap(event->rect(), back_buffer_, event->rect());
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
  // A hide that the program asks for (the owner closed), not one the
  // window system reports (the owner minimised).
  if (watched == parent() && event->type() == QEvent::Hide &&
      !event->spontaneous()) {
    // WA_DeleteOnClose deletes through the event loop, so the object is still valid for the return
    // below.
    close();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quilvarden
