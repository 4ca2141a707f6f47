#include "ui/qt/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTableView>
#include <algorithm>

#include "core/program/program.h"
#include "core/program/window_commands.h"
#include "core/texts/storage_texts.h"
#include "core/window/placement.h"
#include "core/window/row_colours.h"
#include "ui/qt/dialogs/about_window.h"
#include "ui/qt/dialogs/option_dialog.h"
#include "ui/qt/dialogs/option_dialogs.h"
#include "ui/qt/file_list_model.h"
#include "ui/qt/file_list_view.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/status_bar.h"

namespace quilvarden {

namespace {

// The controls of the window template, in dialog units.
struct TemplateControl {
  int id;
  int x, y, width, height;
};
constexpr TemplateControl kTemplateControls[] = {
    {kIdExit, 267, 164, 50, 14},           {kIdStop, 376, 161, 50, 20},
    {kIdClearList, 103, 164, 70, 14},      {kIdKill, 185, 161, 70, 20},
    {kIdProcessReadOnly, 8, 112, 200, 12}, {kIdReadOnlyLabel, 315, 124, 60, 8},
    {kIdHiddenLabel, 400, 124, 60, 8},     {kIdDeleteFiles, 8, 124, 200, 12},
};

QRect TemplateRect(const TemplateControl& c) {
  return QRect(DialogUnitsToPixelsX(c.x), DialogUnitsToPixelsY(c.y),
               DialogUnitsToPixelsX(c.width), DialogUnitsToPixelsY(c.height));
}

QProgressBar* MakeBar(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setTextVisible(false);
  bar->setRange(0, 1);
  bar->setValue(0);
  QPalette palette = bar->palette();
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
  swatch->setAutoFillBackground(true);
  QPalette palette = swatch->palette();
  palette.setColor(QPalette::Window, ToQColor(colour));
  swatch->setPalette(palette);
  return swatch;
}

}  // namespace

MainWindow::MainWindow(Env& env, SettingsRecord& settings, Texts& texts,
                       FileList& files, FillPool& fill, ExtraOptions& extra)
    : env_(env),
      settings_(settings),
      texts_(texts),
      files_(files),
      run_panel_(*this, texts, files),
      worker_(std::make_unique<ThreadKillWorker>(env, fill, run_panel_)),
      kill_run_(env, settings, files, fill, run_panel_, worker_.get()),
      extra_options_(extra),
      holders_(std::make_unique<HolderLookup>(env, run_panel_)) {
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

  // A run of many small files shows no more than a person can follow.
  kill_run_.SetUpdateInterval(kScreenUpdateIntervalMs);

  UpdateQtTexts();
  BuildControls();
  run_panel_.Attach({status_, file_bar_, total_bar_, stop_, clear_, kill_,
                     process_read_only_, delete_files_, model_},
                    kill_run_);
  // Status parts, texts and check boxes, in the order the window is set up.
  status_->SetPartText(2, QString());
  SetControlTexts();
  run_panel_.ShowListTotals();
  stop_->hide();
  process_read_only_->setChecked(settings_.processReadOnly == 1);
  delete_files_->setChecked(settings_.deleteFiles == 1);
  RecordLayout();
  kill_run_.SetVerifyAfterWriting(extra_options_.verify_after_writing());
  BuildMenu();
}

MainWindow::~MainWindow() {
  // Stops the file in flight and waits for the worker; a completion it
  // posts meanwhile goes with the window.
  worker_.reset();
  // The model lives on until the window's children go: it must not ask
  // the lookup any more.
  model_->SetHolderLookup(nullptr);
  holders_.reset();
  // The run's timers go with the panel, before the window's children.
  if (qt_texts_installed_) QCoreApplication::removeTranslator(&qt_texts_);
  // The About window is a child; it goes with the window.
}

void MainWindow::BuildControls() {
  client_ = new QWidget(this);
  setCentralWidget(client_);
  client_->installEventFilter(this);

  for (const TemplateControl& c : kTemplateControls) {
    QWidget* widget = nullptr;
    switch (c.id) {
      case kIdExit:
        widget = exit_ = new QPushButton(client_);
        break;
      case kIdStop:
        widget = stop_ = new QPushButton(client_);
        break;
      case kIdClearList:
        widget = clear_ = new QPushButton(client_);
        break;
      case kIdKill:
        widget = kill_ = new QPushButton(client_);
        break;
      case kIdProcessReadOnly:
        widget = process_read_only_ = new QCheckBox(client_);
        break;
      case kIdReadOnlyLabel:
        widget = read_only_label_ = new QLabel(client_);
        break;
      case kIdHiddenLabel:
        widget = hidden_label_ = new QLabel(client_);
        break;
      case kIdDeleteFiles:
        widget = delete_files_ = new QCheckBox(client_);
        break;
    }
    widget->setGeometry(TemplateRect(c));
    controls_[c.id] = widget;
  }
  for (QLabel* label : {read_only_label_, hidden_label_}) {
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  for (QPushButton* button : {exit_, stop_, clear_, kill_}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  connect(exit_, &QPushButton::clicked, this, [this] { Command(kIdExit); });
  connect(stop_, &QPushButton::clicked, this, [this] { Command(kIdStop); });
  connect(clear_, &QPushButton::clicked, this,
          [this] { Command(kIdClearList); });
  connect(kill_, &QPushButton::clicked, this, [this] { Command(kIdKill); });

  // The controls made at run time, for the template's client rectangle.
  const int right = DialogUnitsToPixelsX(kMainTemplateWidthUnits);
  const int bottom = DialogUnitsToPixelsY(kMainTemplateHeightUnits);

  list_ = new FileListView(client_);
  model_ = new FileListModel(files_, texts_, this);
  model_->SetHolderLookup(holders_.get());
  list_->setModel(model_);
  list_->setItemDelegate(new RowColourDelegate(list_));
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setShowGrid(false);
  list_->setWordWrap(false);
  list_->setTextElideMode(Qt::ElideMiddle);
  list_->setCornerButtonEnabled(false);
  list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() +
                                                 4);
  QHeaderView* header = list_->horizontalHeader();
  header->setSectionsClickable(false);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setHighlightSections(false);
  for (int i = 0; i < 3; ++i) list_->setColumnWidth(i, kDefaultColumnWidths[i]);
  list_->installEventFilter(this);
  const auto place = [&](QWidget* widget, int id) {
    const LayoutRecord r = RunTimeControlRect(id, right, bottom);
    widget->setGeometry(r.x, r.y, r.width, r.height);
    controls_[id] = widget;
  };
  place(list_, kIdFileList);

  file_bar_ = MakeBar(client_);
  place(file_bar_, kIdFileProgress);
  total_bar_ = MakeBar(client_);
  place(total_bar_, kIdTotalProgress);

  read_only_swatch_ = MakeSwatch(client_, kReadOnlyColour);
  place(read_only_swatch_, kIdReadOnlySwatch);
  hidden_swatch_ = MakeSwatch(client_, kHiddenColour);
  place(hidden_swatch_, kIdHiddenSwatch);

  status_ = new PartsStatusBar(client_);
  const int status_height =
      std::max(status_->sizeHint().height(), status_->minimumHeight());
  status_->setGeometry(0, bottom - status_height, right, status_height);
  controls_[kIdStatusBar] = status_;

  client_->resize(right, bottom);
}

void MainWindow::RecordLayout() {
  for (const auto& [id, widget] : controls_) {
    const QRect g = widget->geometry();
    layout_.Record(id, LayoutRecord{g.x(), g.y(), g.width(), g.height()});
  }
}

void MainWindow::ApplyLayout(int width, int height) {
  const std::vector<Placement> placements = layout_.ApplyLayout(
      width, height, process_read_only_ ? process_read_only_->x() : 0);
  if (placements.empty()) return;
  client_->setUpdatesEnabled(false);
  for (const Placement& p : placements) {
    auto it = controls_.find(p.id);
    if (it == controls_.end()) continue;
    QWidget* widget = it->second;
    const QRect g = widget->geometry();
    widget->setGeometry(p.move ? p.x : g.x(), p.move ? p.y : g.y(),
                        p.resize ? std::max(0, p.width) : g.width(),
                        p.resize ? std::max(0, p.height) : g.height());
  }
  client_->setUpdatesEnabled(true);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    ApplyLayout(size.width() & 0xFFFF, size.height() & 0xFFFF);
  } else if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Delete) {
      const QModelIndexList rows = list_->selectionModel()->selectedRows();
      // A selected row whose file the run has just deleted has no row left
      // to remove.
      size_t index = 0;
      if (!rows.isEmpty() && model_->ListRow(rows.first().row(), &index)) {
        kill_run_.RemoveRow(index);
      }
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::SetControlTexts() {
  kill_->setText(SlotText(texts_, kSlotKill));
  clear_->setText(SlotText(texts_, kSlotClearList));
  exit_->setText(SlotText(texts_, kSlotExit));
  stop_->setText(SlotText(texts_, kSlotStop));
  process_read_only_->setText(SlotText(texts_, kSlotProcessReadOnly));
  read_only_label_->setText(SlotText(texts_, kSlotReadOnlyLegend));
  hidden_label_->setText(SlotText(texts_, kSlotHidden));
  delete_files_->setText(SlotText(texts_, kSlotDeleteFiles));
}

void MainWindow::BuildMenu() {
  const MenuTexts& texts = MenuFor(settings_.language);
  auto text = [](std::string_view t) { return FromUtf8View(t); };
  auto* bar = new QMenuBar(this);
  actions_.clear();
  auto add = [&](QMenu* menu, std::string_view label, int command,
                 bool checkable) {
    QAction* action = menu->addAction(text(label));
    action->setCheckable(checkable);
    connect(action, &QAction::triggered, this,
            [this, command] { Command(command); });
    actions_[command] = action;
  };
  QMenu* options = bar->addMenu(text(texts.options));
  QMenu* language = options->addMenu(text(texts.language));
  add(language, texts.russian, kCommandRussian, true);
  add(language, texts.english, kCommandEnglish, true);
  add(options, texts.funny_message, kCommandFunnyMessage, false);
  add(options, texts.passes, kCommandPasses, false);
  add(options, texts.one_instance, kCommandOneInstance, true);
  add(options, VerifyMenuText(settings_.language), kCommandVerify, true);
  QMenu* help = bar->addMenu(text(texts.help));
  add(help, texts.about, kCommandAbout, false);
  actions_[kCommandRussian]->setChecked(settings_.language ==
                                        Language::kRussian);
  actions_[kCommandEnglish]->setChecked(settings_.language !=
                                        Language::kRussian);
  actions_[kCommandOneInstance]->setChecked(settings_.oneInstance == 1);
  actions_[kCommandVerify]->setChecked(kill_run_.verify_after_writing());
  // The old menu bar, if any, is deleted later by QMainWindow, so a command
  // that rebuilds the menu from inside one of its actions is safe.
  setMenuBar(bar);
}

QAction* MainWindow::MenuAction(int command) const {
  auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

QWidget* MainWindow::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void MainWindow::Command(int id) {
  if (RunButtonCommand(kill_run_, id)) return;
  switch (id) {
    case kCommandAbout:
      if (about_) {
        about_->raise();
        about_->activateWindow();
      } else {
        about_ = new AboutWindow(this, settings_.language);
        about_->show();
      }
      break;
    case kCommandRussian:
    case kCommandEnglish: {
      SwitchLanguage(id == kCommandRussian ? Language::kRussian
                                           : Language::kEnglish);
      // A checkable action toggles itself when chosen; the marks mirror the
      // language, whatever the choice did.
      if (QAction* ru = MenuAction(kCommandRussian)) {
        ru->setChecked(settings_.language == Language::kRussian);
      }
      if (QAction* en = MenuAction(kCommandEnglish)) {
        en->setChecked(settings_.language != Language::kRussian);
      }
      break;
    }
    case kCommandOneInstance: {
      const bool on = ToggleOneInstance(env_, settings_);
      if (QAction* action = MenuAction(kCommandOneInstance)) {
        action->setChecked(on);
      }
      break;
    }
    case kCommandVerify: {
      const bool on = ToggleVerify(env_, extra_options_, kill_run_);
      if (QAction* action = MenuAction(kCommandVerify)) {
        action->setChecked(on);
      }
      break;
    }
    case kCommandFunnyMessage:
      WithRunSettingsHeld(kill_run_,
                          [this] { RunMessageDialog(this, &settings_); });
      break;
    case kCommandPasses:
      WithRunSettingsHeld(kill_run_,
                          [this] { RunPassesDialog(this, &settings_); });
      break;
    default:
      break;
  }
}

void MainWindow::SwitchLanguage(Language language) {
  if (!quilvarden::SwitchLanguage(env_, settings_, texts_, language)) return;
  UpdateQtTexts();
  setWindowTitle(QString::fromUtf8(kApplicationName));
  SetControlTexts();
  run_panel_.ShowListTotals();
  model_->HeadersChanged();
  BuildMenu();
}

void MainWindow::UpdateQtTexts() {
  if (qt_texts_installed_) {
    QCoreApplication::removeTranslator(&qt_texts_);
    qt_texts_installed_ = false;
  }
  if (settings_.language != Language::kRussian) return;
  if (qt_texts_.load(QStringLiteral("qtbase_ru"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    qt_texts_installed_ = QCoreApplication::installTranslator(&qt_texts_);
  }
}

QMargins MainWindow::FrameMargins() const {
  const QRect frame = frameGeometry();
  const QRect inner = geometry();
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                  frame.right() - inner.right(),
                  frame.bottom() - inner.bottom());
}

void MainWindow::UpdateMinimumSize() {
  const QMargins m = FrameMargins();
  setMinimumSize(std::max(0, kMinWindowWidth - m.left() - m.right()),
                 std::max(0, kMinWindowHeight - m.top() - m.bottom()));
}

void MainWindow::ShowPlaced() {
  std::vector<ScreenArea> screens;
  const QList<QScreen*> all = QGuiApplication::screens();
  // The primary screen first: it is the one used when no other fits.
  QList<QScreen*> ordered;
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    ordered.append(primary);
  }
  for (QScreen* screen : all) {
    if (!ordered.contains(screen)) ordered.append(screen);
  }
  for (const QScreen* screen : ordered) {
    const QRect g = screen->geometry();
    const QRect a = screen->availableGeometry();
    screens.push_back({{g.x(), g.y(), g.width(), g.height()},
                       {a.x(), a.y(), a.width(), a.height()}});
  }
  SettingsRecord& s = settings_;
  const WindowBox box =
      screens.empty()
          ? PlaceWindow(ScreenArea{}, &s)
          : PlaceWindow(screens[ScreenForPlacement(s, screens)], &s);
  wanted_outer_size_ = QSize(box.width, box.height);
  UpdateMinimumSize();
  const QMargins m = FrameMargins();
  move(box.left, box.top);
  resize(std::max(0, box.width - m.left() - m.right()),
         std::max(0, box.height - m.top() - m.bottom()));
  show();
  if (s.maximized != 0) showMaximized();
  for (int i = 0; i < 3; ++i) list_->setColumnWidth(i, s.columnWidths[i]);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  UpdateMinimumSize();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  AdjustToFrame();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  AdjustToFrame();
}

void MainWindow::AdjustToFrame() {
  // The window manager's frame is known only once the window is mapped, and
  // is announced by a move or a resize: the outer size asked for is then
  // applied once more, frame included.
  const QMargins m = FrameMargins();
  if (!frame_adjusted_ && !m.isNull()) {
    frame_adjusted_ = true;
    UpdateMinimumSize();
    if (windowState() == Qt::WindowNoState && wanted_outer_size_.isValid()) {
      resize(wanted_outer_size_.width() - m.left() - m.right(),
             wanted_outer_size_.height() - m.top() - m.bottom());
    }
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (run_panel_.window_closed()) return;
  if (kill_run_.in_flight()) {
    if (!kill_run_.closing()) {
      // The file stops; the run closes the window once it is let go.
      kill_run_.CloseRequested();
      event->ignore();
      return;
    }
    // Closed again while the worker still waits for the file system.
    worker_abandoned_ = true;
  }
  kill_run_.CloseRequested();
  SettingsRecord& s = settings_;
  const QMargins m = FrameMargins();
  QRect normal = normalGeometry();
  if (!normal.isValid()) normal = geometry();
  const Qt::WindowStates state = windowState();
  RecordClosedWindow({normal.x(), normal.y(), normal.width(), normal.height()},
                     {m.left(), m.top(), m.right(), m.bottom()},
                     state.testFlag(Qt::WindowMaximized),
                     state.testFlag(Qt::WindowMinimized), &s);
  s.processReadOnly = process_read_only_->isChecked() ? 1 : 0;
  s.deleteFiles = delete_files_->isChecked() ? 1 : 0;
  for (int i = 0; i < 3; ++i) s.columnWidths[i] = list_->columnWidth(i);
  // A run in progress ends with the window, between two files.
  run_panel_.WindowClosed();
  if (about_) about_->close();
  emit Closed();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (RunPanel::TakesDrop(*event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (RunPanel::TakesDrop(*event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!RunPanel::TakesDrop(*event->mimeData())) return;
  run_panel_.Drop(*event->mimeData());
  event->acceptProposedAction();
}

void MainWindow::AcceptPaths(const std::vector<std::string>& paths) {
  run_panel_.ListPaths(paths, false);
}

void MainWindow::AcceptHandedOff(const std::vector<std::string>& paths) {
  run_panel_.ListPaths(paths, true);
}

}  // namespace quilvarden
