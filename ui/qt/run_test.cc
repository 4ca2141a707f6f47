// Kill runs from the window: "K I L L" to "Done." on real files, the
// questions, STOP and Exit, and a language switch during a run.

#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "core/texts/string_table.h"
#include "core/window/layout.h"
#include "core/window/menu_commands.h"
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
using testing_ui::Qs;
using testing_ui::ReadFile;
using testing_ui::RunTick;
using testing_ui::SeenBox;
using testing_ui::StatusCell;
using testing_ui::StatusParts;
using testing_ui::TempHome;
using testing_ui::WindowFixture;
using testing_ui::WriteFile;

// PartText() gives the whole text even where the label shows it elided, so the tests can compare
// full messages at any window width.
QString Part(MainWindow& w, int part) { return StatusParts(w)->PartText(part); }

// A shown window with `paths` dropped on it.
void ShowWithRows(WindowFixture& f, const std::vector<std::string>& paths) {
  f.window->ShowPlaced();
  QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
  QVERIFY(DropPaths(f.window.get(), paths));
  // The rows are waited for with events running, since the drop may return before the files are
  // listed. The tests address rows by number, so they start from a complete list.
  QTRY_COMPARE(f.files.size(), paths.size());
}

}  // namespace

// Qt Test calls these slots in order and runs a test once for each row of the slot with the same
// name and "_data". Each test makes its own TempHome and window, so no files or settings pass from
// one to the next.
class RunTest : public QObject {
  Q_OBJECT

 private slots:
  // Windows come and go between tests. Without this, closing the last one would ask the
  // application to quit, while later tests still wait on its events.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void AWholeRunDestroysEveryListedFile_data();
  void AWholeRunDestroysEveryListedFile();
  void ARunNotConfirmedChangesNothing();
  void FilesWithOtherNamesAreNamedBeforeTheRun_data();
  void FilesWithOtherNamesAreNamedBeforeTheRun();
  void TheReadOnlyQuestionDecidesForReadOnlyFiles_data();
  void TheReadOnlyQuestionDecidesForReadOnlyFiles();
  void StopInterruptsBetweenFiles();
  void ExitDuringARunPausesAndAsks_data();
  void ExitDuringARunPausesAndAsks();
  void ASwitchDuringARunKeepsWhatWasWritten();
};

void RunTest::AWholeRunDestroysEveryListedFile_data() {
  QTest::addColumn<bool>("delete_files");
  QTest::newRow("renamed and kept") << false;
  QTest::newRow("deleted") << true;
}

