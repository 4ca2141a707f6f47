// The About window offscreen: its place, its rendered picture by pixels,
// the marquee and its lifetime beside the owner.

#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QtTest>

#include "core/settings/settings_record.h"
#include "core/texts/string_table.h"
#include "core/window/about_scene.h"
#include "ui/qt/dialogs/about_window.h"

namespace quilvarden {
namespace {

QColor Q(const Rgb& c) { return QColor(c.red, c.green, c.blue); }

QImage Shown(AboutWindow* w) {
  return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// True when some pixel of `rect` in `image` has exactly `colour`.
bool HasPixel(const QImage& image, const QRect& rect, const QColor& colour) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (image.pixelColor(x, y) == colour) return true;
    }
  }
  return false;
}

// The pixels of the marquee's rows (the first `rows` of them) that differ
// from the band behind them.
int MarqueePixelsOffBand(const QImage& image, int rows = kMarqueeStripHeight) {
  int off = 0;
  for (int y = kMarqueeY; y < kMarqueeY + rows; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      off += image.pixelColor(x, y) != Q(BandRowColour(y));
    }
  }
  return off;
}

}  // namespace

class AboutWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void windowPlaceCaptionAndTimer_data();
  void windowPlaceCaptionAndTimer();
  void pictureByPixels();
  void marqueeEntersScrollsAndShowsBandPastTheStrip();
  void timerMovesTheMarquee();
  void closingTheOwnerClosesIt();
};

void AboutWindowTest::windowPlaceCaptionAndTimer_data() {
  QTest::addColumn<Language>("language");
  QTest::newRow("Russian") << Language::kRussian;
  QTest::newRow("English") << Language::kEnglish;
}

void AboutWindowTest::windowPlaceCaptionAndTimer() {
  QFETCH(Language, language);
  QWidget owner;
  auto* about = new AboutWindow(&owner, language);
  QPointer<AboutWindow> guard(about);
  about->show();
  QVERIFY(QTest::qWaitForWindowExposed(about));
  const std::string_view caption = SlotText(language, kSlotAboutCaption);
  QCOMPARE(about->windowTitle(),
           QString::fromUtf8(caption.data(), int(caption.size())));
  QVERIFY(about->windowFlags().testFlag(Qt::Tool));
  QVERIFY(about->testAttribute(Qt::WA_DeleteOnClose));
  QCOMPARE(about->parentWidget(), &owner);
  // The whole window, frame included, is 270 x 240; the picture fills the
  // client area that leaves.
  QTRY_COMPARE(about->frameGeometry().size(), QSize(270, 240));
  QCOMPARE(about->back_buffer().size(), about->size());
  QCOMPARE(about->marquee().strip_width, about->width());
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  QCOMPARE(about->frameGeometry().topLeft(),
           QPoint((screen.width() - 270) / 2, (screen.height() - 240) / 2));
  QCOMPARE(about->timer().interval(), 10);
  QCOMPARE(about->timer().timerType(), Qt::PreciseTimer);
  QVERIFY(about->timer().isActive());
  about->close();
  QTRY_VERIFY(guard.isNull());
}

