// The ends that come from outside the window: the signals, heard on the
// window's thread, and Application::EndRequested, which they and the
// session's end call, also while a question is open or the worker waits.

#include "ui/qt/end_signals.h"

#include <signal.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <vector>

#include "core/window/main_template.h"
#include "platform/posix/posix_env.h"
#include "test_support/slow_env.h"
#include "ui/qt/application.h"
#include "ui/qt/main_window.h"
#include "ui/qt/ui_test_support.h"

namespace quilvarden {
namespace {

using testing_ui::BoxAnswerer;
using testing_ui::ButtonOf;
using testing_ui::FirstStartRecord;
using testing_ui::ReadFile;
using testing_ui::TempHome;
using testing_ui::WriteFile;

// The action a signal had before: counted, so that a signal it receives
// shows.
volatile sig_atomic_t g_earlier_calls = 0;
extern "C" void Earlier(int) { g_earlier_calls = g_earlier_calls + 1; }

bool HandlerIs(int signal_number, void (*handler)(int)) {
  struct sigaction now {};
  ::sigaction(signal_number, nullptr, &now);
  return now.sa_handler == handler;
}

}  // namespace

class EndSignalsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void EachSignalIsHeardOnTheWindowThread_data();
  void EachSignalIsHeardOnTheWindowThread();
  void AnEndDuringTheStartQuestionStartsNothingAndCloses();
  void ASecondEndGivesUpOnTheWorkerOnlyOnceItStalls_data();
  void ASecondEndGivesUpOnTheWorkerOnlyOnceItStalls();
};

void EndSignalsTest::EachSignalIsHeardOnTheWindowThread_data() {
  QTest::addColumn<int>("signal_number");
  for (int s : kEndSignals) QTest::newRow(strsignal(s)) << s;
}

// Caught, not fatal; heard from the event loop, once for each signal; and
// given back its earlier action afterwards.
void EndSignalsTest::EachSignalIsHeardOnTheWindowThread() {
  QFETCH(int, signal_number);
  ::signal(signal_number, Earlier);
  {
    std::vector<int> heard;
    QThread* heard_on = nullptr;
    EndSignals caught([&](int s) {
      heard.push_back(s);
      heard_on = QThread::currentThread();
    });
    QVERIFY(caught.ok());
    QVERIFY(::raise(signal_number) == 0);
    QVERIFY(::raise(signal_number) == 0);
    // Nothing runs inside the handler.
    QVERIFY(heard.empty());
    QTRY_COMPARE(heard, std::vector<int>({signal_number, signal_number}));
    QCOMPARE(heard_on, QThread::currentThread());
  }
  QVERIFY(HandlerIs(signal_number, Earlier));
  QCOMPARE(static_cast<int>(g_earlier_calls), 0);

  // A signal the program was started to ignore (nohup) stays ignored.
  ::signal(signal_number, SIG_IGN);
  {
    std::vector<int> heard;
    EndSignals caught([&](int s) { heard.push_back(s); });
    QVERIFY(caught.ok());
    QVERIFY(HandlerIs(signal_number, SIG_IGN));
    QVERIFY(::raise(signal_number) == 0);
    QTest::qWait(50);
    QVERIFY(heard.empty());
  }
  ::signal(signal_number, SIG_DFL);
}

// The start question is open when the end comes: the window closes, the
// question goes away, no run starts, and the program ends as after the
// close box, storing the settings.
void EndSignalsTest::AnEndDuringTheStartQuestionStartsNothingAndCloses() {
  TempHome home;
  const std::string file = home.files() + "/kept";
  WriteFile(file, "kept as it is");
  home.Store(FirstStartRecord(Language::kEnglish));
  PosixEnv env(home.Options());
  Application app(env);
  QVERIFY(app.Start({file}));
  QTRY_COMPARE(app.files()->size(), size_t{1});

  int boxes_seen = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    // A box the end left open is answered after a while, so the test
    // fails instead of waiting for ever.
    if (++boxes_seen > 100) box->button(QMessageBox::No)->click();
    app.EndRequested();
  });
  poll.start(5);
  QTest::mouseClick(ButtonOf(*app.window(), kIdKill), Qt::LeftButton);
  poll.stop();

  QCOMPARE(boxes_seen, 1);
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  QVERIFY(app.window()->Controller().closed());
  QVERIFY(!app.window()->Controller().run().running());
  QCOMPARE(app.Exec(), 1);
  QVERIFY(home.StoredRecord().has_value());
  QCOMPARE(ReadFile(file), std::optional<std::string>("kept as it is"));
}

// Two ends heard together (two signals, a signal and the close box): while
// the worker goes on writing, the second waits as the first does, so the
// file stops part way, keeps its name, and the program ends normally,
// storing the settings. Only a worker that has made no progress for the
// stall time is given up on.
void EndSignalsTest::ASecondEndGivesUpOnTheWorkerOnlyOnceItStalls_data() {
  QTest::addColumn<int>("write_ms");
  QTest::addColumn<bool>("stalled");
  QTest::newRow("writing") << 200 << false;
  QTest::newRow("stalled") << static_cast<int>(KillRun::kStallMs + 1500)
                           << true;
}

void EndSignalsTest::ASecondEndGivesUpOnTheWorkerOnlyOnceItStalls() {
  QFETCH(int, write_ms);
  QFETCH(bool, stalled);
  TempHome home;
  // Four chunks a pass: the worker is still writing it after the first.
  const std::string file = home.files() + "/slow";
  const uintmax_t size = uintmax_t{64} << 20;
  WriteFile(file, "start");
  std::filesystem::resize_file(file, size);
  home.Store(FirstStartRecord(Language::kEnglish));
  PosixEnv real(home.Options());
  SlowEnv slow(real, std::chrono::milliseconds(write_ms));
  {
    Application app(slow);
    QVERIFY(app.Start({file}));
    QTRY_COMPARE(app.files()->size(), size_t{1});
    BoxAnswerer boxes({QMessageBox::Yes});
    QTest::mouseClick(ButtonOf(*app.window(), kIdKill), Qt::LeftButton);
    MainController& controller = app.window()->Controller();
    QTRY_VERIFY(controller.run().in_flight());
    QVERIFY(slow.WaitForWrites(1));
    if (stalled) {
      QTRY_COMPARE_WITH_TIMEOUT(app.files()->row(0).status,
                                RowStatus::kWaitingForFs,
                                static_cast<int>(2 * KillRun::kStallMs));
    }

    app.EndRequested();
    app.EndRequested();
    if (stalled) {
      QVERIFY(controller.closed());
      QVERIFY(controller.worker_abandoned());
      // Exec would end the process here; the worker is waited for instead.
    } else {
      QVERIFY(!controller.closed());
      QTRY_VERIFY_WITH_TIMEOUT(controller.closed(), 10000);
      QVERIFY(!controller.worker_abandoned());
      QCOMPARE(app.files()->row(0).status, RowStatus::kStopped);
      QCOMPARE(app.Exec(), 1);
      QVERIFY(home.StoredRecord().has_value());
      QCOMPARE(std::filesystem::file_size(file), size);
    }
  }
}

}  // namespace quilvarden

QTEST_MAIN(quilvarden::EndSignalsTest)
#include "end_signals_test.moc"