void RunTest::AWholeRunDestroysEveryListedFile() {
  QFETCH(bool, delete_files);
  TempHome home;
  const std::string dir = home.files();
  const std::string small = dir + "/small.txt";
  const std::string large = dir + "/large.bin";
  const std::string empty = dir + "/empty";
  // The three sizes meet different cases of the fill: 10 bytes is shorter than the message, 100000
  // bytes needs it many times over, and 0 bytes leaves nothing to write.
  WriteFile(small, "0123456789");
  WriteFile(large, std::string(100000, 'L'));
  WriteFile(empty, "");
  SettingsRecord record = FirstStartRecord(Language::kEnglish);
  record.passes = 2;
  // The characters and their length are stored apart, so both are set; the checks on the contents
  // below rely on the full message being used.
  std::copy_n(kDefaultFunnyMessage, kFunnyMessageMax,
              record.funnyMessage.begin());
  record.funnyMessageLength = kFunnyMessageMax;
  WindowFixture f(home, record);
  MainWindow& w = *f.window;
  ShowWithRows(f, {small, large, empty});
  // The box is set before the click, because its state goes into the settings as soon as the run
  // is confirmed.
  CheckBoxOf(w, kIdDeleteFiles)->setChecked(delete_files);

  // The answerer has to exist before the click: the question opens inside the click, which returns
  // once it is answered.
  BoxAnswerer boxes({QMessageBox::Yes});
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  QCOMPARE(boxes.seen().size(), size_t{1});
  const SeenBox& confirm = boxes.seen()[0];
  QCOMPARE(confirm.caption, QStringLiteral("Question"));
  QCOMPARE(confirm.text, QString::fromStdString(f.texts.confirm()));
  QVERIFY(confirm.text.endsWith(
      QStringLiteral("\n\nAre you sure you want to kill them all?")));
  QCOMPARE(confirm.icon, QMessageBox::Question);
  QVERIFY(!confirm.owned);
  QCOMPARE(confirm.buttons, QMessageBox::Yes | QMessageBox::No);
  // Running: STOP shown, K I L L and Clear list disabled.
  QCOMPARE(Part(w, 2), QStringLiteral("Killing files....."));
  // These checks come straight after the click, before events are processed again, so they see the
  // run started but not yet finished.
  QVERIFY(ButtonOf(w, kIdStop)->isVisible());
  QVERIFY(!ButtonOf(w, kIdKill)->isEnabled());
  QVERIFY(!ButtonOf(w, kIdClearList)->isEnabled());
  QCOMPARE(f.settings.deleteFiles, static_cast<uint8_t>(delete_files ? 1 : 0));

  // Waiting here lets the timer tick, and the ticks carry the run through the list.
  QTRY_COMPARE(Part(w, 2), QStringLiteral("Done."));
  QVERIFY(!ButtonOf(w, kIdStop)->isVisible());
  QVERIFY(ButtonOf(w, kIdKill)->isEnabled());
  QVERIFY(ButtonOf(w, kIdClearList)->isEnabled());
  // At the end the two bars differ: the file bar is back at 0, while the total bar stays full.
  QCOMPARE(BarOf(w, kIdFileProgress)->value(), 0);
  QCOMPARE(BarOf(w, kIdTotalProgress)->value(),
           BarOf(w, kIdTotalProgress)->maximum());
  // The old names are gone in both rows of the test, through renaming or through deletion.
  for (const std::string& path : {small, large, empty}) {
    QVERIFY(!ReadFile(path).has_value());
  }
  if (delete_files) {
    QCOMPARE(ListModel(w)->rowCount(), 0);
    QCOMPARE(Part(w, 0), QStringLiteral("Files: 0"));
    QCOMPARE(Part(w, 1), QStringLiteral("Size, bytes: 0"));
    // The numbered names are looked for here too, so that a file renamed but not deleted would be
    // noticed.
    for (const char* name : {"/00000001", "/00000002", "/00000003"}) {
      QVERIFY(!ReadFile(dir + name).has_value());
    }
  } else {
    QCOMPARE(ListModel(w)->rowCount(), 3);
    QCOMPARE(Part(w, 0), QStringLiteral("Files: 3"));
    // New names are numbered in list order and stay in the file's own directory: small.txt becomes
    // 00000001, large.bin 00000002 and empty 00000003.
    const std::string names[] = {dir + "/00000001", dir + "/00000002",
                                 dir + "/00000003"};
    for (int row = 0; row < 3; ++row) {
      QCOMPARE(StatusCell(w, row), QStringLiteral("Filled"));
      QCOMPARE(f.files.row(row).path, names[row]);
      QCOMPARE(ListModel(w)->index(row, 0).data().toString(),
               QString::fromStdString(names[row]));
    }
    const std::string message(kDefaultFunnyMessage, kFunnyMessageMax);
    // Overwriting keeps the size, so the 10-byte file ends up with just the first 10 characters of
    // the message.
    QCOMPARE(ReadFile(names[0]), std::optional(message.substr(0, 10)));
    const std::optional<std::string> overwritten = ReadFile(names[1]);
    QCOMPARE(overwritten->size(), size_t{100000});
    QCOMPARE(overwritten->substr(0, 50), message);
    // A single 'L' could come from the fill itself; 64 in a row could be left only from the old
    // content.
    QVERIFY(overwritten->find(std::string(64, 'L')) == std::string::npos);
    // An empty file is renamed and reported as "Filled" like the others, and it stays empty.
    QCOMPARE(ReadFile(names[2]), std::optional(std::string()));
  }
}

