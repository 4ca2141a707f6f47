// The main window as the user meets it: texts, placement, what closing
// stores, the menu's commands, the language switch and the layout.

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QtTest>
#include <climits>

#include "core/texts/string_table.h"
#include "core/window/layout.h"
#include "core/window/main_template.h"
#include "core/window/menu_commands.h"
#include "ui/qt/application.h"
#include "ui/qt/file_list_model.h"
#include "ui/qt/status_bar.h"
#include "ui/qt/ui_test_support.h"

namespace quilvarden {
namespace {

using testing_ui::FirstStartRecord;
using testing_ui::ListModel;
using testing_ui::ListView;
using testing_ui::Qs;
using testing_ui::StatusParts;
using testing_ui::TempHome;
using testing_ui::WindowFixture;

// The cast is unchecked, so `id` must name a push button or a check box; the id of a label would
// make it invalid.
QString ButtonText(MainWindow& w, int id) {
  return static_cast<QAbstractButton*>(w.Control(id))->text();
}

// Asks the list's model instead of the header view, so the text can be read whether or not the
// window is shown.
QString HeaderText(MainWindow& w, int column) {
  return ListModel(w)
      ->headerData(column, Qt::Horizontal, Qt::DisplayRole)
      .toString();
}

// The titles come in the order of the menu bar and keep the "&" that marks the shortcut letter, so
// callers compare with "&Options" and not "Options".
QStringList MenuTitles(MainWindow& w) {
  QStringList titles;
  for (QAction* action : w.menuBar()->actions()) titles << action->text();
  return titles;
}

// The outer rectangle of a top-level window.
QRect Outer(const QWidget& w) { return w.frameGeometry(); }

// Counts the paint events `watched` receives.
class PaintCounter : public QObject {
 public:
  // The filter sees the events of `watched` alone, not those of its children or its parent. Qt
  // drops the filter when the counter is destroyed.
  explicit PaintCounter(QObject* watched) { watched->installEventFilter(this); }
  int paints = 0;

