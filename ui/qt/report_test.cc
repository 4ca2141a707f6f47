// "Save report..." in the Qt window: the menu item, Qt's save dialog and
// the report it writes, after a run on real files.

#include <QAction>
#include <QFileDialog>
#include <QTimer>
#include <QtTest>
#include <string>

#include "core/report/json_test_util.h"
#include "core/report/report_texts.h"
#include "core/window/layout.h"
#include "core/window/menu_commands.h"
#include "ui/qt/ui_test_support.h"

namespace quilvarden {

using testing_ui::BoxAnswerer;
using testing_ui::ButtonOf;
using testing_ui::DropPaths;
using testing_ui::FirstStartRecord;
using testing_ui::Qs;
using testing_ui::ReadFile;
using testing_ui::StatusParts;
using testing_ui::TempHome;
using testing_ui::WindowFixture;
using testing_ui::WriteFile;

// One end-to-end pass: a drop gives the list a row, a run gives that row an outcome, and only then
// does the save item become available and write its report.
class ReportTest : public QObject {
  Q_OBJECT

 private slots:
  // By default Qt quits once the last window closes; turning that off keeps such a quit out of the
  // event loops the test runs.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void TheMenuItemSavesTheRunThroughQtsSaveDialog();
};

void ReportTest::TheMenuItemSavesTheRunThroughQtsSaveDialog() {
  TempHome home;
  const std::string file = home.files() + "/small.txt";
  // The name has no extension on purpose: the report is read back from this name plus ".json", so
  // the suffix has to come from the type chosen in the dialog.
  const std::string target = home.root() + "/run-report";
  WriteFile(file, "0123456789");
  WindowFixture f(home, FirstStartRecord(Language::kRussian));
  MainWindow& w = *f.window;
  w.ShowPlaced();
  QVERIFY(QTest::qWaitForWindowExposed(&w));

  QAction* save = w.MenuAction(kCommandSaveReport);
  QVERIFY(save != nullptr);
  QCOMPARE(save->text(), Qs(SaveReportMenuText(Language::kRussian)));
  QVERIFY(!save->isEnabled());  // no run has given a file an outcome

  QVERIFY(DropPaths(&w, {file}));
  // A drop is listed by a queued call, not inside the drop itself, so the row has to be waited
  // for.
  QTRY_COMPARE(f.files.size(), size_t{1});
  {
    // The Yes answers the start question. The block ends the answerer's life before the save
    // dialog opens.
    BoxAnswerer boxes({QMessageBox::Yes});
    QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
    // ShowRunning hides STOP when a run ends, so its disappearance marks the end of this one.
    QTRY_VERIFY(!ButtonOf(w, kIdStop)->isVisible());
  }
  QVERIFY(w.MenuAction(kCommandSaveReport)->isEnabled());
  // The menu rebuilt in the other language keeps it available.
  w.Controller().Command(kCommandEnglish);
  // Looked up again, because the rebuilt menu need not hold the action found earlier.
  save = w.MenuAction(kCommandSaveReport);
  QCOMPARE(save->text(), Qs(SaveReportMenuText(Language::kEnglish)));
  QVERIFY(save->isEnabled());

  // The dialog is answered as a user would: the JSON type, a name typed
  // without an extension.
  QString caption;
  QStringList filters;
  QString offered;
  // The dialog blocks trigger() until it is closed, so the answer has to come from a timer that is
  // started first and fires inside the dialog's own event loop.
  QTimer answer;
  answer.setInterval(5);
  connect(&answer, &QTimer::timeout, [&] {
    auto* dialog =
        qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // A tick may come before the dialog is up; the timer keeps repeating every 5 ms until it is.
    if (dialog == nullptr || !dialog->isVisible()) return;
    answer.stop();
    caption = dialog->windowTitle();
    filters = dialog->nameFilters();
    offered = dialog->selectedFiles().value(0);
    dialog->selectNameFilter(filters.value(1));
    // Selecting a filter from code does not send filterSelected as a user's choice does, so it is
    // sent by hand.
    emit dialog->filterSelected(filters.value(1));
    dialog->selectFile(QString::fromStdString(target));
    // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs the
    // file dialog's version.
    static_cast<QDialog*>(dialog)->accept();
  });
  answer.start();
  save->trigger();
  QCOMPARE(caption, Qs(SaveReportCaption(Language::kEnglish)));
  QCOMPARE(filters.size(), 2);
  QCOMPARE(filters.value(1),
           Qs(ReportTypeLabel(Language::kEnglish, ReportForm::kJson)));
  // This name was taken before the switch to JSON, hence ".txt".
  QVERIFY2(offered.endsWith(".txt") &&
               offered.contains(QStringLiteral("quilvarden-report-")),
           qPrintable(offered));

  const std::optional<std::string> saved = ReadFile(target + ".json");
  QVERIFY(saved.has_value());
  JsonValue json;
  std::string error;
  QVERIFY2(JsonReader::Read(*saved, &json, &error), error.c_str());
  QCOMPARE(json["files"].items.size(), size_t{1});
  QCOMPARE(json["files"][0]["path"].text, file);
  QCOMPARE(json["files"][0]["status"].text, std::string("filled"));
  // The duration differs from run to run, so only its kind is checked.
  QVERIFY(json["files"][0]["duration_ms"].kind == JsonValue::kNumber);
  QVERIFY(!json["host"].text.empty());
}

}  // namespace quilvarden

QTEST_MAIN(quilvarden::ReportTest)
#include "report_test.moc"
