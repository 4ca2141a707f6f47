/*
 * Turns the dialog template and a few run-time rectangles into the child widgets of the main
 * window's client area. The template controls come first, converted from dialog units to pixels,
 * and then the list, bars, swatches and status bar, which are placed from the template's right and
 * bottom edges. Small factory functions set each widget's look, and MakeMainControls positions the
 * results and registers them by id. Qt parenting to the client owns the widgets, so the returned
 * MainControls holds plain pointers that are valid only while the client lives.
 */
#include "ui/qt/main_controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "core/settings/settings_record.h"
#include "core/window/layout.h"
#include "core/window/main_template.h"
#include "core/window/row_colours.h"
#include "ui/qt/file_list_model.h"
#include "ui/qt/file_list_view.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/status_bar.h"

namespace quilvarden {

namespace {

// A push button leaves the switch by break and is made below it, so a value outside the
// enumeration would also become a push button.
QWidget* MakeTemplateControl(MainControlKind kind, QWidget* parent) {
  switch (kind) {
    case MainControlKind::kCheckBox:
      return new QCheckBox(parent);
    case MainControlKind::kLabel: {
      auto* label = new QLabel(parent);
      // A QLabel guesses the format by default; plain text shows any markup characters in a label
      // as they are.
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case MainControlKind::kPushButton:
      break;
  }
  auto* button = new QPushButton(parent);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QProgressBar* MakeBar(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setTextVisible(false);
  // An empty bar needs a maximum above its minimum: in Qt a range of 0 to 0 shows a busy indicator
  // instead. ShowBar in the main window later sets the real maximum.
  bar->setRange(0, 1);
  bar->setValue(0);
  QPalette palette = bar->palette();
  // Set for all three groups, so the bar keeps its colour when the window loses focus or the bar
  // is disabled.
  for (QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Highlight, ToQColor(kBarColour));
  }
  bar->setPalette(palette);
  return bar;
}

QFrame* MakeSwatch(QWidget* parent, const Rgb& colour) {
  auto* swatch = new QFrame(parent);
  swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
  swatch->setLineWidth(1);
  // Without this the Window colour set below would not be painted behind the frame.
  swatch->setAutoFillBackground(true);
  QPalette palette = swatch->palette();
  palette.setColor(QPalette::Window, ToQColor(colour));
  swatch->setPalette(palette);
  return swatch;
}

// A legend swatch whose face is two colours side by side, within its box.
class TwoColourSwatch : public QFrame {
 public:
  TwoColourSwatch(QWidget* parent, const SwatchFace& face)
      : QFrame(parent), face_(face) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
  }

 protected:
  // Paints the two halves first and lets QFrame draw the box afterwards. The inner block ends the
  // painter before QFrame opens its own, as a widget can have only one active painter at a time.
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter painter(this);
      const QRect inside = contentsRect();
      // An 18 pixel swatch has 16 inside its 1 pixel box, split 8 and 8. With an odd width the
      // right half takes the extra pixel: 17 gives 8 and 9, leaving no gap.
      const int left_width = inside.width() / 2;
      painter.fillRect(inside.x(), inside.y(), left_width, inside.height(),
                       ToQColor(face_.left));
      painter.fillRect(inside.x() + left_width, inside.y(),
                       inside.width() - left_width, inside.height(),
                       ToQColor(face_.right));
    }
    QFrame::paintEvent(event);
  }

 private:
  SwatchFace face_;
};

QTableView* MakeList(QWidget* parent, FileListModel* model) {
  auto* list = new FileListView(parent);
  list->setModel(model);
  // A view does not own its delegate, so the list is made its parent to have it deleted along with
  // the list.
  list->setItemDelegate(new RowColourDelegate(list));
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setShowGrid(false);
  list->setWordWrap(false);
  list->setTextElideMode(Qt::ElideMiddle);
  list->setCornerButtonEnabled(false);
  list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->verticalHeader()->hide();
  list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() +
                                                4);
  QHeaderView* header = list->horizontalHeader();
  header->setSectionsClickable(false);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setHighlightSections(false);
  // Done after setModel, because a header ignores widths for sections it does not have yet.
  for (int i = 0; i < 3; ++i) list->setColumnWidth(i, kDefaultColumnWidths[i]);
  return list;
}

}  // namespace

// The client must outlive any use of the returned pointers. The model is only shown by the list
// here and stays owned by the caller.
MainControls MakeMainControls(QWidget* client, FileListModel* model) {
  MainControls made;
  // In the template's order, the order of tabbing through them.
  for (const MainControl& c : MainTemplate().controls) {
    QWidget* widget = MakeTemplateControl(c.kind, client);
    widget->setGeometry(DialogUnitsToPixelsX(c.x), DialogUnitsToPixelsY(c.y),
                        DialogUnitsToPixelsX(c.width),
                        DialogUnitsToPixelsY(c.height));
    made.by_id[c.id] = widget;
  }

  // The controls made at run time, for the template's client rectangle.
  const int right = DialogUnitsToPixelsX(MainTemplate().width);
  const int bottom = DialogUnitsToPixelsY(MainTemplate().height);
  // Computes a run-time control's rectangle from the reference right and bottom edges, applies it
  // and registers the widget under the same id.
  const auto place = [&](QWidget* widget, int id) {
    const LayoutRecord r = RunTimeControlRect(id, right, bottom);
    widget->setGeometry(r.x, r.y, r.width, r.height);
    made.by_id[id] = widget;
  };
  made.list = MakeList(client, model);
  place(made.list, kIdFileList);
  place(MakeBar(client), kIdFileProgress);
  place(MakeBar(client), kIdTotalProgress);
  place(MakeSwatch(client, kReadOnlyColour), kIdReadOnlySwatch);
  place(MakeSwatch(client, kHiddenColour), kIdHiddenSwatch);
  place(new TwoColourSwatch(client, LegendSwatchFace(kIdMayRemainSwatch)),
        kIdMayRemainSwatch);

  made.status = new PartsStatusBar(client);
  // The larger of the hint and the minimum keeps the bar tall enough for both. Its top is then
  // measured up from the bottom edge: with a height of 22 and a bottom of 322 it starts at 300.
  const int status_height =
      std::max(made.status->sizeHint().height(), made.status->minimumHeight());
  made.status->setGeometry(0, bottom - status_height, right, status_height);
  made.by_id[kIdStatusBar] = made.status;

  client->resize(right, bottom);
  return made;
}

}  // namespace quilvarden