 protected:
  // Returning false passes each event on, so the watched widget still paints itself and counting
  // does not change what is measured.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Resizes a top-level window to an outer size of `size`.
void ResizeOuter(QWidget& w, QSize size) {
  // resize() sets the client area without the frame, so the frame's share is taken off first: with
  // a frame 2 wide and 20 high, an outer 700 x 420 asks for a client area of 698 x 400. The frame
  // is known once the window system has shown the window, so call this on an exposed window.
  const QSize frame = w.frameGeometry().size() - w.geometry().size();
  w.resize(size - frame);
}

}  // namespace

// Each test makes its own TempHome, so no stored record carries over to the next. Tests of texts,
// menu and drawing use a WindowFixture and reach its window, settings and files directly. Tests of
// placement, closing and the single-instance rule start a whole Application, because what they
// check is the way from the stored record to the window and back.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // By default Qt ends the event loop when the last window closes. The tests open and close many
  // windows under one QApplication, so that default is switched off before the first of them runs.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void TextsOfEachLanguage_data();
  void TextsOfEachLanguage();
  void FirstStartIsCentredWithTheTemplateSize();
  void StoredPlacementIsRaisedToTheMinimum_data();
  void StoredPlacementIsRaisedToTheMinimum();
  void StoredMaximizedReopensMaximized();
  void CloseStoresTheWindowStateOnceAfterTheLoop();
  void SingleInstanceRuleEndsASecondStart();
  void OneInstanceToggleStoresAtOnce();
  void SwitchLanguageChangesEverythingAtOnce();
  void SwitchToTheSameLanguageDoesNothing();
  void EnterAndEscapePressNoButton();
  void AboutOpensOnceAndClosesWithTheWindow();
  void ChangesAreDrawnAtMostOncePerFrame();
};

// The literals pin a few texts of each language independently of the string tables; the test
// compares the remaining texts with the tables themselves.
void MainWindowTest::TextsOfEachLanguage_data() {
  QTest::addColumn<Language>("language");
  QTest::addColumn<QString>("kill");
  QTest::addColumn<QString>("files_part");
  QTest::addColumn<QString>("first_header");
  QTest::addColumn<QString>("options_menu");
  QTest::newRow("English") << Language::kEnglish << "K I L L"
                           << "Files: 0"
                           << "Filename"
                           << "&Options";
  QTest::newRow("Russian") << Language::kRussian << "УНИЧТОЖИТЬ"
                           << "Файлов: 0"
                           << "Файл"
                           << "&Опции";
}

void MainWindowTest::TextsOfEachLanguage() {
  QFETCH(Language, language);
  QFETCH(QString, kill);
  QFETCH(QString, files_part);
  QFETCH(QString, first_header);
  QFETCH(QString, options_menu);
  TempHome home;
  WindowFixture f(home, FirstStartRecord(language));
  MainWindow& w = *f.window;

  QCOMPARE(w.windowTitle(), QStringLiteral("Quilvarden"));
  QCOMPARE(ButtonText(w, kIdKill), kill);
  for (const MainControl& c : MainTemplate().controls) {
    // Labels are no buttons, so ButtonText() cannot read them; they are checked by their own ids
    // below.
    if (c.kind == MainControlKind::kLabel) continue;
    QCOMPARE(ButtonText(w, c.id), Qs(SlotText(language, c.text_slot)));
  }
  QCOMPARE(static_cast<QLabel*>(w.Control(kIdReadOnlyLabel))->text(),
           Qs(SlotText(language, kSlotReadOnlyLegend)));
  QCOMPARE(static_cast<QLabel*>(w.Control(kIdHiddenLabel))->text(),
           Qs(SlotText(language, kSlotHidden)));
  // This legend comes from the program's own texts through TextOf(), not from the numbered slots
  // that the two labels above use.
  QCOMPARE(static_cast<QLabel*>(w.Control(kIdMayRemainLabel))->text(),
           Qs(TextOf(language, OwnText::kLegendMayRemain)));
  QCOMPARE(HeaderText(w, 0), first_header);
  QCOMPARE(HeaderText(w, 1), Qs(SlotText(language, kSlotSizeHeader)));
  QCOMPARE(HeaderText(w, 2), Qs(SlotText(language, kSlotStatusHeader)));
  QCOMPARE(StatusParts(w)->PartText(0), files_part);
  QCOMPARE(StatusParts(w)->PartText(1),
           Qs(SlotText(language, kSlotSizePrefix)) + "0");
  // The third status part tells the activity, and it is empty as long as no run has begun.
  QCOMPARE(StatusParts(w)->PartText(2), QString());
  // isHidden() asks whether the control itself was hidden. isVisible() would be false for every
  // control of a window not yet shown and so would prove nothing.
  QVERIFY(w.Control(kIdStop)->isHidden());

  const MenuTexts& menu = MenuFor(language);
  // Comparing the whole list also fixes the number and the order of the menus: options first, help
  // second, nothing else.
  QCOMPARE(MenuTitles(w), QStringList({options_menu, Qs(menu.help)}));
  QCOMPARE(w.MenuAction(kCommandRussian)->isChecked(),
           language == Language::kRussian);
  QCOMPARE(w.MenuAction(kCommandEnglish)->isChecked(),
           language == Language::kEnglish);
  QVERIFY(w.MenuAction(kCommandOneInstance)->isChecked());
  QCOMPARE(w.MenuAction(kCommandPasses)->text(), Qs(menu.passes));
  QCOMPARE(w.MenuAction(kCommandAbout)->text(), Qs(menu.about));
}

void MainWindowTest::FirstStartIsCentredWithTheTemplateSize() {
  TempHome home;
  PosixEnv env(home.Options());
  Application app(env);
  QVERIFY(app.Start());
  // The home is empty, so the start succeeds with no record to load and falls back to the
  // defaults.
  QVERIFY(!app.loaded_settings());
  MainWindow& w = *app.window();
  // The outer rectangle includes the frame, which is not known before the window is on the screen.
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The centre is that of the full screen, not of the area left free by panels. On a screen of 800
  // x 600 the window's corner is at 400 - 331 = 69 and 300 - 161 = 139.
  const QRect expected(screen.width() / 2 - 662 / 2,
                       screen.height() / 2 - 322 / 2, 662, 322);
  QCOMPARE(Outer(w), expected);
  // The placement used is what the record holds from then on.
  QCOMPARE(app.settings().windowLeft, expected.x());
  QCOMPARE(app.settings().windowWidth, 662);
  QCOMPARE(ListView(w)->columnWidth(0), 407);
  QCOMPARE(ListView(w)->columnWidth(1), 118);
  QCOMPARE(ListView(w)->columnWidth(2), 103);
  QVERIFY(!w.windowIcon().isNull());
  // English from LANG=en_US.UTF-8 on a first start.
  QCOMPARE(ButtonText(w, kIdKill), QStringLiteral("K I L L"));
}

void MainWindowTest::StoredPlacementIsRaisedToTheMinimum_data() {
  QTest::addColumn<QRect>("stored");
  QTest::addColumn<QRect>("expected");  // null: centred, 662 x 322
  // Each dimension is raised on its own, 300 to 570 and 100 to 150, while the corner stays where
  // it was stored.
  QTest::newRow("too small")
      << QRect(50, 60, 300, 100) << QRect(50, 60, 570, 150);
  QTest::newRow("large enough")
      << QRect(20, 30, 700, 400) << QRect(20, 30, 700, 400);
  QTest::newRow("height 0 is no placement") << QRect(50, 60, 800, 0) << QRect();
  QTest::newRow("negative width is no placement")
      << QRect(50, 60, -5, 300) << QRect();
  // Expected {-1, -1, -1, -1}: the whole available area of the screen.
  const QRect fill(-1, -1, -1, -1);
  QTest::newRow("larger than the screen")
      << QRect(0, 0, 100000, 100000) << fill;
  // QRect keeps the right edge as left + width - 1, here INT_MIN + INT_MAX - 1 = -2, so the test's
  // own rectangle does not overflow and gives back the same four numbers.
  QTest::newRow("overflowing corner and sizes")
      << QRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX) << fill;
  // The size is already above the minimum and fits, so it is kept; only the corner is brought back
  // onto the screen.
  QTest::newRow("far off the screen")
      << QRect(-90000, -90000, 600, 300) << QRect(0, 0, 600, 300);
}

