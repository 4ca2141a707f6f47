// The program's one permanent window: the file list, its progress bars,
// legend, buttons, check boxes, status bar and menu, as the view of the
// core's MainController.

#ifndef QUILVARDEN_UI_QT_MAIN_WINDOW_H_
#define QUILVARDEN_UI_QT_MAIN_WINDOW_H_

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTranslator>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/controller/main_view.h"
#include "core/window/layout.h"
#include "ui/qt/dialogs/about_window.h"
#include "ui/qt/window_frame.h"
#include "ui/qt/window_parts.h"

class QAction;
class QCheckBox;
class QMenu;
class QMessageBox;
class QMimeData;
class QTableView;
class QTimer;

namespace quilvarden {

class FileListModel;
class PartsStatusBar;

// The object names of the window's two timers.
inline constexpr char kRunTickName[] = "runTick";
inline constexpr char kProgressPollName[] = "progressPoll";

// The window draws what the controller says and forwards what the user
// does; it holds no rule of its own. Closing it (close box, "Exit", the
// window manager) goes to the controller, which records the window's state
// in the settings record; the window then emits Closed().
class MainWindow : public QMainWindow, public MainView {
  Q_OBJECT
 public:
  // Builds the controls and attaches to `controller`, which must outlive
  // the window.
  explicit MainWindow(MainController& controller);
  // Detaches from the controller first: the file in flight stops and the
  // worker is waited for while the window is whole.
  ~MainWindow() override;

  // Places the window where the controller says for the screens there are
  // (primary first), shows it, maximized when stored so, and sets the
  // column widths from the record.
  void ShowPlaced();
  // Places every recorded control for a client area of `width` x `height`.
  void ApplyLayout(int width, int height);

  // The shortest time between two drawings of the window.
  static constexpr int kFrameMs = 16;

  // What tests and the application look at.
  QWidget* Control(int id) const;
  QAction* MenuAction(int command) const;
  const LayoutTable& Layout() const { return layout_; }
  AboutWindow* About() const { return about_; }
  MainController& Controller() { return controller_; }

  // MainView.
  void SetControlText(int id, const std::string& text) override;
  void SetColumnHeader(int column, const std::string& text) override;
  void ShowTotals(const std::string& files, const std::string& size) override;
  void ShowActivity(const std::string& text) override;
  void ActivityShown(Activity activity) override;
  void ShowMenu(Language language, const std::vector<MenuEntry>& menu) override;
  void SetMenuChecked(int command, bool checked) override;
  void EnableMenuCommand(int command, bool enabled) override;
  void ShowLanguage(Language language) override;
  void ShowControl(int id, bool shown) override;
  void EnableControl(int id, bool enabled) override;
  bool IsChecked(int id) override;
  void SetChecked(int id, bool checked) override;
  void ShowBar(int id, const BarRange& range) override;
  bool Ask(const MessageRequest& request) override;
  bool UpdateMessage(const MessageRequest& request) override;
  void StartTimer(ViewTimer timer, int interval_ms) override;
  void StopTimer(ViewTimer timer) override;
  void OpenAbout(Language language) override;
  void RunOptionDialog(OptionDialogId dialog,
                       SettingsRecord* settings) override;
  bool AskSavePath(const SaveRequest& request, std::string* path,
                   size_t* type) override;
  ClosingState ReadClosingState() override;
  void RequestClose() override;
  void Post(std::function<void()> task) override;

 signals:
  // The window has closed and its state is in the settings record.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Draws the window at most once per kFrameMs, however many rows, bars and
  // texts changed meanwhile: a request to draw that comes sooner waits for
  // the end of the frame, where one drawing serves every change since.
  bool event(QEvent* event) override;

 private:
  void BuildControls();
  void BuildTimers();
  void RecordLayout();
  QTimer* TimerOf(ViewTimer timer) const;

  MainController& controller_;
  QWidget* client_ = nullptr;
  QTableView* list_ = nullptr;
  FileListModel* model_ = nullptr;
  PartsStatusBar* status_ = nullptr;
  QTimer* run_tick_ = nullptr;
  QTimer* progress_poll_ = nullptr;
  // When the window was last drawn, and the draw that waits for the end of
  // the frame.
  QElapsedTimer last_drawn_;
  QTimer* frame_timer_ = nullptr;
  std::map<int, QWidget*> controls_;
  std::map<int, QAction*> actions_;
  std::vector<QMessageBox*> open_boxes_;  // innermost last
  LayoutTable layout_;
  QTranslator qt_texts_;
  bool qt_texts_installed_ = false;
  QPointer<AboutWindow> about_;
  // Where the window shows, frame included; a child of the window.
  FramedPlacement* placement_;
  BenchLog bench_log_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_MAIN_WINDOW_H_
