// Drops onto the main window: real drop events with raw text/uri-list bytes
// over real files, what the user is told, and removing rows.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTextLayout>
#include <QtTest>
#include <set>

#include "core/texts/string_table.h"
#include "core/window/layout.h"
#include "core/window/row_colours.h"
#include "ui/qt/file_list_model.h"
#include "ui/qt/status_bar.h"
#include "ui/qt/ui_test_support.h"

namespace quilvarden {
namespace {

using testing_ui::BoxAnswerer;
using testing_ui::DropPaths;
using testing_ui::FirstStartRecord;
using testing_ui::ListModel;
using testing_ui::ListView;
using testing_ui::Qs;
using testing_ui::StatusParts;
using testing_ui::TempHome;
using testing_ui::WindowFixture;
using testing_ui::WriteFile;

// A set, because the order in which a folder's files are found is not fixed; tests that care about
// order read the rows directly.
std::set<std::string> ListedPaths(const FileList& files) {
  std::set<std::string> paths;
  for (size_t i = 0; i < files.size(); ++i) paths.insert(files.row(i).path);
  return paths;
}

QString Cell(MainWindow& w, int row, int column) {
  return ListModel(w)->index(row, column).data().toString();
}

// Exposes the delegate's style option for one cell.
// The characters of `text` that `font` (with the fallbacks of the font
// system) draws as no glyph at all, the empty box of a missing character.
QString MissingGlyphs(const QFont& font, const QString& text) {
  QString missing;
  for (const QChar c : text) {
    // Each character gets a layout of its own, so a missing glyph in any run can be put down to
    // that character.
    QTextLayout layout(QString(c), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
      // Glyph index 0 is what fonts reserve for a character they do not have.
      if (run.glyphIndexes().contains(0u)) missing += c;
    }
  }
  return missing;
}

// Makes the protected initStyleOption callable, so a test can read the colours and the elide mode
// of a cell without painting it.
class DelegateProbe : public RowColourDelegate {
 public:
  using RowColourDelegate::RowColourDelegate;
  QStyleOptionViewItem OptionFor(const QModelIndex& index, bool selected) {
    QStyleOptionViewItem option;
    if (selected) option.state |= QStyle::State_Selected;
    initStyleOption(&option, index);
    return option;
  }
};

QColor Qc(const Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

}  // namespace

// Each test has its own temporary home and window. Drops are sent as events and the rows follow
// later from the event loop, so the tests wait with QTRY macros before reading the list; where
// nothing should change there is nothing to wait for, and a short qWait gives a late row or box
// its chance. A BoxAnswerer is set up before the drop, because a message box would otherwise hold
// up the test.
class DropTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test closes its window at its end; the application must not take the last one closing as
  // a request to quit while more tests follow.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void DroppedFilesAndFoldersBecomeRowsWithTheirExactBytes();
  void ADropOverTheListReachesTheWindow();
  void TheSameItemsDroppedAgainAddNothing();
  void ADropReachesTheViewInOrderedInsertions();
  void ItemsLeftOutAreToldInOneMessage_data();
  void ItemsLeftOutAreToldInOneMessage();
  void AFullTableIsToldOnceWithTheTotalsShown();
  void ADragWithoutFilesIsRefused();
  void ReadOnlyAndHiddenRowsShowTheirColours();
  void DeleteKeyRemovesTheSelectedRowAndClearListEmptiesTheList();
  void ControlCharactersInNamesAreDrawn();
  void ALongStatusIsCutAtItsEnd_data();
  void ALongStatusIsCutAtItsEnd();
  void ARemovalLeavesNoRowSelected_data();
  void ARemovalLeavesNoRowSelected();
};

void DropTest::DroppedFilesAndFoldersBecomeRowsWithTheirExactBytes() {
  TempHome home;
  const std::string dir = home.files();
  const std::string plain = dir + "/plain.txt";
  // The byte 0xFF never occurs in UTF-8, so this name cannot go through a QString and come back
  // unchanged.
  const std::string invalid = dir + "/bad\xFFname";
  // The name really contains "%41". It has to survive the URI decoding as these three characters,
  // not turn into "A".
  const std::string spaced = dir + "/with space %41.txt";
  const std::string cyrillic = dir + "/файл";
  ::mkdir((dir + "/sub").c_str(), 0700);
  const std::string inner = dir + "/sub/inner.bin";
  // In a text/uri-list a raw line break would end the entry, so this name also tests the escaping.
  const std::string newline = dir + "/sub/two\nlines";
  WriteFile(plain, "0123456789");
  WriteFile(invalid, "x");
  WriteFile(spaced, "");
  WriteFile(cyrillic, "abc");
  WriteFile(inner, std::string(5000, 'z'));
  WriteFile(newline, "n");

  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  BoxAnswerer boxes;
  QVERIFY(DropPaths(&w, {plain, invalid, spaced, cyrillic, dir + "/sub"}));
  // Four files dropped directly and two found in the folder.
  QTRY_COMPARE(ListModel(w)->rowCount(), 6);

  // Dropped files in drop order, then the folder's files.
  QCOMPARE(f.files.row(0).path, plain);
  QCOMPARE(f.files.row(1).path, invalid);
  QCOMPARE(f.files.row(2).path, spaced);
  QCOMPARE(f.files.row(3).path, cyrillic);
  QCOMPARE(ListedPaths(f.files),
           std::set<std::string>(
               {plain, invalid, spaced, cyrillic, inner, newline}));
  // The invalid byte shows visibly; what is stored keeps it.
  QVERIFY(Cell(w, 1, 0).contains(QChar(0xFFFD)));
  QVERIFY(Cell(w, 1, 0).endsWith(QStringLiteral("name")));
  QCOMPARE(Cell(w, 3, 0), QString::fromStdString(cyrillic));
  QCOMPARE(Cell(w, 0, 1), QStringLiteral("10"));
  QCOMPARE(Cell(w, 2, 1), QStringLiteral("0"));
  QCOMPARE(Cell(w, 0, 2), QStringLiteral("queued"));
  // The folder's two files take rows 4 and 5 in either order, so the row is looked up. Below, 9 -
  // inner_row gives the other one: 9 - 4 = 5 and 9 - 5 = 4.
  const int inner_row = f.files.row(4).path == inner ? 4 : 5;
  QCOMPARE(Cell(w, inner_row, 1), QStringLiteral("5 000"));
  // A newline shows as its visible symbol, so the whole name stays on one
  // line; the stored path keeps the real newline.
  QCOMPARE(Cell(w, 9 - inner_row, 0), QString::fromStdString(dir + "/sub/two") +
                                          QChar(kNewlineSymbol) +
                                          QStringLiteral("lines"));
  QCOMPARE(StatusParts(w)->PartText(0), QStringLiteral("Files: 6"));
  // 10 + 1 + 0 + 3 + 5000 + 1 = 5015 bytes.
  QCOMPARE(StatusParts(w)->PartText(1), QStringLiteral("Size, bytes: 5 015"));
  // The columns' alignments.
  QCOMPARE(ListModel(w)->index(0, 1).data(Qt::TextAlignmentRole).toInt(),
           int(Qt::AlignRight | Qt::AlignVCenter));
  QCOMPARE(ListModel(w)->index(0, 2).data(Qt::TextAlignmentRole).toInt(),
           int(Qt::AlignHCenter | Qt::AlignVCenter));
  // Nothing was left out, so nothing was said.
  QTest::qWait(20);
  QVERIFY(boxes.seen().empty());
}

void DropTest::ADropOverTheListReachesTheWindow() {
  TempHome home;
  const std::string file = home.files() + "/a";
  WriteFile(file, "abc");
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  f.window->ShowPlaced();
  QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
  // Sent to the list's viewport, the widget under the mouse in a real drop, so the list must not
  // keep the event from the window.
  QVERIFY(DropPaths(ListView(*f.window)->viewport(), {file}));
  QTRY_COMPARE(f.files.size(), size_t{1});
  QCOMPARE(f.files.row(0).path, file);
}

void DropTest::TheSameItemsDroppedAgainAddNothing() {
  TempHome home;
  const std::string dir = home.files();
  WriteFile(dir + "/one", "1");
  WriteFile(dir + "/two", "22");
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  BoxAnswerer boxes;
  // A file and the folder that holds it: the file is listed once.
  QVERIFY(DropPaths(f.window.get(), {dir + "/one", dir}));
  QTRY_COMPARE(f.files.size(), size_t{2});
  QVERIFY(DropPaths(f.window.get(), {dir}));
  // The row count should not change, so no condition can be waited for.
  QTest::qWait(20);
  QCOMPARE(f.files.size(), size_t{2});
  // Files of 1 and 2 bytes; a file counted twice would raise the sum above 3.
  QCOMPARE(StatusParts(*f.window)->PartText(1),
           QStringLiteral("Size, bytes: 3"));
  QVERIFY(boxes.seen().empty());
}

void DropTest::ADropReachesTheViewInOrderedInsertions() {
  TempHome home;
  const std::string dir = home.files();
  for (int folder = 0; folder < 5; ++folder) {
    // Five folders of 200 empty files make the 1000 rows awaited below.
    const std::string sub = dir + "/d" + std::to_string(folder);
    ::mkdir(sub.c_str(), 0700);
    for (int i = 0; i < 200; ++i) WriteFile(sub + "/f" + std::to_string(i), "");
  }
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  // Both spies are connected before the drop, so that they miss no signal.
  QSignalSpy inserted(ListModel(*f.window), &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(ListModel(*f.window), &QAbstractItemModel::modelReset);
  QVERIFY(DropPaths(f.window.get(), {dir}));
  QTRY_COMPARE(ListModel(*f.window)->rowCount(), 1000);
  // The rows come in batches as the walk finds them, each batch one insertion
  // after the one before: at most one per folder listed.
  QVERIFY(inserted.count() >= 1 && inserted.count() <= 5);
  int next = 0;
  for (const QList<QVariant>& insertion : inserted) {
    // The signal's arguments are parent, first row and last row. Each insertion must start right
    // after the previous one: if one ends at row 199, the next starts at 200.
    QCOMPARE(insertion[1].toInt(), next);
    next = insertion[2].toInt() + 1;
  }
  QCOMPARE(next, 1000);
  // A reset would make the view lose its selection, so the rows may arrive by insertion only.
  QCOMPARE(reset.count(), 0);
}

void DropTest::ItemsLeftOutAreToldInOneMessage_data() {
  QTest::addColumn<Language>("language");
  QTest::newRow("English") << Language::kEnglish;
  QTest::newRow("Russian") << Language::kRussian;
}

void DropTest::ItemsLeftOutAreToldInOneMessage() {
  QFETCH(Language, language);
  TempHome home;
  const std::string dir = home.files();
  const std::string outside = home.root() + "/outside";
  WriteFile(outside, "secret");
  WriteFile(dir + "/kept", "k");
  // One item for each reason to leave something out: a symbolic link, a fifo, a path that does not
  // exist and, where possible, a mount point. Only "kept" is a regular file to be listed.
  QCOMPARE(::symlink(outside.c_str(), (dir + "/link").c_str()), 0);
  QCOMPARE(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
  // A folder with another mount inside it, where this process may mount.
  const std::string tree = dir + "/tree";
  const std::string source = home.root() + "/source";
  QCOMPARE(::mkdir(tree.c_str(), 0755), 0);
  QCOMPARE(::mkdir((tree + "/mnt").c_str(), 0755), 0);
  QCOMPARE(::mkdir(source.c_str(), 0755), 0);
  WriteFile(source + "/on the mount", "m");
  // A bind mount needs privileges that a test run often lacks. Failure is not an error here:
  // `mounted` records it and decides what the message must contain.
  const bool mounted = ::mount(source.c_str(), (tree + "/mnt").c_str(), nullptr,
                               MS_BIND, nullptr) == 0;
  if (!mounted) {
    qInfo(
        "this process may not mount (no CAP_SYS_ADMIN): the mount-point "
        "line is not checked here");
  }

  WindowFixture f(home, FirstStartRecord(language));
  BoxAnswerer boxes({QMessageBox::Ok});
  QString totals_while_open;
  // Runs while the box is open, so it catches the status bar as the user sees it behind the
  // message.
  boxes.SetOnBox(
      [&] { totals_while_open = StatusParts(*f.window)->PartText(0); });
  QVERIFY(DropPaths(f.window.get(), {dir + "/kept", dir + "/link",
                                     dir + "/fifo", dir + "/missing", tree}));
  QTRY_COMPARE(boxes.seen().size(), size_t{1});
  // Unmounted before the message is checked, because a failing check leaves the function at once
  // and would leave the mount in place. MNT_DETACH works even while the mount is in use.
  if (mounted) ::umount2((tree + "/mnt").c_str(), MNT_DETACH);
  const testing_ui::SeenBox& box = boxes.seen()[0];
  QCOMPARE(box.caption, Qs(TextOf(language, OwnText::kNotListedCaption)));
  QCOMPARE(box.icon, QMessageBox::Warning);
  QVERIFY(box.owned);
  QVERIFY(box.text.startsWith(Qs(TextOf(language, OwnText::kNotListedIntro))));
  QVERIFY(
      box.text.contains(Qs(TextOf(language, OwnText::kNotListedLinks)) + "1"));
  QVERIFY(box.text.contains(Qs(TextOf(language, OwnText::kNotListedSpecial)) +
                            "1"));
  QVERIFY(box.text.contains(Qs(TextOf(language, OwnText::kNotListedMissing)) +
                            "1"));
  // No item was unreadable, and a reason without items must not be mentioned.
  QVERIFY(
      !box.text.contains(Qs(TextOf(language, OwnText::kNotListedUnreadable))));
  // The line about mounts must be there exactly when the mount succeeded.
  QCOMPARE(
      box.text.contains(Qs(TextOf(language, OwnText::kNotListedMounts)) + "1"),
      mounted);
  // The regular file is listed, and the totals show it while the message
  // is read.
  QCOMPARE(f.files.size(), size_t{1});
  QCOMPARE(totals_while_open, Qs(SlotText(language, kSlotFilesPrefix)) + "1");
  QTest::qWait(20);
  QCOMPARE(boxes.seen().size(), size_t{1});
}

void DropTest::AFullTableIsToldOnceWithTheTotalsShown() {
  TempHome home;
  const std::string dir = home.files();
  for (const char* name : {"/a", "/b", "/c", "/d"}) WriteFile(dir + name, "12");
  // With room for two rows, two of the four files do not fit, yet the user must be told once, not
  // once per file.
  WindowFixture f(home, FirstStartRecord(Language::kEnglish), /*capacity=*/2);
  BoxAnswerer boxes({QMessageBox::Ok});
  QVERIFY(DropPaths(f.window.get(),
                    {dir + "/a", dir + "/b", dir + "/c", dir + "/d"}));
  QTRY_COMPARE(boxes.seen().size(), size_t{1});
  const testing_ui::SeenBox& box = boxes.seen()[0];
  QCOMPARE(box.caption, QStringLiteral("Error"));
  QCOMPARE(box.text, QStringLiteral("Not enough virtual memory is available."));
  QCOMPARE(box.icon, QMessageBox::Critical);
  QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QVERIFY(box.owned);
  QTRY_COMPARE(StatusParts(*f.window)->PartText(0), QStringLiteral("Files: 2"));
  QCOMPARE(ListModel(*f.window)->rowCount(), 2);
  // Time for a second box to appear, should the other file that did not fit raise one.
  QTest::qWait(20);
  QCOMPARE(boxes.seen().size(), size_t{1});
}

void DropTest::ADragWithoutFilesIsRefused() {
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  QMimeData mime;
  // The text looks like a path but the data holds no URLs, and plain text must not be taken for
  // files.
  mime.setText(QStringLiteral("/etc/passwd"));
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
  // Cleared first, so that only the window could have accepted the event.
  enter.setAccepted(false);
  QApplication::sendEvent(f.window.get(), &enter);
  QVERIFY(!enter.isAccepted());
}

void DropTest::ReadOnlyAndHiddenRowsShowTheirColours() {
  TempHome home;
  const std::string dir = home.files();
  struct Case {
    const char* name;
    mode_t mode;
    std::optional<QColor> text;
    std::optional<QColor> background;
  };
  // Read-only comes from the missing write permission, hidden from the leading dot. With both, the
  // row takes the read-only background and a text colour of its own; nullopt means that the model
  // gives no colour and the view's default applies.
  const Case cases[] = {
      {"plain", 0600, std::nullopt, std::nullopt},
      {"readonly", 0400, Qc(kBlack), Qc(kReadOnlyColour)},
      {".hidden", 0600, Qc(kBlack), Qc(kHiddenColour)},
      {".both", 0400, Qc(kReadOnlyHiddenText), Qc(kReadOnlyColour)},
  };
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    paths.push_back(dir + "/" + c.name);
    WriteFile(paths.back(), "x");
    // chmod sets the mode exactly, whatever the umask was when the file was created.
    QCOMPARE(::chmod(paths.back().c_str(), c.mode), 0);
  }
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  QVERIFY(DropPaths(&w, paths));
  QTRY_COMPARE(ListModel(w)->rowCount(), 4);
  DelegateProbe probe;
  for (int row = 0; row < 4; ++row) {
    // Files dropped directly keep their drop order, so a row number is also an index into `cases`.
    const Case& c = cases[row];
    for (int column = 0; column < 3; ++column) {
      const QModelIndex index = ListModel(w)->index(row, column);
      const QVariant text = index.data(Qt::ForegroundRole);
      const QVariant background = index.data(Qt::BackgroundRole);
      QCOMPARE(text.isValid(), c.text.has_value());
      QCOMPARE(background.isValid(), c.background.has_value());
      if (c.text) QCOMPARE(text.value<QBrush>().color(), *c.text);
      if (c.background) {
        QCOMPARE(background.value<QBrush>().color(), *c.background);
        // Selected, the row keeps a shade of its own colour.
        const QStyleOptionViewItem option = probe.OptionFor(index, true);
        const QColor highlight = option.palette.color(QPalette::Highlight);
        // darker(135) divides the brightness by 1.35, so a selected read-only row can still be
        // told from a selected hidden one.
        QCOMPARE(highlight, c.background->darker(135));
        QCOMPARE(option.palette.color(QPalette::HighlightedText), *c.text);
      }
    }
  }
  // The swatches show the two background colours.
  QCOMPARE(w.Control(kIdReadOnlySwatch)->palette().color(QPalette::Window),
           Qc(kReadOnlyColour));
  QCOMPARE(w.Control(kIdHiddenSwatch)->palette().color(QPalette::Window),
           Qc(kHiddenColour));
  // The swatch of rows whose old content may remain shows their two text
  // colours side by side, inside its box.
  const QImage face = w.Control(kIdMayRemainSwatch)->grab().toImage();
  // The points are sampled at half height, y = 7 of 15. Of the 18 columns, x = 4 lies in the left
  // half and x = 13 in the right, while 0 and 17 are the two edges, which must match each other
  // and show the box, not the colours.
  QCOMPARE(face.size(), QSize(18, 15));
  QCOMPARE(face.pixelColor(4, 7), Qc(kMayRemainText));
  QCOMPARE(face.pixelColor(13, 7), Qc(kPlacementUnknownText));
  QCOMPARE(face.pixelColor(0, 7), face.pixelColor(17, 7));
  QVERIFY(face.pixelColor(0, 7) != Qc(kMayRemainText));
}

void DropTest::DeleteKeyRemovesTheSelectedRowAndClearListEmptiesTheList() {
  TempHome home;
  const std::string dir = home.files();
  WriteFile(dir + "/a", "1");
  WriteFile(dir + "/b", "22");
  // Much larger than the other two, so the total shows whether its size was taken off again: 1 + 2
  // = 3 bytes remain.
  WriteFile(dir + "/c", std::string(1234567, 'c'));
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  w.ShowPlaced();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QVERIFY(DropPaths(&w, {dir + "/a", dir + "/b", dir + "/c"}));
  QTRY_COMPARE(ListModel(w)->rowCount(), 3);

  // No row selected: the key does nothing.
  ListView(w)->setFocus();
  QTest::keyClick(ListView(w), Qt::Key_Delete);
  QCOMPARE(f.files.size(), size_t{3});

  ListView(w)->selectRow(2);
  QTest::keyClick(ListView(w), Qt::Key_Delete);
  // The key press removes the row at once, so the list, the model and the totals are read without
  // waiting.
  QCOMPARE(f.files.size(), size_t{2});
  QCOMPARE(ListModel(w)->rowCount(), 2);
  QCOMPARE(StatusParts(w)->PartText(0), QStringLiteral("Files: 2"));
  QCOMPARE(StatusParts(w)->PartText(1), QStringLiteral("Size, bytes: 3"));
  // A removed path can be listed again.
  QVERIFY(DropPaths(&w, {dir + "/c"}));
  QTRY_COMPARE(ListModel(w)->rowCount(), 3);

  QTest::mouseClick(static_cast<QPushButton*>(w.Control(kIdClearList)),
                    Qt::LeftButton);
  QCOMPARE(f.files.size(), size_t{0});
  QCOMPARE(ListModel(w)->rowCount(), 0);
  QCOMPARE(StatusParts(w)->PartText(0), QStringLiteral("Files: 0"));
  QCOMPARE(StatusParts(w)->PartText(1), QStringLiteral("Size, bytes: 0"));
  QCOMPARE(static_cast<QProgressBar*>(w.Control(kIdTotalProgress))->value(), 0);
}

void DropTest::ControlCharactersInNamesAreDrawn() {
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  // DisplayPath works on the text alone; no such file needs to exist.
  const QString shown = DisplayPath("/x/two\nlines");
  QCOMPARE(shown, QStringLiteral("/x/two") + QChar(kNewlineSymbol) +
                      QStringLiteral("lines"));
  // An empty result means that the list's font, with its fallbacks, has a glyph for every
  // character shown, the newline symbol included.
  QCOMPARE(MissingGlyphs(ListView(w)->font(), shown), QString());
}

void DropTest::ALongStatusIsCutAtItsEnd_data() {
  QTest::addColumn<Language>("language");
  QTest::newRow("English") << Language::kEnglish;
  QTest::newRow("Russian") << Language::kRussian;
}

void DropTest::ALongStatusIsCutAtItsEnd() {
  QFETCH(Language, language);
  TempHome home;
  WindowFixture f(home, FirstStartRecord(language));
  MainWindow& w = *f.window;
  w.ShowPlaced();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  // The row goes straight into the list, without a drop or a real file. FlushInserted then passes
  // it on, so that the model index taken below is valid.
  f.files.AddFileRow("/x/" + std::string(300, 'n'), 0, 10, language);
  f.files.FlushInserted();
  f.files.SetStatus(0, RowStatus::kBusy, language);
  // The record's default widths stay; the busy text does not fit its column.
  QCOMPARE(ListView(w)->columnWidth(2), 103);
  const QModelIndex status = ListModel(w)->index(0, 2);
  const QString text = Qs(SlotText(language, StatusSlot(RowStatus::kBusy)));
  QCOMPARE(status.data().toString(), text);
  // Checks the premise: if the text fitted its column, the elide mode would make no visible
  // difference.
  QVERIFY(QFontMetrics(ListView(w)->font()).horizontalAdvance(text) > 103);
  DelegateProbe probe;
  // The status keeps its beginning, the path its both ends; the tooltip
  // holds the whole status.
  QCOMPARE(probe.OptionFor(status, false).textElideMode, Qt::ElideRight);
  QCOMPARE(probe.OptionFor(ListModel(w)->index(0, 0), false).textElideMode,
           Qt::ElideMiddle);
  QCOMPARE(status.data(Qt::ToolTipRole).toString(), text);
}

void DropTest::ARemovalLeavesNoRowSelected_data() {
  QTest::addColumn<int>("selected");
  QTest::addColumn<bool>("by_key");  // else removed by the list, as a run does
  QTest::addColumn<int>("removed");  // the row the list removes
  // Expected afterwards: the path still selected, or "" for none.
  QTest::addColumn<QString>("still_selected");
  // The `removed` column counts only when the list removes the row; with the key, the selected row
  // is the one that goes.
  QTest::newRow("Delete on the first row") << 0 << true << 0 << "";
  QTest::newRow("Delete on a middle row") << 2 << true << 2 << "";
  QTest::newRow("Delete on the last row") << 4 << true << 4 << "";
  QTest::newRow("the selected row removed by a run") << 2 << false << 2 << "";
  // Row 3 is selected and row 0 goes, so the selection moves up to row 2 but must stay on the same
  // path.
  QTest::newRow("another row removed by a run") << 3 << false << 0 << "/x/3";
}

void DropTest::ARemovalLeavesNoRowSelected() {
  QFETCH(int, selected);
  QFETCH(bool, by_key);
  QFETCH(int, removed);
  QFETCH(QString, still_selected);
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  w.ShowPlaced();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  for (int i = 0; i < 5; ++i) {
    // The name equals the starting row number, so a path tells which row it was before the
    // removal.
    f.files.AddFileRow("/x/" + std::to_string(i), 0, 10, Language::kEnglish);
  }
  f.files.FlushInserted();
  QCOMPARE(ListModel(w)->rowCount(), 5);
  ListView(w)->setFocus();
  ListView(w)->selectRow(selected);
  if (by_key) {
    QTest::keyClick(ListView(w), Qt::Key_Delete);
  } else {
    f.files.RemoveRow(static_cast<size_t>(removed));
  }
  // A run's removals reach the view in a batch, soon after.
  QTRY_COMPARE(ListModel(w)->rowCount(), 4);
  const QModelIndexList rows = ListView(w)->selectionModel()->selectedRows();
  if (still_selected.isEmpty()) {
    QVERIFY(rows.isEmpty());
    // So a second Delete removes nothing.
    QTest::keyClick(ListView(w), Qt::Key_Delete);
    QCOMPARE(f.files.size(), size_t{4});
  } else {
    QCOMPARE(rows.size(), qsizetype{1});
    // Compared by path, since the row number has changed with the removal.
    QCOMPARE(rows.first().data().toString(), still_selected);
  }
}

}  // namespace quilvarden

// Supplies main() with a QApplication; the moc output is included below because DropTest is
// declared in this source file.
QTEST_MAIN(quilvarden::DropTest)
#include "drop_test.moc"
