// The list model under a shown table view: removals gathered into batches,
// and every other row, change and append still shown at its own place.

#include "ui/qt/file_list_model.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <string>
#include <vector>

#include "core/filelist/file_list.h"
#include "core/texts/string_table.h"
#include "ui/qt/ui_test_support.h"

namespace quilvarden {
namespace {

using testing_ui::BoxAnswerer;
using testing_ui::DropPaths;
using testing_ui::FirstStartRecord;
using testing_ui::ListModel;
using testing_ui::ListView;
using testing_ui::TempHome;
using testing_ui::WindowFixture;
using testing_ui::WriteFile;

std::string PathOf(int i) { return "/t/file-" + std::to_string(i); }

// A list of `rows` rows under a model checked by Qt's model tester and a
// shown view, as the window holds them.
struct ModelFixture {
  explicit ModelFixture(int rows)
      : texts(Language::kEnglish), model(files, texts) {
    for (int i = 0; i < rows; ++i) {
      files.AddFileRow(PathOf(i), 0, static_cast<uint64_t>(i),
                       Language::kEnglish);
    }
    files.FlushInserted();
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.resize(400, 300);
    view.show();
  }

  // The path each view row shows, "" for a row that shows nothing.
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (int r = 0; r < model.rowCount(); ++r) {
      shown.push_back(model.index(r, 0).data().toString().toStdString());
    }
    return shown;
  }

  FileList files;
  Texts texts;
  FileListModel model;
  QAbstractItemModelTester tester{
      &model, QAbstractItemModelTester::FailureReportingMode::QtTest};
  QTableView view;
};

// "first-last" of each rowsRemoved signal.
QStringList Ranges(const QSignalSpy& spy) {
  QStringList ranges;
  for (const QList<QVariant>& args : spy) {
    ranges << QStringLiteral("%1-%2")
                  .arg(args.at(1).toInt())
                  .arg(args.at(2).toInt());
  }
  return ranges;
}

}  // namespace

class FileListModelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void RemovalsNextToOneAnotherReachTheViewAsOneRange_data();
  void RemovalsNextToOneAnotherReachTheViewAsOneRange();
  void ChangesAndAppendsWhileRemovalsWaitLandOnTheirOwnRows();
  void ChangedRowsReachTheViewAsOneSpan_data();
  void ChangedRowsReachTheViewAsOneSpan();
  void WaitingRemovalsReachTheViewWithinTheBatchTime();
  void ClearingDropsTheWaitingRemovals();
  void DeleteKeyRemovesTheSelectedFileWhileRunRemovalsWait();
};

void FileListModelTest::RemovalsNextToOneAnotherReachTheViewAsOneRange_data() {
  QTest::addColumn<std::vector<int>>("removals");  // list indices, in order
  QTest::addColumn<QStringList>("announced");      // view ranges

  QTest::newRow("a run deleting from the first row")
      << std::vector<int>{0, 0, 0, 0} << QStringList{"0-3"};
  QTest::newRow("a run deleting behind kept rows")
      << std::vector<int>{2, 2, 2} << QStringList{"2-4"};
  QTest::newRow("growing upwards")
      << std::vector<int>{5, 4, 3} << QStringList{"3-5"};
  QTest::newRow("both ways") << std::vector<int>{4, 4, 3} << QStringList{"3-5"};
  QTest::newRow("a removal elsewhere announces the waiting range first")
      << std::vector<int>{0, 0, 4} << QStringList{"0-1", "4-4"};
  QTest::newRow("a removal before the range, not next to it")
      << std::vector<int>{5, 5, 1} << QStringList{"5-6", "1-1"};
}

void FileListModelTest::RemovalsNextToOneAnotherReachTheViewAsOneRange() {
  QFETCH(std::vector<int>, removals);
  QFETCH(QStringList, announced);
  ModelFixture f(10);
  QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);

  std::vector<std::string> want;
  for (int i = 0; i < 10; ++i) want.push_back(PathOf(i));
  for (int index : removals) {
    f.files.RemoveRow(static_cast<size_t>(index));
    want.erase(want.begin() + index);
  }
  f.model.FlushRemoved();
  QCOMPARE(Ranges(removed), announced);
  QCOMPARE(f.Shown(), want);
  f.model.FlushRemoved();  // nothing waits: nothing more is announced
  QCOMPARE(removed.count(), announced.size());
}

void FileListModelTest::ChangesAndAppendsWhileRemovalsWaitLandOnTheirOwnRows() {
  ModelFixture f(6);
  QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
  QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);
  // The run: rows 1 and 2 deleted, row 3 (now list row 1) being written.
  f.files.RemoveRow(1);
  f.files.RemoveRow(1);
  f.files.SetStatus(1, RowStatus::kProcessing, Language::kEnglish);
  f.files.AddFileRow(PathOf(6), 0, 6, Language::kEnglish);
  f.files.FlushInserted();

  QCOMPARE(removed.count(), 0);
  QCOMPARE(f.model.rowCount(), 7);
  QCOMPARE(f.Shown(),
           (std::vector<std::string>{PathOf(0), "", "", PathOf(3), PathOf(4),
                                     PathOf(5), PathOf(6)}));
  QCOMPARE(changed.count(), 0);  // announced with the removals
  QCOMPARE(f.model.index(3, 2).data().toString(),
           QStringLiteral("Processing..."));
  size_t list_row = 99;
  QVERIFY(!f.model.ListRow(2, &list_row));
  QVERIFY(f.model.ListRow(3, &list_row));
  QCOMPARE(list_row, size_t{1});

  f.model.FlushRemoved();
  QCOMPARE(changed.count(), 1);
  QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 3);
  QCOMPARE(Ranges(removed), QStringList{"1-2"});
  QCOMPARE(f.Shown(), (std::vector<std::string>{PathOf(0), PathOf(3), PathOf(4),
                                                PathOf(5), PathOf(6)}));
  QCOMPARE(f.model.index(1, 2).data().toString(),
           QStringLiteral("Processing..."));
}

