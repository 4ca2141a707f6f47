// The window while a file is written on the worker thread: the event loop
// keeps running, STOP and the close box are handled during the file, and
// rows handed over by a second start wait for the next run.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "core/texts/string_table.h"
#include "core/window/layout.h"
#include "core/window/menu_commands.h"
#include "test_support/forwarding_env.h"
#include "test_support/slow_env.h"
#include "ui/qt/file_list_model.h"
#include "ui/qt/status_bar.h"
#include "ui/qt/ui_test_support.h"

namespace quilvarden {
namespace {

using testing_ui::BarOf;
using testing_ui::BoxAnswerer;
using testing_ui::ButtonOf;
using testing_ui::CheckBoxOf;
using testing_ui::DropPaths;
using testing_ui::FirstStartRecord;
using testing_ui::ListModel;
using testing_ui::ListView;
using testing_ui::ReadFile;
using testing_ui::StatusCell;
using testing_ui::StatusParts;
using testing_ui::TempHome;
using testing_ui::WindowFixture;
using testing_ui::WriteFile;

// A sparse file of `size` bytes whose last bytes are `tail`.
bool MakeSparse(const std::string& path, off_t size, const std::string& tail) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool ok = ::ftruncate(fd, size) == 0 &&
                  ::pwrite(fd, tail.data(), tail.size(),
                           size - static_cast<off_t>(tail.size())) ==
                      static_cast<ssize_t>(tail.size());
  return ::close(fd) == 0 && ok;
}

std::string TailOf(const std::string& path, off_t size, size_t count) {
  std::string bytes(count, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return {};
  const ssize_t n =
      ::pread(fd, bytes.data(), count, size - static_cast<off_t>(count));
  ::close(fd);
  bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return bytes;
}

void ShowWithRows(WindowFixture& f, const std::vector<std::string>& paths) {
  f.window->ShowPlaced();
  QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
  QVERIFY(DropPaths(f.window.get(), paths));
  QTRY_COMPARE(f.files.size(), paths.size());
  QTRY_VERIFY(!f.window->Controller().listing());
}

// The POSIX Env, but every chunk write waits at a gate until it is opened:
// a file system that stops answering.
class GateEnv : public ForwardingEnv {
 public:
  explicit GateEnv(Env& real) : ForwardingEnv(real) {}
  void Open() {
    std::lock_guard<std::mutex> lock(mu_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  class Gated : public ForwardingOverwriteFile {
   public:
    Gated(std::unique_ptr<OverwriteFile> inner, GateEnv* env)
        : ForwardingOverwriteFile(std::move(inner)), env_(env) {}
    FsStatus WriteCopiesAt(uint64_t offset, const uint8_t* block,
                           size_t block_size, size_t copies) override {
      {
        std::unique_lock<std::mutex> lock(env_->mu_);
        env_->changed_.wait(lock, [this] { return env_->open_; });
      }
      return ForwardingOverwriteFile::WriteCopiesAt(offset, block, block_size,
                                                    copies);
    }

   private:
    GateEnv* env_;
  };

  std::unique_ptr<OverwriteFile> Wrap(
      std::unique_ptr<OverwriteFile> opened) override {
    return std::make_unique<Gated>(std::move(opened), this);
  }

  std::mutex mu_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Replaces the fixture's controller and window with ones over `env`.
void UseEnv(WindowFixture& f, Env& env) {
  f.window.reset();
  f.controller = std::make_unique<MainController>(env, f.settings, f.texts,
                                                  f.files, f.fill, f.extra);
  f.window = std::make_unique<MainWindow>(*f.controller);
}

constexpr off_t kBig = off_t{1} << 30;  // three passes take seconds
const char kTail[] = "tail of the big file";

}  // namespace

class RunFlightTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void TheEventLoopRunsAndStopIsHandledDuringAFile();
  void CloseDuringAFileClosesOnceTheFileIsLetGo();
  void HandedOffRowsWaitForTheNextRunDropsJoin();
  void AStalledFileSystemKeepsTheWindowAnswering();
  void EveryCommandWorksDuringAFile();
  void BothBarsMoveDuringAFile();
};

void RunFlightTest::TheEventLoopRunsAndStopIsHandledDuringAFile() {
  TempHome home;
  const std::string big = home.files() + "/big";
  const std::string next = home.files() + "/next";
  QVERIFY(MakeSparse(big, kBig, kTail));
  WriteFile(next, "next file");
  SettingsRecord record = FirstStartRecord(Language::kEnglish);
  record.passes = 3;
  WindowFixture f(home, record);
  MainWindow& w = *f.window;
  ShowWithRows(f, {big, next});

  int ticks_in_flight = 0;
  bool stop_posted = false;
  QTimer ticker;
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (!w.Controller().run().in_flight()) return;
    ++ticks_in_flight;
    if (ticks_in_flight == 10 && !stop_posted) {
      // A click on STOP, queued as input is.
      stop_posted = true;
      QMetaObject::invokeMethod(ButtonOf(w, kIdStop), "click",
                                Qt::QueuedConnection);
    }
  });
  ticker.start();
  BoxAnswerer boxes({QMessageBox::Yes});
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!w.Controller().run().running(), 60000);
  ticker.stop();