void MainWindowTest::StoredPlacementIsRaisedToTheMinimum() {
  QFETCH(QRect, stored);
  QFETCH(QRect, expected);
  TempHome home;
  SettingsRecord record = FirstStartRecord(Language::kEnglish);
  record.windowLeft = stored.x();
  record.windowTop = stored.y();
  record.windowWidth = stored.width();
  record.windowHeight = stored.height();
  home.Store(record);
  PosixEnv env(home.Options());
  Application app(env);
  QVERIFY(app.Start());
  // The record counts as loaded even in the rows whose placement is not usable: just the placement
  // is replaced, not the whole record.
  QVERIFY(app.loaded_settings());
  MainWindow& w = *app.window();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  // isNull() is true for a width and height of 0, as QRect() has. The {-1, -1, -1, -1} marker has
  // a width of -1, so it is not null and reaches the second branch.
  if (expected.isNull()) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    expected =
        QRect(screen.width() / 2 - 331, screen.height() / 2 - 161, 662, 322);
  } else if (expected == QRect(-1, -1, -1, -1)) {
    // Filling uses the available area, without panels, whereas the centring above works from the
    // full screen.
    expected = QGuiApplication::primaryScreen()->availableGeometry();
  }
  QCOMPARE(Outer(w), expected);
  // The corrected size is in the settings right after the start, with no close needed to put it
  // there.
  QCOMPARE(app.settings().windowWidth, expected.width());
  QCOMPARE(app.settings().windowHeight, expected.height());
}

void MainWindowTest::StoredMaximizedReopensMaximized() {
  TempHome home;
  SettingsRecord record = FirstStartRecord(Language::kEnglish);
  record.windowLeft = 40;
  record.windowTop = 50;
  record.windowWidth = 600;
  record.windowHeight = 300;
  record.maximized = 7;  // any non-zero value
  home.Store(record);
  PosixEnv env(home.Options());
  Application app(env);
  QVERIFY(app.Start());
  MainWindow& w = *app.window();
  // The window system grants the maximized state in its own time, so the test polls for it instead
  // of checking once.
  QTRY_VERIFY(w.isMaximized());
  // Restored, it is the stored outer rectangle, frame included.
  w.showNormal();
  QTRY_COMPARE(Outer(w), QRect(40, 50, 600, 300));
  w.showMaximized();
  QTRY_VERIFY(w.isMaximized());
  // Queued, so that the close happens inside the loop that Exec() runs; a direct call here would
  // close the window before the loop had begun.
  QTimer::singleShot(0, &w, [&w] { w.close(); });
  QCOMPARE(app.Exec(), 1);
  const auto stored = home.StoredRecord();
  QVERIFY(stored.has_value());
  // The 7 read at the start is written back as 1: any non-zero value is accepted, but the flag is
  // stored in one form.
  QCOMPARE(stored->maximized, uint8_t{1});
  // The normal rectangle, not the maximized one.
  QCOMPARE(QRect(stored->windowLeft, stored->windowTop, stored->windowWidth,
                 stored->windowHeight),
           QRect(40, 50, 600, 300));
}