void FileListModelTest::ChangedRowsReachTheViewAsOneSpan_data() {
  // Steps on list rows: "s3" sets row 3's status, "r3" removes row 3.
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QString>("span");          // view rows of the one change
  QTest::addColumn<QStringList>("removals");  // view ranges announced after
  QTest::newRow("a run keeping its files")
      << QStringList{"s0", "s0", "s1", "s1", "s2"} << "0-2" << QStringList{};
  QTest::newRow("a run deleting its files")
      << QStringList{"s0", "r0", "s0", "r0", "s0"} << "0-2"
      << QStringList{"0-1"};
  QTest::newRow("a run behind kept rows, one row far down")
      << QStringList{"s2", "r2", "s2", "s8"} << "2-9" << QStringList{"2-2"};
}

void FileListModelTest::ChangedRowsReachTheViewAsOneSpan() {
  QFETCH(QStringList, steps);
  QFETCH(QString, span);
  QFETCH(QStringList, removals);
  ModelFixture f(10);
  QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
  QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);
  // Each change is announced before any removal, while the view's rows
  // are still where the span says.
  QStringList order;
  connect(&f.model, &QAbstractItemModel::dataChanged, this,
          [&order] { order << QStringLiteral("changed"); });
  connect(&f.model, &QAbstractItemModel::rowsRemoved, this,
          [&order] { order << QStringLiteral("removed"); });
  std::vector<std::string> want;
  for (int i = 0; i < 10; ++i) want.push_back(PathOf(i));
  for (const QString& step : steps) {
    const size_t row = step.mid(1).toUInt();
    if (step.startsWith('s')) {
      f.files.SetStatus(row, RowStatus::kFilled, Language::kEnglish);
    } else {
      f.files.RemoveRow(row);
      want.erase(want.begin() + static_cast<long>(row));
    }
  }
  QCOMPARE(changed.count(), 0);
  // Within the batch time, with no flush asked for.
  QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1,
                            10 * FileListModel::kRemovalBatchMs);
  const QModelIndex top = changed.at(0).at(0).toModelIndex();
  const QModelIndex bottom = changed.at(0).at(1).toModelIndex();
  QCOMPARE(QStringLiteral("%1-%2").arg(top.row()).arg(bottom.row()), span);
  QCOMPARE(top.column(), 0);
  QCOMPARE(bottom.column(), 2);
  QCOMPARE(Ranges(removed), removals);
  if (!removals.isEmpty()) {
    QCOMPARE(order, (QStringList{"changed", "removed"}));
  }
  QCOMPARE(f.Shown(), want);
  f.model.FlushRemoved();  // nothing waits: nothing more is announced
  QCOMPARE(changed.count(), 1);
}

void FileListModelTest::WaitingRemovalsReachTheViewWithinTheBatchTime() {
  ModelFixture f(3);
  f.files.RemoveRow(0);
  QCOMPARE(f.model.rowCount(), 3);
  QTRY_COMPARE_WITH_TIMEOUT(f.model.rowCount(), 2,
                            10 * FileListModel::kRemovalBatchMs);
  QCOMPARE(f.Shown(), (std::vector<std::string>{PathOf(1), PathOf(2)}));
}

void FileListModelTest::ClearingDropsTheWaitingRemovals() {
  ModelFixture f(4);
  QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);
  f.files.RemoveRow(0);
  f.files.Clear();
  QCOMPARE(f.model.rowCount(), 0);
  f.files.AddFileRow(PathOf(9), 0, 9, Language::kEnglish);
  f.files.FlushInserted();
  QTest::qWait(3 * FileListModel::kRemovalBatchMs);
  QCOMPARE(removed.count(), 0);
  QCOMPARE(f.Shown(), std::vector<std::string>{PathOf(9)});
}

void FileListModelTest::DeleteKeyRemovesTheSelectedFileWhileRunRemovalsWait() {
  TempHome home;
  const std::string dir = home.files();
  std::vector<std::string> paths;
  for (const char* name : {"/a", "/b", "/c", "/d"}) {
    paths.push_back(dir + name);
    WriteFile(paths.back(), name);
  }
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  BoxAnswerer boxes;
  w.ShowPlaced();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QVERIFY(DropPaths(&w, paths));
  QTRY_COMPARE(ListModel(w)->rowCount(), 4);
  ListView(w)->setFocus();

  // Rows 0 and 1 removed as the run removes deleted files; the view has not
  // heard of it yet.
  f.files.RemoveRow(0);
  f.files.RemoveRow(0);
  QCOMPARE(ListModel(w)->rowCount(), 4);

  // The user picks the row showing "c" (view row 2): that file's row goes.
  ListView(w)->selectRow(2);
  QTest::keyClick(ListView(w), Qt::Key_Delete);
  QCOMPARE(f.files.size(), size_t{1});
  QCOMPARE(f.files.row(0).path, paths[3]);
  QCOMPARE(ListModel(w)->rowCount(), 1);

  // A selected row whose file is already gone removes nothing.
  f.files.RemoveRow(0);
  f.files.AddFileRow(dir + "/e", 0, 1, Language::kEnglish);
  f.files.FlushInserted();
  ListView(w)->selectRow(0);
  QTest::keyClick(ListView(w), Qt::Key_Delete);
  QCOMPARE(f.files.size(), size_t{1});
  QCOMPARE(f.files.row(0).path, dir + "/e");
}

}  // namespace quilvarden

QTEST_MAIN(quilvarden::FileListModelTest)
#include "file_list_model_test.moc"