void RunTest::ARunNotConfirmedChangesNothing() {
  TempHome home;
  const std::string file = home.files() + "/keep";
  WriteFile(file, "content");
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  ShowWithRows(f, {file});
  // The box is ticked so that it differs from the stored 0. If the settings still hold 0 after the
  // answer No, the box was not read before the answer.
  CheckBoxOf(w, kIdDeleteFiles)->setChecked(true);
  BoxAnswerer boxes({QMessageBox::No});
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  QCOMPARE(boxes.seen().size(), size_t{1});
  QVERIFY(!w.Controller().run().running());
  QCOMPARE(Part(w, 2), QString());
  // The check boxes were not read.
  QCOMPARE(f.settings.deleteFiles, uint8_t{0});
  // Events run for 60 ms, to give a tick that was wrongly started the time to touch the file.
  QTest::qWait(60);
  QCOMPARE(ReadFile(file), std::optional<std::string>("content"));
  QCOMPARE(StatusCell(w, 0), QStringLiteral("queued"));
}

void RunTest::FilesWithOtherNamesAreNamedBeforeTheRun_data() {
  QTest::addColumn<Language>("language");
  QTest::addColumn<QString>("ending");
  QTest::newRow("English")
      << Language::kEnglish
      << QStringLiteral(
             "\n\nListed files that have other names (hard "
             "links): 2. Their content is destroyed under every "
             "name.");
  QTest::newRow("Russian")
      << Language::kRussian
      << QStringLiteral(
             "\n\nФайлов списка с другими именами (жёсткими "
             "ссылками): 2. Их содержимое будет уничтожено под "
             "всеми именами.");
}

void RunTest::FilesWithOtherNamesAreNamedBeforeTheRun() {
  // Two listed files have a name outside the list; a third has none.
  QFETCH(Language, language);
  QFETCH(QString, ending);
  TempHome home;
  const std::string dir = home.files();
  for (const char* name : {"/linked", "/also", "/single"}) {
    WriteFile(dir + name, "content");
  }
  // The second names lie in the home's root, beside the directory of the dropped files, so the
  // list holds one name of each file. They are made before the drop, so the files have two names
  // when they are listed.
  QCOMPARE(::link((dir + "/linked").c_str(), (home.root() + "/l1").c_str()), 0);
  QCOMPARE(::link((dir + "/also").c_str(), (home.root() + "/l2").c_str()), 0);
  WindowFixture f(home, FirstStartRecord(language));
  MainWindow& w = *f.window;
  ShowWithRows(f, {dir + "/linked", dir + "/also", dir + "/single"});
  const QString tip = Qs(TextOf(language, OwnText::kTipHardLinks));
  for (int row = 0; row < 3; ++row) {
    const QString shown =
        ListModel(w)->index(row, 0).data(Qt::ToolTipRole).toString();
    // Comparing with `row < 2` checks both directions: rows 0 and 1 must end with the tip, and row
    // 2 must not.
    QCOMPARE(shown.endsWith(tip), row < 2);
  }
  BoxAnswerer boxes({QMessageBox::No});
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  QCOMPARE(boxes.seen().size(), size_t{1});
  // The 2 in the ending counts listed files with another name, not the names: two files with two
  // names each give 2, and "/single" adds nothing.
  QCOMPARE(boxes.seen()[0].text, Qs(f.texts.confirm()) + ending);
  // The answer was No, so the content must still be readable under the name outside the list.
  QCOMPARE(ReadFile(home.root() + "/l1"),
           std::optional<std::string>("content"));
}

void RunTest::TheReadOnlyQuestionDecidesForReadOnlyFiles_data() {
  QTest::addColumn<bool>("allow");
  QTest::newRow("allowed") << true;
  QTest::newRow("refused") << false;
}

