/*
 * Implements the main window as a view driven by a controller: clicks, menu commands, timer ticks,
 * drops and close requests go to the controller, which calls back through the Show, Set, Ask and
 * timer methods. The constructor builds the controls and timers, attaches to the controller and
 * then records the controls' places. From then on each resize of the client area reaches
 * ApplyLayout through the event filter and is computed from those recorded places. Controls are
 * found by id in one map and menu actions by command in another, and the lookups give null for an
 * unknown key. Work that must not run inside the current event is queued to the event loop.
 */
#include "ui/qt/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QMimeData>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "core/texts/string_table.h"
#include "platform/posix/uri_list.h"
#include "ui/qt/dialogs/option_dialog.h"
#include "ui/qt/dialogs/option_dialogs.h"
#include "ui/qt/file_list_model.h"
#include "ui/qt/main_controls.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/status_bar.h"
#include "ui/qt/window_frame.h"
#include "ui/qt/window_parts.h"

namespace quilvarden {

namespace {

const char kUriListMime[] = "text/uri-list";

bool TakesDrop(const QMimeData& mime) {
  return mime.hasFormat(QString::fromLatin1(kUriListMime));
}

}  // namespace

// The font is set before the controls are built, because child widgets inherit it and the list
// takes its row height from its font metrics when it is made.
MainWindow::MainWindow(MainController& controller)
    : controller_(controller),
      placement_(
          new FramedPlacement(this, QSize(kMinWindowWidth, kMinWindowHeight))),
      bench_log_(this) {
  // The controls' places are fixed in pixels for the dialog font.
  setFont(WindowFont());
  setWindowTitle(QString::fromUtf8(kApplicationName));
  setAcceptDrops(true);
  QIcon icon;
  for (int size : {16, 32, 48, 64, 256}) {
    icon.addFile(QStringLiteral(":/icons/quilvarden-%1.png").arg(size),
                 QSize(size, size));
  }
  setWindowIcon(icon);
  BuildControls();
  BuildTimers();
  // Attached only after the controls, the model and the timers exist, so a call back into the
  // window finds them ready.
  controller_.Attach(*this, model_);
  // The geometries at this moment become the reference for all later layouts. Recording after a
  // layout had moved the controls would shift every place computed from then on.
  RecordLayout();
}

MainWindow::~MainWindow() {
  controller_.Detach();
  // The model lives on until the window's children go: it must not ask
  // the lookup any more.
  model_->SetHolderLookup(nullptr);
  if (qt_texts_installed_) QCoreApplication::removeTranslator(&qt_texts_);
  // The About window is a child; it goes with the window.
}

void MainWindow::BuildControls() {
  client_ = new QWidget(this);
  setCentralWidget(client_);
  // The filter watches the client area, not the window, so the sizes it sees already leave out the
  // menu bar and the frame.
  client_->installEventFilter(this);
  model_ = new FileListModel(controller_.files(), controller_.texts(), this);
  model_->SetHolderLookup(controller_.holders());
  const MainControls made = MakeMainControls(client_, model_);
  controls_ = made.by_id;
  list_ = made.list;
  status_ = made.status;
  list_->installEventFilter(this);
  // These four ids must be buttons made by MakeMainControls: the cast is unchecked, and
  // RecordLayout expects no null widget in the map.
  for (int id : {kIdExit, kIdStop, kIdClearList, kIdKill}) {
    connect(static_cast<QAbstractButton*>(controls_[id]),
            &QAbstractButton::clicked, this,
            [this, id] { controller_.Command(id); });
  }
}

// Creates both timers stopped; StartTimer gives them their interval. The run tick fires once per
// start and must be started again for another tick, while the progress poll repeats until
// StopTimer.
void MainWindow::BuildTimers() {
  run_tick_ = new QTimer(this);
  run_tick_->setObjectName(QString::fromLatin1(kRunTickName));
  run_tick_->setSingleShot(true);
  // Qt's default coarse timers may be off by about five percent of the interval; the precise type
  // aims at the millisecond.
  run_tick_->setTimerType(Qt::PreciseTimer);
  connect(run_tick_, &QTimer::timeout, this,
          [this] { controller_.TimerFired(ViewTimer::kRunTick); });
  progress_poll_ = new QTimer(this);
  progress_poll_->setObjectName(QString::fromLatin1(kProgressPollName));
  connect(progress_poll_, &QTimer::timeout, this,
          [this] { controller_.TimerFired(ViewTimer::kProgressPoll); });
}

void MainWindow::RecordLayout() {
  for (const auto& [id, widget] : controls_) {
    const QRect g = widget->geometry();
    layout_.Record(id, LayoutRecord{g.x(), g.y(), g.width(), g.height()});
  }
}

// Places the controls for a client area of the given size, starting from the recorded rectangles
// and not the current ones, so repeated calls do not add up. Going from 662 to 900 wide adds 238:
// the list grows from 647 to 885 and the Stop button moves from 564 to 802. The current left edge
// of the process-read-only box also goes into the calculation, or 0 if there is no such control.
void MainWindow::ApplyLayout(int width, int height) {
  const QWidget* box = Control(kIdProcessReadOnly);
  const std::vector<ControlPlacement> placements =
      layout_.ApplyLayout(width, height, box != nullptr ? box->x() : 0);
  if (placements.empty()) return;
  // Updates are held back so the controls are repainted together in their new places, not one by
  // one. The early return above comes before this, so updates are not left switched off.
  client_->setUpdatesEnabled(false);
  for (const ControlPlacement& p : placements) {
    QWidget* widget = Control(p.id);
    if (widget == nullptr) continue;
    const QRect g = widget->geometry();
    // A placement may move, resize or do both; what it does not change is kept from the current
    // geometry. Sizes stop at 0: for a minimised client of width 0, the list's 647 less 662 would
    // be -15.
    widget->setGeometry(p.move ? p.x : g.x(), p.move ? p.y : g.y(),
                        p.resize ? std::max(0, p.width) : g.width(),
                        p.resize ? std::max(0, p.height) : g.height());
  }
  client_->setUpdatesEnabled(true);
}

// Handles two events of watched children. A client resize triggers the layout and still goes on to
// the client, whereas the Delete key on the list is consumed here.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    // Only the low 16 bits of each dimension are kept: 900 stays 900, while 65536 would become 0.
    ApplyLayout(size.width() & 0xFFFF, size.height() & 0xFFFF);
  } else if (watched == list_ && event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    // The list allows a single selected row, so taking the first one is enough. ListRow turns the
    // row on show into the index that RemoveRow expects, and fails if that row has no file behind
    // it.
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    // A selected row whose file the run has just deleted has no row left
    // to remove.
    size_t index = 0;
    if (!rows.isEmpty() && model_->ListRow(rows.first().row(), &index)) {
      controller_.RemoveRow(index);
    }
    // The key is consumed even when nothing was removed, so the list never handles Delete itself.
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Gives null for an unknown id, using find so that a lookup adds no entry to the map.
QWidget* MainWindow::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

QAction* MainWindow::MenuAction(int command) const {
  auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

// Push buttons and check boxes both take the first branch, as both are abstract buttons. An
// unknown id or another kind of control is ignored, because qobject_cast of null gives null.
void MainWindow::SetControlText(int id, const std::string& text) {
  QWidget* control = Control(id);
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(QString::fromStdString(text));
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(QString::fromStdString(text));
  }
}

void MainWindow::SetColumnHeader(int column, const std::string& text) {
  model_->SetHeader(column, QString::fromStdString(text));
}

void MainWindow::ShowTotals(const std::string& files, const std::string& size) {
  // The list shows the rows the totals count.
  model_->FlushRemoved();
  status_->SetPartText(0, QString::fromStdString(files));
  status_->SetPartText(1, QString::fromStdString(size));
}

// Writes the third part of the status bar; ShowTotals fills the first two.
void MainWindow::ShowActivity(const std::string& text) {
  status_->SetPartText(2, QString::fromStdString(text));
}

void MainWindow::ActivityShown(Activity activity) { bench_log_.Note(activity); }

void MainWindow::ShowMenu(Language, const std::vector<MenuEntry>& menu) {
  // The old menu bar, if any, is deleted later by QMainWindow, so a command
  // that rebuilds the menu from inside one of its actions is safe.
  setMenuBar(BuildMenuBar(
      this, menu, [this](int command) { controller_.Command(command); },
      &actions_));
}

void MainWindow::SetMenuChecked(int command, bool checked) {
  if (QAction* action = MenuAction(command)) action->setChecked(checked);
}

void MainWindow::ShowLanguage(Language language) {
  // Qt's own texts (the message boxes' buttons) in the language, where
  // Qt's translations are installed.
  if (qt_texts_installed_) {
    // The old translator is taken out before anything is loaded, since load replaces the contents
    // of this same object. For any language but Russian, or if the load fails, it stays out and
    // Qt's built-in texts are used.
    QCoreApplication::removeTranslator(&qt_texts_);
    qt_texts_installed_ = false;
  }
  if (language == Language::kRussian &&
      qt_texts_.load(QStringLiteral("qtbase_ru"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    qt_texts_installed_ = QCoreApplication::installTranslator(&qt_texts_);
  }
  setWindowTitle(QString::fromUtf8(kApplicationName));
}

void MainWindow::ShowControl(int id, bool shown) {
  if (QWidget* control = Control(id)) control->setVisible(shown);
}

void MainWindow::EnableControl(int id, bool enabled) {
  if (QWidget* control = Control(id)) control->setEnabled(enabled);
}

bool MainWindow::IsChecked(int id) {
  auto* box = qobject_cast<QCheckBox*>(Control(id));
  return box != nullptr && box->isChecked();
}

void MainWindow::SetChecked(int id, bool checked) {
  if (auto* box = qobject_cast<QCheckBox*>(Control(id))) {
    box->setChecked(checked);
  }
}

// The range goes in before the value, because a progress bar ignores a value outside its range: 40
// would be lost while the maximum is still 1. An unchanged maximum is not set again.
void MainWindow::ShowBar(int id, const BarRange& range) {
  auto* bar = qobject_cast<QProgressBar*>(Control(id));
  if (bar == nullptr) return;
  if (bar->maximum() != range.maximum) bar->setRange(0, range.maximum);
  bar->setValue(range.value);
}

bool MainWindow::Ask(const MessageRequest& request) {
  return AskWithMessageBox(*this, request, &open_boxes_);
}

// Works on the same open_boxes_ record that Ask hands to its message box, which is how a later
// request can reach a box still on screen.
bool MainWindow::UpdateMessage(const MessageRequest& request) {
  return UpdateOpenMessageBox(open_boxes_, request);
}

QTimer* MainWindow::TimerOf(ViewTimer timer) const {
  return timer == ViewTimer::kRunTick ? run_tick_ : progress_poll_;
}

void MainWindow::StartTimer(ViewTimer timer, int interval_ms) {
  // A negative interval is raised to 0, which fires as soon as the event loop is free. Starting a
  // running timer restarts it with the new interval.
  TimerOf(timer)->start(std::max(0, interval_ms));
}

void MainWindow::StopTimer(ViewTimer timer) { TimerOf(timer)->stop(); }

// At most one About window is kept: if there is one it is brought to the front, and the language
// passed in is then not used.
void MainWindow::OpenAbout(Language language) {
  if (about_) {
    about_->raise();
    about_->activateWindow();
  } else {
    about_ = new AboutWindow(this, language);
    about_->show();
  }
}

void MainWindow::RunOptionDialog(OptionDialogId dialog,
                                 SettingsRecord* settings) {
  if (dialog == OptionDialogId::kPasses) {
    RunPassesDialog(this, settings);
  } else {
    RunMessageDialog(this, settings);
  }
}

// Gathers the window's state for closing. The rectangle and frame margins come from the placement
// object, not from the current geometry, with the maximised and minimised states reported
// separately. The three column widths are those that ShowPlaced sets.
ClosingState MainWindow::ReadClosingState() {
  ClosingState state;
  QRect normal;
  QMargins m;
  placement_->Normal(&normal, &m);
  state.normal_inner = {normal.x(), normal.y(), normal.width(),
                        normal.height()};
  state.frame = {m.left(), m.top(), m.right(), m.bottom()};
  state.maximized = windowState().testFlag(Qt::WindowMaximized);
  state.minimized = windowState().testFlag(Qt::WindowMinimized);
  for (int i = 0; i < 3; ++i) state.column_widths[i] = list_->columnWidth(i);
  return state;
}

// Goes through closeEvent like a close by the user, so the controller can still refuse.
void MainWindow::RequestClose() { close(); }

// The task runs later from the event loop on the window's thread, never inside this call. As the
// window is the context object, a task still waiting when the window is destroyed is dropped.
void MainWindow::Post(std::function<void()> task) {
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

// The controller decides. The event is accepted up front and only kStayOpen takes that back.
// kAlreadyClosed lets the window close without emitting Closed again.
void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  switch (controller_.CloseRequested()) {
    case CloseDecision::kStayOpen:
      event->ignore();
      return;
    case CloseDecision::kAlreadyClosed:
      return;
    case CloseDecision::kClose:
      if (about_) about_->close();
      emit Closed();
      return;
  }
}

// A drag must be accepted here for Qt to send its later move and drop events. Only the format is
// checked; the list itself is decoded on the drop.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (TakesDrop(*event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (TakesDrop(*event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QMimeData& mime = *event->mimeData();
  if (!TakesDrop(mime)) return;
  // The raw bytes, percent-decoded by our own decoder: a name that is not
  // valid UTF-8 keeps its exact bytes.
  const QByteArray raw = mime.data(QString::fromLatin1(kUriListMime));
  // Decoded into strings of our own now, because the event's data cannot be relied on once this
  // handler returns and the queued call runs later. The view points into raw, which must stay
  // alive until decoding is done.
  std::vector<std::string> paths =
      DecodeUriList(std::string_view(raw.constData(), raw.size()));
  event->acceptProposedAction();
  // The drop is finished for its source before the walk and any message.
  QMetaObject::invokeMethod(
      this,
      [this, paths = std::move(paths)] { controller_.ListPaths(paths, false); },
      Qt::QueuedConnection);
}

void MainWindow::ShowPlaced() {
  // The primary screen first: it is the one used when no other fits.
  const WindowBox box = controller_.Placement(Screens());
  const SettingsRecord& s = controller_.settings();
  // The box is passed along even for a maximised window, and any nonzero setting counts as
  // maximised.
  placement_->Show(QRect(box.left, box.top, box.width, box.height),
                   s.maximized != 0);
  // Replaces the default widths the list was made with by those from the settings.
  for (int i = 0; i < 3; ++i) list_->setColumnWidth(i, s.columnWidths[i]);
}

}  // namespace quilvarden