void MainWindowTest::CloseStoresTheWindowStateOnceAfterTheLoop() {
  TempHome home;
  SettingsRecord record = FirstStartRecord(Language::kEnglish);
  record.windowLeft = 10;
  record.windowTop = 20;
  record.windowWidth = 640;
  record.windowHeight = 360;
  record.passes = 3;
  // Distinct values in the reserved bytes, so that a save which cleared, shifted or swapped them
  // would show in the comparison at the end.
  record.reserved24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  record.reserved1 = {0xAA, 0xBB, 0xCC};
  home.Store(record);
  PosixEnv env(home.Options());
  Application app(env);
  QVERIFY(app.Start());
  MainWindow& w = *app.window();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  static_cast<QCheckBox*>(w.Control(kIdProcessReadOnly))->setChecked(true);
  static_cast<QCheckBox*>(w.Control(kIdDeleteFiles))->setChecked(true);
  // Columns 0 and 2 are changed and column 1 is left alone, so the stored 118 shows that an
  // untouched width survives beside the new ones.
  ListView(w)->setColumnWidth(0, 300);
  ListView(w)->setColumnWidth(2, 150);
  // move() places the outer corner of a top-level window while resize() counts without the frame,
  // which is why the size goes through ResizeOuter().
  w.move(70, 80);
  ResizeOuter(w, QSize(700, 420));
  QTRY_COMPARE(Outer(w), QRect(70, 80, 700, 420));
  // Nothing reaches the store before the loop has ended.
  const auto before = home.StoredBytes();

  QTimer::singleShot(0, &w, [&w] { w.close(); });
  QCOMPARE(app.Exec(), 1);
  const auto bytes = home.StoredBytes();
  QVERIFY(bytes.has_value());
  // The record has a fixed size in the store; a field added or padded differently would change it
  // and fail here.
  QCOMPARE(bytes->size(), size_t{108});
  QVERIFY(before != bytes);
  const auto stored = home.StoredRecord();
  QCOMPARE(QRect(stored->windowLeft, stored->windowTop, stored->windowWidth,
                 stored->windowHeight),
           QRect(70, 80, 700, 420));
  QCOMPARE(stored->maximized, uint8_t{0});
  QCOMPARE(stored->processReadOnly, uint8_t{1});
  QCOMPARE(stored->deleteFiles, uint8_t{1});
  QCOMPARE(stored->columnWidths[0], 300);
  QCOMPARE(stored->columnWidths[1], 118);
  QCOMPARE(stored->columnWidths[2], 150);
  QCOMPARE(stored->passes, 3);
  QCOMPARE(stored->reserved24, record.reserved24);
  QCOMPARE(stored->reserved1, record.reserved1);
}

void MainWindowTest::SingleInstanceRuleEndsASecondStart() {
  TempHome home;
  home.Store(FirstStartRecord(Language::kEnglish));  // oneInstance 1
  PosixEnv first_env(home.Options());
  Application first(first_env);
  // `first` lives until the end of the test, so it is still running when the second and the third
  // are started.
  QVERIFY(first.Start());

  const auto stored_before = home.StoredBytes();
  PosixEnv second_env(home.Options());
  Application second(second_env);
  // The same home is what lets the second start find the first. A refused start builds no window
  // and leaves the stored bytes as they were.
  QVERIFY(!second.Start());  // exit code 0
  QVERIFY(second.window() == nullptr);
  QCOMPARE(home.StoredBytes(), stored_before);

  // With the option off, instances run side by side.
  SettingsRecord off = FirstStartRecord(Language::kEnglish);
  // The starting instance goes by the record it reads: the first was started with the option on,
  // yet the third may run beside it. It still notices the other one, as other_instance() shows.
  off.oneInstance = 0;
  home.Store(off);
  PosixEnv third_env(home.Options());
  Application third(third_env);
  QVERIFY(third.Start());
  QVERIFY(third.other_instance());
}