  QVERIFY(stop_posted);
  QVERIFY(ticks_in_flight >= 10);
  // STOP was handled before the file ended: it stopped part way, kept its
  // name, and its tail was not reached.
  QCOMPARE(StatusCell(w, 0), QStringLiteral("Stopped part way"));
  QCOMPARE(f.files.row(0).path, big);
  QCOMPARE(TailOf(big, kBig, sizeof kTail - 1), std::string(kTail));
  // No later file was started.
  QCOMPARE(StatusCell(w, 1), QStringLiteral("queued"));
  QCOMPARE(ReadFile(next), std::optional<std::string>("next file"));
  QCOMPARE(StatusParts(w)->PartText(2),
           QStringLiteral("Files killing interrupted by user !"));
  QVERIFY(!ButtonOf(w, kIdStop)->isVisible());
}

void RunFlightTest::CloseDuringAFileClosesOnceTheFileIsLetGo() {
  TempHome home;
  const std::string big = home.files() + "/big";
  const std::string next = home.files() + "/next";
  QVERIFY(MakeSparse(big, kBig, kTail));
  WriteFile(next, "next file");
  SettingsRecord record = FirstStartRecord(Language::kEnglish);
  record.passes = 3;
  WindowFixture f(home, record);
  MainWindow& w = *f.window;
  ShowWithRows(f, {big, next});
  QSignalSpy closed(&w, &MainWindow::Closed);
  BoxAnswerer boxes({QMessageBox::Yes});
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  QTRY_VERIFY(w.Controller().run().in_flight());

  w.close();
  // Not yet: the worker still has the file, and no question is asked.
  QVERIFY(!w.Controller().closed());
  QCOMPARE(boxes.seen().size(), size_t{1});
  QTRY_VERIFY_WITH_TIMEOUT(w.Controller().closed(), 60000);
  QCOMPARE(closed.count(), 1);
  QVERIFY(!w.Controller().worker_abandoned());
  QCOMPARE(f.files.row(0).status, RowStatus::kStopped);
  QCOMPARE(TailOf(big, kBig, sizeof kTail - 1), std::string(kTail));
  QCOMPARE(ReadFile(next), std::optional<std::string>("next file"));
}