void RunTest::TheReadOnlyQuestionDecidesForReadOnlyFiles() {
  QFETCH(bool, allow);
  TempHome home;
  const std::string file = home.files() + "/locked";
  WriteFile(file, "read only content");
  // Mode 0444 takes the write permission from the owner too, which makes the file read-only for
  // the run.
  QCOMPARE(::chmod(file.c_str(), 0444), 0);
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  ShowWithRows(f, {file});
  // Answers are used in the order of the questions: first the start of the run, then the read-only
  // files.
  BoxAnswerer boxes(
      {QMessageBox::Yes, allow ? QMessageBox::Yes : QMessageBox::No});
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  // Both questions are asked within the click, before any file is handled.
  QCOMPARE(boxes.seen().size(), size_t{2});
  const SeenBox& question = boxes.seen()[1];
  QCOMPARE(question.caption, QStringLiteral("QUESTION"));
  QCOMPARE(question.text,
           QStringLiteral("There are read-only files in the list.\n"
                          "Allow these files to be killed?"));
  QCOMPARE(question.icon, QMessageBox::Warning);
  QVERIFY(question.owned);
  // The answer is carried into the check box, which then shows what was decided for this run.
  QCOMPARE(CheckBoxOf(w, kIdProcessReadOnly)->isChecked(), allow);
  // A refusal does not stop the run: the file is passed over with its own status, and the run
  // still ends with "Done."
  QTRY_COMPARE(Part(w, 2), QStringLiteral("Done."));
  if (allow) {
    QCOMPARE(StatusCell(w, 0), QStringLiteral("Filled"));
    QVERIFY(!ReadFile(file).has_value());
  } else {
    QCOMPARE(StatusCell(w, 0), QStringLiteral("read-only"));
    QCOMPARE(ReadFile(file), std::optional<std::string>("read only content"));
  }
}

void RunTest::StopInterruptsBetweenFiles() {
  TempHome home;
  const std::string file = home.files() + "/f";
  WriteFile(file, "untouched");
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  ShowWithRows(f, {file});
  BoxAnswerer boxes({QMessageBox::Yes});
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  QVERIFY(w.Controller().run().running());
  // The first file waits for the first tick; STOP comes before it.
  QTest::mouseClick(ButtonOf(w, kIdStop), Qt::LeftButton);
  // The message is compared without waiting, because STOP must take effect within its own click.
  QCOMPARE(Part(w, 2), QStringLiteral("Files killing interrupted by user !"));
  QVERIFY(!ButtonOf(w, kIdStop)->isVisible());
  QVERIFY(ButtonOf(w, kIdKill)->isEnabled());
  QVERIFY(!RunTick(w)->isActive());
  // With the tick stopped, 60 ms of events must leave the file and its row as they were.
  QTest::qWait(60);
  QCOMPARE(ReadFile(file), std::optional<std::string>("untouched"));
  QCOMPARE(StatusCell(w, 0), QStringLiteral("queued"));
}

void RunTest::ExitDuringARunPausesAndAsks_data() {
  QTest::addColumn<bool>("exit");
  QTest::newRow("stop and exit") << true;
  QTest::newRow("go on") << false;
}