void AboutWindowTest::pictureByPixels() {
  // The picture is complete before any tick.
  AboutWindow about(nullptr, Language::kEnglish);
  const QImage image = Shown(&about);
  QCOMPARE(image.size(), QSize(270, 240));

  // Band rows, the grey lines and the grey band, at several columns.
  // Columns clear of the version's glyphs, which reach into the band.
  for (int x : {0, 5, 60, 230, 269}) {
    for (int y : {133, 140, 152, 160, 170}) {
      if (y >= 155 && y <= 167 && x > 0 && x < 269) continue;  // cyan line
      QCOMPARE(image.pixelColor(x, y), Q(BandRowColour(y)));
    }
    QCOMPARE(image.pixelColor(x, 152), QColor(0, 157, 75));
    QCOMPARE(image.pixelColor(x, 140), QColor(0, 57, 27));
    QCOMPARE(image.pixelColor(x, 170), QColor(0, 57, 27));
    QCOMPARE(image.pixelColor(x, 171), QColor(22, 22, 22));
    QCOMPARE(image.pixelColor(x, 175), QColor(112, 112, 112));
    QCOMPARE(image.pixelColor(x, 179), QColor(202, 202, 202));
    for (int y : {180, 200, 239}) {
      QCOMPARE(image.pixelColor(x, y), QColor(235, 235, 235));
    }
  }
  // The marquee's rows are plain band before it draws, but for its last,
  // which the cyan line's glyphs reach.
  QCOMPARE(MarqueePixelsOffBand(image, kMarqueeStripHeight - 1), 0);

  // The texts in their final colours, and the blue ellipses.
  QVERIFY(HasPixel(image, QRect(74, 5, 150, 45), QColor(255, 255, 85)));
  QVERIFY(HasPixel(image, QRect(12, 40, 250, 70), QColor(255, 127, 85)));
  QVERIFY(HasPixel(image, QRect(95, 94, 80, 38), QColor(0, 255, 0)));
  QVERIFY(HasPixel(image, QRect(2, 155, 266, 12), QColor(0, 255, 255)));
  int blue = 0;
  for (int y = 0; y < 133; ++y) {
    for (int x = 0; x < 270; ++x) {
      const QColor c = image.pixelColor(x, y);
      blue += c.red() == 0 && c.green() == 0 && c.blue() > 0;
    }
  }
  QVERIFY2(blue > 1000, "the ellipses show");
  // The cyan line stays inside its rectangle: nothing cyan in the grey band.
  QVERIFY(!HasPixel(image, QRect(0, 180, 270, 60), QColor(0, 255, 255)));
}

void AboutWindowTest::marqueeEntersScrollsAndShowsBandPastTheStrip() {
  AboutWindow about(nullptr, Language::kRussian);
  const int cw = about.width();
  const QImage before = Shown(&about);

  // The first tick copies a block of width 0: nothing changes.
  about.Tick();
  QCOMPARE(Shown(&about), before);
  // From then on the block widens from the right edge.
  about.Tick();
  QCOMPARE(about.marquee().shown_width, 2);
  for (int t = 2; t < cw + 1; ++t) about.Tick();
  QCOMPARE(about.marquee().screen_x, 0);
  QImage full = Shown(&about);
  QVERIFY2(MarqueePixelsOffBand(full) > 200, "the marquee text shows");
  // Only the strip rows changed.
  for (int y : {130, 135, 156, 170}) {
    for (int x = 0; x < cw; x += 7) {
      QCOMPARE(full.pixelColor(x, y), before.pixelColor(x, y));
    }
  }
  // A repaint copies the back buffer: what the window shows is exactly it.
  QCOMPARE(full,
           about.back_buffer().toImage().convertToFormat(QImage::Format_RGB32));

  // The last tick of the cycle copies a block that starts at column 585,
  // wholly past the strip: the band behind the marquee shows, row by row.
  for (int t = cw + 1; t < cw + 585; ++t) about.Tick();
  QCOMPARE(about.marquee().source_offset, 585);
  about.Tick();
  QCOMPARE(MarqueePixelsOffBand(Shown(&about)), 0);
  // And the next cycle starts empty at the right edge.
  QCOMPARE(about.marquee().shown_width, 0);
  QCOMPARE(about.marquee().source_offset, 0);
}

void AboutWindowTest::timerMovesTheMarquee() {
  AboutWindow about(nullptr, Language::kEnglish);
  about.show();
  const int start_x = about.marquee().screen_x;
  QTRY_VERIFY(about.marquee().screen_x < start_x - 5);
}

void AboutWindowTest::closingTheOwnerClosesIt() {
  {
    QWidget owner;
    owner.show();
    QPointer<AboutWindow> about = new AboutWindow(&owner, Language::kEnglish);
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about.data()));
    owner.close();
    QTRY_VERIFY(about.isNull());
  }
  {
    auto* owner = new QWidget;
    QPointer<AboutWindow> about = new AboutWindow(owner, Language::kEnglish);
    about->show();
    delete owner;
    QVERIFY(about.isNull());
  }
}

}  // namespace quilvarden

QTEST_MAIN(quilvarden::AboutWindowTest)
#include "dialogs_about_test.moc"