void RunFlightTest::HandedOffRowsWaitForTheNextRunDropsJoin() {
  TempHome home;
  const std::string first = home.files() + "/first";
  const std::string handed = home.files() + "/handed";
  const std::string dropped = home.files() + "/dropped";
  WriteFile(first, "first");
  WriteFile(handed, "handed over");
  WriteFile(dropped, "dropped");
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  ShowWithRows(f, {first});
  BoxAnswerer boxes({QMessageBox::Yes, QMessageBox::Yes});
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  // The first file is handed to the worker; its outcome comes back only
  // through the event loop, so it is in flight for what follows.
  w.Controller().run().KillTimerTick();
  QVERIFY(w.Controller().run().in_flight());
  w.Controller().ListPaths({handed}, true);
  w.Controller().ListPaths({dropped}, false);
  QTRY_COMPARE(f.files.size(), size_t{3});
  QTRY_COMPARE(StatusParts(w)->PartText(2), QStringLiteral("Done."));
  QCOMPARE(StatusCell(w, 0), QStringLiteral("Filled"));
  QCOMPARE(StatusCell(w, 1), QStringLiteral("queued"));
  QCOMPARE(StatusCell(w, 2), QStringLiteral("Filled"));
  QCOMPARE(ReadFile(handed), std::optional<std::string>("handed over"));

  // The next run takes it.
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  QTRY_COMPARE(StatusCell(w, 1), QStringLiteral("Filled"));
  QVERIFY(!ReadFile(handed).has_value());
}

void RunFlightTest::AStalledFileSystemKeepsTheWindowAnswering() {
  TempHome home;
  const std::string big = home.files() + "/big";
  QVERIFY(MakeSparse(big, 64 << 20, kTail));
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  GateEnv gate(f.env);
  UseEnv(f, gate);
  MainWindow& w = *f.window;
  ShowWithRows(f, {big});
  BoxAnswerer boxes({QMessageBox::Yes});
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  QTRY_VERIFY(w.Controller().run().in_flight());

  // The row says what it waits for; STOP marks the run as stopping.
  QTRY_COMPARE_WITH_TIMEOUT(StatusCell(w, 0),
                            QStringLiteral("Waiting for the file system"),
                            3 * KillRun::kStallMs);
  QTest::mouseClick(ButtonOf(w, kIdStop), Qt::LeftButton);
  QCOMPARE(StatusParts(w)->PartText(2),
           QStringLiteral("Files killing interrupted by user !"));
  QVERIFY(w.Controller().run().in_flight());
  // The first close waits for the worker; the second does not.
  w.close();
  QVERIFY(!w.Controller().closed());
  w.close();
  QVERIFY(w.Controller().closed());
  QVERIFY(w.Controller().worker_abandoned());
  // Nothing claims the file destroyed.
  QCOMPARE(f.files.row(0).status, RowStatus::kWaitingForFs);
  QCOMPARE(f.files.row(0).path, big);

  // The file system answers again; the window can then be torn down.
  gate.Open();
  f.window.reset();
  QCOMPARE(f.files.row(0).status, RowStatus::kWaitingForFs);
  QCOMPARE(TailOf(big, 64 << 20, sizeof kTail - 1), std::string(kTail));
}