void MainWindowTest::OneInstanceToggleStoresAtOnce() {
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  QAction* action = f.window->MenuAction(kCommandOneInstance);
  QVERIFY(action->isChecked());
  // trigger() does what a click on the menu item does, flipping the mark and running the command.
  // The store is read right after it, with the window still open.
  action->trigger();
  QVERIFY(!action->isChecked());
  QCOMPARE(f.settings.oneInstance, uint8_t{0});
  QCOMPARE(home.StoredRecord()->oneInstance, uint8_t{0});
  action->trigger();
  QVERIFY(action->isChecked());
  QCOMPARE(home.StoredRecord()->oneInstance, uint8_t{1});
}

void MainWindowTest::SwitchLanguageChangesEverythingAtOnce() {
  TempHome home;
  SettingsRecord record = FirstStartRecord(Language::kEnglish);
  // Off is the opposite of the first-start value, so a menu rebuilt with default marks would be
  // caught below.
  record.oneInstance = 0;
  WindowFixture f(home, record);
  MainWindow& w = *f.window;
  // 1234 rows of 1000 bytes give 1 234 files and 1 234 000 bytes, enough digits to show the
  // grouping once and twice.
  for (int i = 0; i < 1234; ++i) {
    f.files.AddFileRow("/x/" + std::to_string(i), 0, 1000, Language::kEnglish);
  }
  f.files.FlushInserted();
  StatusParts(w)->SetPartText(2, QStringLiteral("Done."));

  // The actions are looked up by command for each use below, because the switch shows a new menu
  // and a pointer kept from the old one might no longer be valid.
  w.MenuAction(kCommandRussian)->trigger();
  QCOMPARE(f.settings.language, Language::kRussian);
  QCOMPARE(ButtonText(w, kIdKill), QStringLiteral("УНИЧТОЖИТЬ"));
  QCOMPARE(ButtonText(w, kIdStop), QStringLiteral("СТОП"));
  QCOMPARE(HeaderText(w, 2), QStringLiteral("Состояние"));
  QCOMPARE(StatusParts(w)->PartText(0), QStringLiteral("Файлов: 1 234"));
  QCOMPARE(StatusParts(w)->PartText(1),
           QStringLiteral("Размер, байт: 1 234 000"));
  // Status part 2 and the rows keep the language they were written in.
  QCOMPARE(StatusParts(w)->PartText(2), QStringLiteral("Done."));
  QCOMPARE(ListModel(w)->index(0, 2).data().toString(),
           QStringLiteral("queued"));
  // The new menu, with its marks; the single-instance mark survives.
  QCOMPARE(MenuTitles(w).first(), QStringLiteral("&Опции"));
  QVERIFY(w.MenuAction(kCommandRussian)->isChecked());
  QVERIFY(!w.MenuAction(kCommandEnglish)->isChecked());
  QVERIFY(!w.MenuAction(kCommandOneInstance)->isChecked());
  // Stored at once.
  QCOMPARE(home.StoredRecord()->language, Language::kRussian);

  w.MenuAction(kCommandEnglish)->trigger();
  QCOMPARE(ButtonText(w, kIdKill), QStringLiteral("K I L L"));
  // The digits are grouped in the same way in both languages; only the prefix changes.
  QCOMPARE(StatusParts(w)->PartText(0), QStringLiteral("Files: 1 234"));
  QCOMPARE(home.StoredRecord()->language, Language::kEnglish);
}

void MainWindowTest::SwitchToTheSameLanguageDoesNothing() {
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  // A checkable action flips its own mark when triggered unless an exclusive group holds it, so
  // choosing the current language again could clear the mark. That is why both marks are checked
  // as well as the store.
  f.window->MenuAction(kCommandEnglish)->trigger();
  // The fixture itself stores nothing, so an empty store shows that the command did not save.
  QVERIFY(!home.StoredBytes().has_value());
  // The mark stays on the current language.
  QVERIFY(f.window->MenuAction(kCommandEnglish)->isChecked());
  QVERIFY(!f.window->MenuAction(kCommandRussian)->isChecked());
}

