// The Win32 program's one permanent window: a modeless dialog made from
// dialog resource 1, completed with the file list, the two progress bars,
// the legend swatches and the status bar, with its menu. It is the view of
// the core's MainController: it draws what the controller says and hands it
// every command, key, drop, timer and close.

#ifndef QUILVARDEN_UI_WIN32_MAIN_WINDOW_H_
#define QUILVARDEN_UI_WIN32_MAIN_WINDOW_H_

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/controller/main_view.h"
#include "core/window/layout.h"
#include "ui/win32/about_window.h"
#include "ui/win32/file_list_view.h"
#include "ui/win32/save_dialog.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

// The main window's timers (the About window has its own, on itself).
constexpr UINT_PTR kTimerRunTick = 1;
constexpr UINT_PTR kTimerProgressPoll = 3;

// The message the window is posted when a task was handed to Post.
constexpr UINT kMessageRunPosted = WM_APP + 1;

// Shows a message box and returns the button chosen (IDYES, IDOK, ...), as
// MessageBoxW does. Tests put their own in its place to see what is asked.
using MessageBoxFunction =
    std::function<int(HWND owner, const std::wstring& text,
                      const std::wstring& caption, UINT flags)>;

// A close that the controller decides for closes the About window and
// destroys the window; the object lives on without it.
class MainWindow final : public MainView {
 public:
  // `controller` must outlive the window.
  MainWindow(HINSTANCE instance, MainController& controller);
  // Detaches the controller first: the file in flight stops and the worker
  // is waited for while the window still takes what it posts.
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window from its template and attaches it to the
  // controller, places it where the controller says for the monitors there
  // are, shows it, maximized and with the column widths as the record
  // holds them, and accepts drops. False when the window cannot be made.
  bool Create();

  // Whether `message` is for this window's dialog manager (keyboard
  // navigation); the message loop then does not dispatch it itself.
  bool PreTranslate(MSG* message);

  HWND hwnd() const { return hwnd_; }
  HWND Control(int id) const;
  const LayoutTable& Layout() const { return layout_; }
  AboutWindow& About() { return about_; }
  void SetMessageBox(MessageBoxFunction function) {
    message_box_ = std::move(function);
  }
  void SetSaveDialog(SaveDialogFunction function) {
    save_dialog_ = std::move(function);
  }
  // At the session's end (WM_ENDSESSION with TRUE) the window closes
  // through MainController::EndSession, then `ended` runs, before the
  // window answers the system.
  void SetSessionEnded(std::function<void()> ended) {
    session_ended_ = std::move(ended);
  }

  // MainView.
  void SetControlText(int id, const std::string& text) override;
  void SetColumnHeader(int column, const std::string& text) override;
  void ShowTotals(const std::string& files, const std::string& size) override;
  void ShowActivity(const std::string& text) override;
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
  // A system message box takes no new text while it is open: false, and
  // the controller tells what is new once it is closed.
  bool UpdateMessage(const MessageRequest&) override { return false; }
  void StartTimer(ViewTimer timer, int interval_ms) override;
  void StopTimer(ViewTimer timer) override;
  void OpenAbout(Language language) override;
  void RunOptionDialog(OptionDialogId dialog,
                       SettingsRecord* settings) override;
  // GetSaveFileNameW (save_dialog.h), owned by the window.
  bool AskSavePath(const SaveRequest& request, std::string* path,
                   size_t* type) override;
  ClosingState ReadClosingState() override;
  void RequestClose() override;
  // Any thread. Tasks posted while there is no window wait for a window
  // that never comes.
  void Post(std::function<void()> task) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wparam,
                                     LPARAM lparam);
  INT_PTR Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Initialise();
  INT_PTR Notify(NMHDR* header);
  void SetStatusPart(int part, const std::string& text);
  // Runs, in order, the tasks posted so far.
  void RunPosted();
  void Close();
  // The session ends: closes as the close box does, then tells the host.
  void EndSession();
  // Sets the dialog's window handle, under the lock Post reads it with.
  void SetWindow(HWND hwnd);

  HINSTANCE instance_;
  MainController& controller_;
  FileListView list_;
  HWND hwnd_ = nullptr;
  HBRUSH read_only_brush_ = nullptr;
  HBRUSH hidden_brush_ = nullptr;
  HICON icon_ = nullptr;
  HICON small_icon_ = nullptr;
  LayoutTable layout_;
  AboutWindow about_;
  MessageBoxFunction message_box_;
  SaveDialogFunction save_dialog_;
  std::function<void()> session_ended_;

  // hwnd_ is written under posted_mu_ and read under it by Post.
  std::mutex posted_mu_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_MAIN_WINDOW_H_
