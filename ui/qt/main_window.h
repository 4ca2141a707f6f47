// The program's one permanent window: the file list, its progress bars,
// legend, buttons, check boxes, status bar and menu.

#ifndef QUILVARDEN_UI_QT_MAIN_WINDOW_H_
#define QUILVARDEN_UI_QT_MAIN_WINDOW_H_

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QTranslator>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/holder_lookup.h"
#include "core/engine/kill_run.h"
#include "core/engine/kill_worker.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/settings/extra_options.h"
#include "core/settings/settings_record.h"
#include "core/texts/language.h"
#include "core/texts/string_table.h"
#include "core/window/layout.h"
#include "core/window/menu_commands.h"
#include "ui/qt/dialogs/about_window.h"
#include "ui/qt/run_panel.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace quilvarden {

class FileListModel;
class PartsStatusBar;

// The main window. It holds references to the program-wide state that the
// application owns (settings record, texts, file list, fill pool) and owns
// the run control, whose view is the window's RunPanel. Closing it (close box,
// "Exit", the window manager) copies its placement, check boxes and column
// widths into the settings record and emits Closed(); it stores nothing itself
// except where a command stores at once (language switch, single-instance
// option).
//
// Each file of a run is written on the run's worker thread; the window's
// thread never waits for the disk. Closing the window while a file is in
// flight stops the file and closes once the worker has let go of it; a
// second close does not wait (see WorkerAbandoned).
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `extra` holds the options stored beside the record, as loaded at start;
  // the window's menu changes and stores them.
  MainWindow(Env& env, SettingsRecord& settings, Texts& texts, FileList& files,
             FillPool& fill, ExtraOptions& extra);
  ~MainWindow() override;

  // Places the window from the settings record (a stored placement raised to
  // the 570 x 150 minimum, or centred with the reference client size as its
  // outer size), writes the placement used back into the record, shows it,
  // maximized when stored so, and sets the column widths from the record.
  void ShowPlaced();

  // Lists `paths` exactly as a drop of them: the rows and the totals, then
  // the table-full message and one message when anything was left out.
  void AcceptPaths(const std::vector<std::string>& paths);
  // As AcceptPaths, for files handed over by a second start: during a run
  // the new rows wait, queued, for the next run.
  void AcceptHandedOff(const std::vector<std::string>& paths);

  // A menu command or button by its identifier; unknown ones do nothing.
  void Command(int id);

  // Puts every text of `language` on the window and its menu and stores the
  // settings at once; the language already shown does nothing.
  void SwitchLanguage(Language language);

  // Places every recorded control for a client area of `width` x `height`.
  void ApplyLayout(int width, int height);

  // What tests and the application look at.
  QWidget* Control(int id) const;
  QAction* MenuAction(int command) const;
  const LayoutTable& Layout() const { return layout_; }
  KillRun& Run() { return kill_run_; }
  AboutWindow* About() const { return about_; }
  bool IsClosed() const { return run_panel_.window_closed(); }
  // The window was closed a second time while the worker still held a file
  // (a file system that does not answer): the process must end without
  // waiting for the worker, whose file is left as it is.
  bool WorkerAbandoned() const { return worker_abandoned_; }

 signals:
  // The window has closed and its state is in the settings record.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  // Once the frame is known, gives the window the outer size asked for.
  void AdjustToFrame();
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void RecordLayout();
  void BuildMenu();
  void SetControlTexts();
  void UpdateMinimumSize();
  // Qt's own texts (the message boxes' buttons) in the current language,
  // where Qt's translations are installed.
  void UpdateQtTexts();
  QMargins FrameMargins() const;

  Env& env_;
  SettingsRecord& settings_;
  Texts& texts_;
  FileList& files_;
  // The run's view and the target of what the worker and the lookup post;
  // it goes after both.
  RunPanel run_panel_;
  // Stopped and joined first in the destructor, while the window is whole.
  std::unique_ptr<ThreadKillWorker> worker_;
  KillRun kill_run_;
  // Stored beside the settings record, at once when changed.
  ExtraOptions& extra_options_;
  // Who holds the files of busy rows, looked for off the window's thread.
  std::unique_ptr<HolderLookup> holders_;

  QWidget* client_ = nullptr;
  QTableView* list_ = nullptr;
  FileListModel* model_ = nullptr;
  QProgressBar* file_bar_ = nullptr;
  QProgressBar* total_bar_ = nullptr;
  QFrame* read_only_swatch_ = nullptr;
  QFrame* hidden_swatch_ = nullptr;
  QLabel* read_only_label_ = nullptr;
  QLabel* hidden_label_ = nullptr;
  QPushButton* exit_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* kill_ = nullptr;
  QCheckBox* process_read_only_ = nullptr;
  QCheckBox* delete_files_ = nullptr;
  PartsStatusBar* status_ = nullptr;
  std::map<int, QWidget*> controls_;
  std::map<int, QAction*> actions_;

  LayoutTable layout_;
  QTranslator qt_texts_;
  bool qt_texts_installed_ = false;
  QPointer<AboutWindow> about_;
  // Outer size asked for by ShowPlaced, applied again once the window
  // manager's frame is known.
  QSize wanted_outer_size_;
  bool frame_adjusted_ = false;
  bool worker_abandoned_ = false;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_MAIN_WINDOW_H_
