// The window as the controller's view: the owner and font of its message
// boxes, and its bars at the ranges of large counts.

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <QtTest>
#include <climits>

#include "core/engine/fill_pool.h"
#include "core/window/progress_scale.h"
#include "platform/posix/posix_env.h"
#include "ui/qt/main_window.h"
#include "ui/qt/ui_test_support.h"

namespace quilvarden {
namespace {

using testing_ui::BarOf;
using testing_ui::BoxAnswerer;
using testing_ui::FirstStartRecord;
using testing_ui::SeenBox;
using testing_ui::TempHome;
using testing_ui::WindowFixture;

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot of the same name without the ending.
class WindowViewTest : public QObject {
  Q_OBJECT
 private slots:
  void MessageBoxesUseTheWindowsFont();
  void ProgressBarsScaleLargeCounts_data();
  void ProgressBarsScaleLargeCounts();
};

void WindowViewTest::MessageBoxesUseTheWindowsFont() {
  // Must come before the fixture, which reads its options from the environment that this sets.
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  // Boxes with and without an owner, answered No.
  BoxAnswerer boxes;
  MessageRequest request;
  request.buttons = MessageButtons::kYesNo;
  request.caption = "caption";
  request.text = "text";
  // Ask blocks in the box's own event loop; the answerer's timer fires inside that loop and clicks
  // No, which makes Ask return false.
  QVERIFY(!w.Ask(request));
  request.owned = true;
  QVERIFY(!w.Ask(request));
  QCOMPARE(boxes.seen().size(), size_t{2});
  QVERIFY(!boxes.seen()[0].owned);
  QVERIFY(boxes.seen()[1].owned);
  for (const SeenBox& box : boxes.seen()) {
    QCOMPARE(box.font.family(), w.font().family());
    QCOMPARE(box.font.pixelSize(), w.font().pixelSize());
  }
}

void WindowViewTest::ProgressBarsScaleLargeCounts_data() {
  QTest::addColumn<quint64>("done");
  QTest::addColumn<quint64>("total");
  QTest::addColumn<int>("maximum");
  QTest::addColumn<int>("value");
  constexpr quint64 kGiB = 1ull << 30;
  // The maximum is 1 and not 0 because Qt draws a bar whose minimum and maximum are both 0 as a
  // busy indicator.
  QTest::newRow("nothing to do") << quint64{0} << quint64{0} << 1 << 0;
  QTest::newRow("small") << quint64{50} << quint64{100} << 100 << 50;
  QTest::newRow("int max") << quint64{INT_MAX} << quint64{INT_MAX} << INT_MAX
                           << INT_MAX;
  // A total of 2^31 is one more than an int holds, so both counts are halved: maximum 2^30, value
  // 2^29.
  QTest::newRow("2 GiB half") << kGiB << 2 * kGiB << int(kGiB) << int(kGiB / 2);
  // 5368709127 halved once is 2684354563, still above INT_MAX; halved twice it is 1342177281,
  // which fits.
  QTest::newRow("5 GiB done")
      << 5 * kGiB + 7 << 5 * kGiB + 7 << int((5 * kGiB + 7) >> 2)
      << int((5 * kGiB + 7) >> 2);
  // More done than the total is held at the maximum.
  QTest::newRow("past the end") << quint64{300} << quint64{200} << 200 << 200;
  // Shifting 2^64 - 1 right by 33 bits leaves 2^31 - 1, exactly INT_MAX.
  QTest::newRow("largest") << quint64{UINT64_MAX} << quint64{UINT64_MAX}
                           << INT_MAX << INT_MAX;
}

void WindowViewTest::ProgressBarsScaleLargeCounts() {
  QFETCH(quint64, done);
  QFETCH(quint64, total);
  QFETCH(int, maximum);
  QFETCH(int, value);
  const BarRange range = ScaleProgress(done, total);
  QCOMPARE(range.maximum, maximum);
  QCOMPARE(range.value, value);

  // The window's bars show exactly that.
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  f.window->ShowBar(kIdTotalProgress, range);
  QProgressBar* bar = BarOf(*f.window, kIdTotalProgress);
  QCOMPARE(bar->maximum(), maximum);
  QCOMPARE(bar->value(), value);
  QCOMPARE(bar->minimum(), 0);
}

}  // namespace quilvarden

// Supplies main with the application object that widgets need. The moc file is included below
// because a Q_OBJECT class defined in a .cc file needs its generated code in the same translation
// unit.
QTEST_MAIN(quilvarden::WindowViewTest)
#include "window_view_test.moc"
