// The main window's layout: every control at its place for the reference
// client size, following any other size without drift, the status bar's
// parts and the smallest window allowed.

#include "core/window/layout.h"

#include <QtTest>
#include <map>

#include "ui/qt/status_bar.h"
#include "ui/qt/ui_test_support.h"

namespace quilvarden {
namespace {

using testing_ui::FirstStartRecord;
using testing_ui::StatusParts;
using testing_ui::TempHome;
using testing_ui::WindowFixture;

// The outer rectangle of a top-level window.
QRect Outer(const QWidget& w) { return w.frameGeometry(); }

// Resizes a top-level window to an outer size of `size`.
void ResizeOuter(QWidget& w, QSize size) {
  const QSize frame = w.frameGeometry().size() - w.geometry().size();
  w.resize(size - frame);
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void ControlsSitAtTheTemplatePlaces();
  void LayoutFollowsTheClientSizeWithoutAccumulating();
  void WindowCannotBeMadeSmallerThanTheMinimum();
  void StatusBarPartsEndAtTheirEdges();
};

void LayoutTest::ControlsSitAtTheTemplatePlaces() {
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  const int status_height = w.Layout().Get(kIdStatusBar).height;
  QVERIFY(status_height >= StatusParts(w)->fontMetrics().height());
  const struct {
    int id;
    QRect rect;
  } expected[] = {
      {kIdExit, {401, 267, 75, 23}},
      {kIdStop, {564, 262, 75, 33}},
      {kIdClearList, {155, 267, 105, 23}},
      {kIdKill, {278, 262, 105, 33}},
      {kIdProcessReadOnly, {12, 182, 300, 20}},
      {kIdReadOnlyLabel, {473, 202, 90, 13}},
      {kIdHiddenLabel, {600, 202, 90, 13}},
      {kIdDeleteFiles, {12, 202, 300, 20}},
      {kIdFileList, {7, 7, 647, 175}},
      {kIdFileProgress, {7, 224, 647, 15}},
      {kIdTotalProgress, {7, 243, 647, 15}},
      {kIdReadOnlySwatch, {450, 201, 18, 15}},
      {kIdHiddenSwatch, {577, 201, 18, 15}},
      {kIdMayRemainLabel, {473, 184, 188, 13}},
      {kIdMayRemainSwatch, {450, 183, 18, 15}},
      {kIdStatusBar, {0, 322 - status_height, 662, status_height}},
  };
  for (const auto& e : expected) {
    const LayoutRecord& r = w.Layout().Get(e.id);
    QCOMPARE(QRect(r.x, r.y, r.width, r.height), e.rect);
  }
  // At the reference size every control is at its recorded place, except
  // that the three middle buttons are grouped around the middle by the
  // layout rule: "K I L L" at 662 / 2 - 52, "Clear list" 126 pixels left of
  // it, "Exit" 125 pixels right of it.
  w.ApplyLayout(662, 322);
  for (const auto& e : expected) {
    QRect rect = e.rect;
    if (e.id == kIdKill) rect.moveLeft(279);
    if (e.id == kIdClearList) rect.moveLeft(279 - 126);
    if (e.id == kIdExit) rect.moveLeft(279 + 125);
    QCOMPARE(w.Control(e.id)->geometry(), rect);
  }
}

void LayoutTest::LayoutFollowsTheClientSizeWithoutAccumulating() {
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  std::map<int, QRect> reference;
  w.ApplyLayout(662, 322);
  for (int id = kFirstControlId; id <= kLastControlId; ++id) {
    if (w.Control(id)) reference[id] = w.Control(id)->geometry();
  }

  w.ApplyLayout(900, 500);  // dw 238, dh 178
  QCOMPARE(w.Control(kIdFileList)->geometry(), QRect(7, 7, 885, 353));
  QCOMPARE(w.Control(kIdKill)->pos(), QPoint(900 / 2 - 52, 262 + 178));
  QCOMPARE(w.Control(kIdClearList)->pos(), QPoint(398 - 126, 267 + 178));
  QCOMPARE(w.Control(kIdExit)->pos(), QPoint(398 + 125, 267 + 178));
  QCOMPARE(w.Control(kIdHiddenSwatch)->pos(), QPoint(900 - 85, 201 + 178));
  QCOMPARE(w.Control(kIdMayRemainSwatch)->pos(), QPoint(900 - 212, 183 + 178));
  QCOMPARE(w.Control(kIdMayRemainLabel)->pos(), QPoint(473 + 238, 184 + 178));
  QCOMPARE(w.Control(kIdStop)->pos(), QPoint(564 + 238, 262 + 178));
  QCOMPARE(w.Control(kIdStatusBar)->width(), 900);
  QCOMPARE(w.Control(kIdStatusBar)->geometry().bottom(), 499);

  w.ApplyLayout(663, 322);
  QCOMPARE(w.Control(kIdKill)->x(), 279);
  // Minimised, then restored: everything is back where it was recorded.
  w.ApplyLayout(0, 0);
  QCOMPARE(w.Control(kIdFileList)->size(), QSize(0, 0));
  w.ApplyLayout(662, 322);
  for (const auto& [id, rect] : reference) {
    QCOMPARE(w.Control(id)->geometry(), rect);
  }

  // A real resize of the shown window lays the controls out.
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  w.resize(800, 450);
  QTRY_COMPARE(w.Control(kIdKill)->x(), w.centralWidget()->width() / 2 - 52);
  QCOMPARE(w.Control(kIdFileList)->width(), w.centralWidget()->width() - 15);
}

void LayoutTest::WindowCannotBeMadeSmallerThanTheMinimum() {
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  MainWindow& w = *f.window;
  w.ShowPlaced();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  ResizeOuter(w, QSize(200, 80));
  QTRY_COMPARE(Outer(w).size(), QSize(570, 150));
  ResizeOuter(w, QSize(580, 160));
  QTRY_COMPARE(Outer(w).size(), QSize(580, 160));
}

void LayoutTest::StatusBarPartsEndAtTheirEdges() {
  TempHome home;
  WindowFixture f(home, FirstStartRecord(Language::kEnglish));
  PartsStatusBar* bar = StatusParts(*f.window);
  f.window->ApplyLayout(662, 322);
  QCOMPARE(bar->PartRect(0).left(), 0);
  QCOMPARE(bar->PartRect(0).right() + 1, 125);
  QCOMPARE(bar->PartRect(1).left(), 125);
  QCOMPARE(bar->PartRect(1).right() + 1, 305);
  QCOMPARE(bar->PartRect(2).left(), 305);
  QVERIFY(bar->PartRect(2).right() < bar->width());
  QVERIFY(bar->PartRect(2).right() > bar->width() - 30);
}

}  // namespace quilvarden

QTEST_MAIN(quilvarden::LayoutTest)
#include "layout_test.moc"