void RunFlightTest::EveryCommandWorksDuringAFile() {
  // The first file is held at the gate for as long as the test works the
  // window: Delete on its row, a drop, a language switch, both option
  // dialogs and the About window, all while it is in flight.
  TempHome home;
  const std::string first = home.files() + "/first";
  const std::string second = home.files() + "/second";
  const std::string dropped = home.files() + "/dropped";
  constexpr off_t kFirst = 64 << 20;  // written in chunks, held at the gate
  QVERIFY(MakeSparse(first, kFirst, kTail));
  WriteFile(second, "second file");
  WriteFile(dropped, "dropped file");
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  GateEnv gate(f.env);
  UseEnv(f, gate);
  MainWindow& w = *f.window;
  ShowWithRows(f, {first, second});
  CheckBoxOf(w, kIdDeleteFiles)->setChecked(false);
  BoxAnswerer boxes({QMessageBox::Yes});
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  QTRY_VERIFY(w.Controller().run().in_flight());

  // Delete on the row being written: the row stays, to show the outcome.
  ListView(w)->selectRow(0);
  QTest::keyClick(ListView(w), Qt::Key_Delete);
  QCoreApplication::processEvents();
  QCOMPARE(f.files.size(), size_t{2});
  QCOMPARE(f.files.row(0).path, first);
  w.Controller().ListPaths({dropped}, false);
  QTRY_COMPARE(f.files.size(), size_t{3});
  w.MenuAction(kCommandRussian)->trigger();
  QCOMPARE(ButtonOf(w, kIdStop)->text(), QStringLiteral("СТОП"));
  w.Controller().Command(kCommandAbout);
  QVERIFY(w.About() != nullptr);
  QVERIFY(w.About()->isVisible());
  for (const int dialog : {kCommandPasses, kCommandFunnyMessage}) {
    bool seen_in_flight = false;
    QTimer::singleShot(50, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      seen_in_flight = modal != nullptr && w.Controller().run().in_flight();
      if (modal != nullptr) modal->close();
    });
    w.Controller().Command(dialog);
    QVERIFY2(seen_in_flight, "the dialog opened while the file was written");
  }
  QVERIFY(w.Controller().run().in_flight());
  QVERIFY(w.Controller().run().running());

  // The file system answers: each row is destroyed once, in order, and
  // shows it.
  gate.Open();
  QTRY_COMPARE_WITH_TIMEOUT(StatusParts(w)->PartText(2),
                            QStringLiteral("Работа завершена."), 20000);
  QVERIFY(!ReadFile(first).has_value());
  QVERIFY(ReadFile(home.files() + "/00000001").has_value());
  QVERIFY(TailOf(home.files() + "/00000001", kFirst, sizeof kTail - 1) !=
          std::string(kTail));
  QCOMPARE(f.files.size(), size_t{3});
  QCOMPARE(f.files.row(0).path, home.files() + "/00000001");
  QCOMPARE(f.files.row(1).path, home.files() + "/00000002");
  QCOMPARE(f.files.row(2).path, home.files() + "/00000003");
  for (int row = 0; row < 3; ++row) {
    QCOMPARE(StatusCell(w, row), QStringLiteral("Затерт"));
  }
  QVERIFY(!ReadFile(second).has_value());
  QVERIFY(!ReadFile(dropped).has_value());
  QVERIFY(w.About() != nullptr);
}

void RunFlightTest::BothBarsMoveDuringAFile() {
  TempHome home;
  const std::string big = home.files() + "/big";
  const std::string small = home.files() + "/small";
  constexpr off_t kSize = off_t{256} << 20;  // 16 slow chunks
  QVERIFY(MakeSparse(big, kSize, kTail));
  WriteFile(small, "small file");
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  SlowEnv slow(f.env, std::chrono::milliseconds(40));
  UseEnv(f, slow);
  MainWindow& w = *f.window;
  ShowWithRows(f, {big, small});
  std::set<int> file_values, total_values;
  QTimer sampler;
  sampler.setInterval(10);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (!w.Controller().run().in_flight() || f.files.row(0).path != big) return;
    file_values.insert(BarOf(w, kIdFileProgress)->value());
    total_values.insert(BarOf(w, kIdTotalProgress)->value());
  });
  sampler.start();
  BoxAnswerer boxes({QMessageBox::Yes});
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  QTRY_COMPARE_WITH_TIMEOUT(StatusParts(w)->PartText(2),
                            QStringLiteral("Done."), 30000);
  sampler.stop();
  // Seen from the window's thread while the big file was written: each bar
  // took several values between its start and its end.
  QVERIFY2(file_values.size() >= 4,
           qPrintable(QString::number(file_values.size())));
  QVERIFY2(total_values.size() >= 4,
           qPrintable(QString::number(total_values.size())));
}

}  // namespace quilvarden

QTEST_MAIN(quilvarden::RunFlightTest)
#include "run_flight_test.moc"