void MainWindowTest::EnterAndEscapePressNoButton() {
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  w.ShowPlaced();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  auto* exit = static_cast<QPushButton*>(w.Control(kIdExit));
  QSignalSpy clicks(exit, &QPushButton::clicked);
  // Focus goes to "Exit" because a key that pressed it would close the window, which the last
  // check would notice even if the click count did not.
  exit->setFocus();
  QTest::keyClick(exit, Qt::Key_Return);
  QTest::keyClick(exit, Qt::Key_Enter);
  QTest::keyClick(&w, Qt::Key_Escape);
  QCOMPARE(clicks.count(), 0);
  QVERIFY(!w.Controller().closed());
}

void MainWindowTest::AboutOpensOnceAndClosesWithTheWindow() {
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  w.ShowPlaced();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QVERIFY(w.About() == nullptr);
  w.MenuAction(kCommandAbout)->trigger();
  // A QPointer turns null when its object is deleted, so the wait at the end proves that the About
  // window is destroyed and not merely hidden.
  QPointer<AboutWindow> about = w.About();
  QVERIFY(about != nullptr);
  QVERIFY(about->isVisible());
  QCOMPARE(about->windowTitle(), QStringLiteral("About"));
  w.MenuAction(kCommandAbout)->trigger();
  QCOMPARE(w.About(), about.data());
  // Counting the children also finds a second window that About() does not report.
  QCOMPARE(w.findChildren<AboutWindow*>().size(), qsizetype{1});
  w.close();
  QTRY_VERIFY(about.isNull());
}

void MainWindowTest::ChangesAreDrawnAtMostOncePerFrame() {
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  w.ShowPlaced();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  w.ShowTotals("files 0", "size");
  QLabel* files_label = nullptr;
  // The status labels have no ids here, so the right one is found by the distinctive text just
  // given to it.
  for (QLabel* label : StatusParts(w)->findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("files 0")) files_label = label;
  }
  QVERIFY(files_label != nullptr);
  // Three frames, 48 ms, let the drawing caused by the text above finish before counting starts.
  QTest::qWait(3 * MainWindow::kFrameMs);
  PaintCounter counter(files_label);

  // A change after every turn of the event loop, as a run of small files
  // gives: the label is drawn once a frame, not once a change.
  QElapsedTimer clock;
  clock.start();
  int changes = 0;
  while (clock.elapsed() < 400) {
    ++changes;
    w.ShowTotals("files " + std::to_string(changes), "size");
    // Each turn gives the window a chance to draw, so without the frame limit the count of paints
    // would follow the count of changes.
    QCoreApplication::processEvents();
  }
  // 400 ms hold 400 / 16 = 25 whole frames; the 2 added cover the partly used frames at either
  // end, giving 27.
  const qint64 frames = clock.elapsed() / MainWindow::kFrameMs + 2;
  // With 27 frames at least 81 changes are needed. On a slower machine, changes and frames would
  // be too close in number for the limit to show, so the test is skipped instead of passing
  // without meaning.
  if (changes < 3 * frames) QSKIP("too few turns of the loop to tell");
  QVERIFY2(counter.paints <= frames,
           qPrintable(QStringLiteral("%1 drawings for %2 changes in %3 frames")
                          .arg(counter.paints)
                          .arg(changes)
                          .arg(frames)));
  // Guards against the opposite failure, where steady changes keep putting the drawing off and
  // nothing is drawn until they stop.
  QVERIFY(counter.paints >= 1);

  // The last change is drawn by the end of its frame, with no further
  // change to bring it.
  const int before = counter.paints;
  // The label holds the new text at once; only its drawing may wait. No change follows, so the
  // paint awaited below has to come from the window's own frame timer.
  w.ShowTotals("files last", "size");
  QCOMPARE(files_label->text(), QStringLiteral("files last"));
  QTRY_VERIFY_WITH_TIMEOUT(counter.paints > before, 1000);
}

}  // namespace quilvarden

// Makes the one QApplication that every test shares and runs the private slots in the order of
// their declaration. The moc include after it is needed because the Q_OBJECT class is defined in a
// .cc file.
QTEST_MAIN(quilvarden::MainWindowTest)
#include "main_window_test.moc"