void RunTest::ExitDuringARunPausesAndAsks() {
  QFETCH(bool, exit);
  TempHome home;
  const std::string a = home.files() + "/a";
  const std::string b = home.files() + "/b";
  WriteFile(a, "aaaa");
  WriteFile(b, "bbbb");
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  ShowWithRows(f, {a, b});
  // A spy records signals from its creation on, so it is made before the clicks that may close the
  // window.
  QSignalSpy closed(&w, &MainWindow::Closed);
  BoxAnswerer boxes(
      {QMessageBox::Yes, exit ? QMessageBox::Yes : QMessageBox::No});
  QString part_while_asked;
  // "Pause" stands in the status bar just while the question is open, and the answer changes it
  // again. It is therefore read from the callback, while the box is up.
  boxes.SetOnBox([&] { part_while_asked = Part(w, 2); });
  // No events are processed between the two clicks, so Exit arrives before the first tick and both
  // files are still whole.
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  QTest::mouseClick(ButtonOf(w, kIdExit), Qt::LeftButton);
  QCOMPARE(boxes.seen().size(), size_t{2});
  const SeenBox& question = boxes.seen()[1];
  QCOMPARE(question.caption,
           QStringLiteral("Files killing is not completed !"));
  QCOMPARE(question.text,
           QStringLiteral("Do you really want to stop and exit right now ?"));
  QCOMPARE(question.icon, QMessageBox::Warning);
  QVERIFY(!question.owned);
  QCOMPARE(part_while_asked, QStringLiteral("Pause"));
  if (exit) {
    // One question answered with Yes must close the window exactly once, with the tick stopped and
    // no file touched afterwards.
    QCOMPARE(closed.count(), 1);
    QVERIFY(w.Controller().closed());
    QVERIFY(!RunTick(w)->isActive());
    QTest::qWait(60);
    QCOMPARE(ReadFile(a), std::optional<std::string>("aaaa"));
    QCOMPARE(ReadFile(b), std::optional<std::string>("bbbb"));
  } else {
    // The run goes on at once, showing that it runs again.
    QCOMPARE(closed.count(), 0);
    // This is checked as soon as the click returns: the first file must already be in work,
    // without waiting for another tick.
    QVERIFY(w.Controller().run().in_flight());
    QCOMPARE(Part(w, 2), QStringLiteral("Killing files....."));
    QTRY_COMPARE(StatusCell(w, 0), QStringLiteral("Filled"));
    QTRY_COMPARE(Part(w, 2), QStringLiteral("Done."));
    QCOMPARE(StatusCell(w, 1), QStringLiteral("Filled"));
  }
}

void RunTest::ASwitchDuringARunKeepsWhatWasWritten() {
  TempHome home;
  std::vector<std::string> paths;
  for (const char* name : {"/a", "/b", "/c"}) {
    paths.push_back(home.files() + name);
    WriteFile(paths.back(), "data");
  }
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  ShowWithRows(f, paths);
  BoxAnswerer boxes({QMessageBox::Yes});
  QTest::mouseClick(ButtonOf(w, kIdKill), Qt::LeftButton);
  // The first file is started, and the switch comes while it is written.
  w.Controller().run().KillTimerTick();
  // The tick was called by hand, so the test knows that one file is in work and two are queued.
  // Waiting for the timer could let that moment pass.
  QVERIFY(w.Controller().run().in_flight());
  QCOMPARE(StatusCell(w, 0), QStringLiteral("Processing..."));
  w.MenuAction(kCommandRussian)->trigger();

  QCOMPARE(ButtonOf(w, kIdKill)->text(), QStringLiteral("УНИЧТОЖИТЬ"));
  QCOMPARE(ButtonOf(w, kIdStop)->text(), QStringLiteral("СТОП"));
  QCOMPARE(
      ListModel(w)->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
      QStringLiteral("Файл"));
  // The counts are put into the new language at once, but the run's own message below stays in
  // English until the run writes its next one.
  QCOMPARE(Part(w, 0), QStringLiteral("Файлов: 3"));
  QCOMPARE(Part(w, 2), QStringLiteral("Killing files....."));
  // A status keeps the language it was written in.
  QCOMPARE(StatusCell(w, 0), QStringLiteral("Processing..."));
  QCOMPARE(StatusCell(w, 1), QStringLiteral("queued"));
  // The new language is stored while the run is still going on, not when it ends.
  QCOMPARE(home.StoredRecord()->language, Language::kRussian);

  // The file in flight is finished, and its outcome written in the
  // language of the moment.
  QTRY_COMPARE(Part(w, 2), QStringLiteral("Работа завершена."));
  // Row 0 was started in English and finishes in Russian, because the text is chosen when the
  // outcome is written, not when the file is started.
  QCOMPARE(StatusCell(w, 0), QStringLiteral("Затерт"));
  QCOMPARE(StatusCell(w, 1), QStringLiteral("Затерт"));
  QCOMPARE(StatusCell(w, 2), QStringLiteral("Затерт"));
}

}  // namespace quilvarden

// QTEST_MAIN supplies main() with the QApplication that widgets need. The .moc file is included
// below because the class with Q_OBJECT is defined in a .cc file.
QTEST_MAIN(quilvarden::RunTest)
#include "run_test.moc"
