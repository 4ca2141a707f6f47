// The run's view on controls of its own window: the owner and font of its
// message boxes, and the bars' scaling of large counts.

#include "ui/qt/run_panel.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <QtTest>
#include <climits>

#include "core/engine/fill_pool.h"
#include "core/engine/kill_run.h"
#include "core/window/progress_scale.h"
#include "platform/posix/posix_env.h"
#include "ui/qt/dialogs/option_dialog.h"
#include "ui/qt/status_bar.h"
#include "ui/qt/ui_test_support.h"

namespace quilvarden {
namespace {

using testing_ui::BoxAnswerer;
using testing_ui::FirstStartRecord;
using testing_ui::SeenBox;
using testing_ui::TempHome;

// A window with the controls a run is shown on, its panel and its run.
struct PanelFixture {
  // The panel and the run need each other: the run takes the panel in its constructor, and the
  // panel gets the run from Attach(), last of all, when each control exists. The controls are
  // children of `window`, which deletes them.
  explicit PanelFixture(const TempHome& home)
      : env(home.Options()),
        settings(FirstStartRecord(Language::kEnglish)),
        texts(Language::kEnglish),
        fill(env),
        panel(window, texts, files),
        run(env, settings, files, fill, panel) {
    window.setFont(WindowFont());
    controls.status = new PartsStatusBar(&window);
    controls.file_bar = new QProgressBar(&window);
    controls.total_bar = new QProgressBar(&window);
    controls.stop = new QPushButton(&window);
    controls.clear = new QPushButton(&window);
    controls.kill = new QPushButton(&window);
    controls.process_read_only = new QCheckBox(&window);
    controls.delete_files = new QCheckBox(&window);
    panel.Attach(controls, run);
  }

  // Members are constructed in this order and destroyed in reverse. The panel and the run are
  // given the ones above them, so they stay last; moved up, they would be handed objects not yet
  // constructed.
  PosixEnv env;
  SettingsRecord settings;
  Texts texts;
  FileList files;
  FillPool fill;
  QWidget window;
  RunPanel::Controls controls;
  RunPanel panel;
  KillRun run;
};

}  // namespace

class RunPanelTest : public QObject {
  Q_OBJECT
 private slots:
  void MessageBoxesUseTheWindowsFont();
  void ProgressBarsScaleLargeCounts_data();
  void ProgressBarsScaleLargeCounts();
};

void RunPanelTest::MessageBoxesUseTheWindowsFont() {
  TempHome home;
  PanelFixture f(home);
  f.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.window));
  // Boxes with and without an owner.
  BoxAnswerer boxes;
  // No answers are given to the BoxAnswerer, and all three questions must come back as refused.
  // The order of these calls fixes the indices 0 to 2 below.
  QVERIFY(!f.panel.AskExit());
  QVERIFY(!f.panel.AskAllowReadOnly());
  QVERIFY(!f.panel.ConfirmStart());
  QCOMPARE(boxes.seen().size(), size_t{3});
  QVERIFY(!boxes.seen()[0].owned);
  QVERIFY(boxes.seen()[1].owned);
  QVERIFY(!boxes.seen()[2].owned);
  for (const SeenBox& box : boxes.seen()) {
    // A box without a parent would take the application's font by itself, so the font is compared
    // for the two unowned boxes as well.
    QCOMPARE(box.font.family(), f.window.font().family());
    QCOMPARE(box.font.pixelSize(), f.window.font().pixelSize());
  }
}

void RunPanelTest::ProgressBarsScaleLargeCounts_data() {
  QTest::addColumn<quint64>("done");
  QTest::addColumn<quint64>("total");
  QTest::addColumn<int>("maximum");
  QTest::addColumn<int>("value");
  constexpr quint64 kGiB = 1ull << 30;
  // A maximum of 0 would turn a QProgressBar into a busy indicator, so an empty run gets the range
  // 0 to 1.
  QTest::newRow("nothing to do") << quint64{0} << quint64{0} << 1 << 0;
  QTest::newRow("small") << quint64{50} << quint64{100} << 100 << 50;
  QTest::newRow("int max") << quint64{INT_MAX} << quint64{INT_MAX} << INT_MAX
                           << INT_MAX;
  // 2 GiB is 2^31, one more than INT_MAX, so both numbers are halved: 2^30 for the maximum and
  // 2^29 for the value.
  QTest::newRow("2 GiB half") << kGiB << 2 * kGiB << int(kGiB) << int(kGiB / 2);
  // One halving still leaves 2684354563, above INT_MAX; the second gives 1342177281.
  QTest::newRow("5 GiB done")
      << 5 * kGiB + 7 << 5 * kGiB + 7 << int((5 * kGiB + 7) >> 2)
      << int((5 * kGiB + 7) >> 2);
  QTest::newRow("past the end") << quint64{300} << quint64{200} << 200 << 200;
  // 64 one-bits have to lose 33 to fit, which leaves 2^31 - 1, exactly INT_MAX.
  QTest::newRow("largest") << quint64{UINT64_MAX} << quint64{UINT64_MAX}
                           << INT_MAX << INT_MAX;
}

void RunPanelTest::ProgressBarsScaleLargeCounts() {
  QFETCH(quint64, done);
  QFETCH(quint64, total);
  QFETCH(int, maximum);
  QFETCH(int, value);
  const BarRange range = ScaleProgress(done, total);
  QCOMPARE(range.maximum, maximum);
  QCOMPARE(range.value, value);

  // The panel's bars show exactly that.
  TempHome home;
  PanelFixture f(home);
  // QProgressBar ignores a value outside its range, so a large value shows up here if the range
  // was set before it.
  f.panel.SetTotalProgress(done, total);
  QCOMPARE(f.controls.total_bar->maximum(), maximum);
  QCOMPARE(f.controls.total_bar->value(), value);
  QCOMPARE(f.controls.total_bar->minimum(), 0);
}

}  // namespace quilvarden

QTEST_MAIN(quilvarden::RunPanelTest)
#include "run_panel_test.moc"
