// The Win32 program's one permanent window: a modeless dialog made from
// dialog resource 1, completed with the file list, the two progress bars,
// the legend swatches and the status bar, with its menu.

#ifndef QUILVARDEN_UI_WIN32_MAIN_WINDOW_H_
#define QUILVARDEN_UI_WIN32_MAIN_WINDOW_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/holder_lookup.h"
#include "core/engine/kill_run.h"
#include "core/engine/kill_worker.h"
#include "core/engine/run_view.h"
#include "core/env.h"
#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "core/shell/extra_options.h"
#include "core/shell/language.h"
#include "core/shell/settings_record.h"
#include "core/shell/string_table.h"
#include "core/window/layout.h"
#include "ui/win32/about_window.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

// Menu commands of menus 1 and 2.
enum MenuCommand : int {
  kCommandAbout = 50001,
  kCommandRussian = 50002,
  kCommandEnglish = 50003,
  kCommandOneInstance = 50004,
  kCommandFunnyMessage = 50005,
  kCommandPasses = 50006,
  kCommandVerify = 50007,  // "Verify after writing", stored at once
};

// Timers of the main window.
constexpr UINT_PTR kTimerKill = 1;      // timer 1 of the run
constexpr UINT_PTR kTimerProgress = 3;  // polls the file in flight

// Shows a message box and returns the button chosen (IDYES, IDOK, ...), as
// MessageBoxW does. Tests put their own in its place to see what is asked.
using MessageBoxFunction =
    std::function<int(HWND owner, const std::wstring& text,
                      const std::wstring& caption, UINT flags)>;

// The main window. It holds references to the program-wide state that the
// application owns and owns the run control, for which it is the view. Each
// file of a run is written on the worker's thread; its completion comes
// back to the window's thread as a posted message. Closing the window
// (close box, "Exit", Alt+F4) copies its placement, check boxes and column
// widths into the settings record and destroys it; the destruction posts
// the quit message that ends the message loop.
class MainWindow final : public RunView,
                         public UiPost,
                         public FileListObserver {
 public:
  // `extra` holds the options stored beside the record, as loaded at start;
  // the window's menu changes and stores them.
  MainWindow(HINSTANCE instance, Env& env, SettingsRecord& settings,
             Texts& texts, FileList& files, FillPool& fill,
             ExtraOptions& extra);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window from its template, places it from the settings
  // record (clamped to the work area of its monitor), shows it and accepts
  // drops. False when the window cannot be made.
  bool Create();

  // Lists `paths` (UTF-8, as the system names them) exactly as a drop of
  // them: the rows and the totals, then the table-full message and one
  // message when anything was left out. `handed_off`: the files came from a
  // second start; during a run the new rows wait for the next run.
  void AcceptPaths(const std::vector<std::string>& paths,
                   bool handed_off = false);

  // Whether `message` is for this window's dialog manager (keyboard
  // navigation); the message loop then does not dispatch it itself.
  bool PreTranslate(MSG* message);

  HWND hwnd() const { return hwnd_; }
  HWND Control(int id) const;
  KillRun& Run() { return kill_run_; }
  const LayoutTable& Layout() const { return layout_; }
  AboutWindow& About() { return about_; }
  bool IsClosed() const { return closed_; }
  // The window was closed a second time while the worker still held a file
  // (a file system that does not answer): the process must end without
  // waiting for the worker.
  bool WorkerAbandoned() const { return worker_abandoned_; }
  void SetMessageBox(MessageBoxFunction function) {
    message_box_ = std::move(function);
  }
  // Whether destroying the window posts the quit message (on by default).
  void SetQuitOnDestroy(bool quit) { quit_on_destroy_ = quit; }

  // RunView.
  bool ConfirmStart() override;
  bool AskAllowReadOnly() override;
  bool AskExit() override;
  bool ProcessReadOnlyChecked() override;
  void CheckProcessReadOnly() override;
  bool DeleteFilesChecked() override;
  void ShowActivity(Activity activity) override;
  void ShowRunning(bool running) override;
  void ShowListTotals() override;
  void SetFileProgress(uint64_t done, uint64_t total) override;
  void SetTotalProgress(uint64_t done, uint64_t total) override;
  void ArmRunTick(int interval_ms) override;
  void CancelRunTick() override;
  void SetProgressPolling(bool on) override;
  void CloseMainWindow() override;

  // UiPost: any thread; the task runs on the window's thread.
  void Post(std::function<void()> task) override;

  // FileListObserver: the virtual list follows the rows.
  void RowsInserted(size_t first, size_t count) override;
  void RowChanged(size_t index) override;
  void RowRemoved(size_t index) override;
  void RowsCleared() override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wparam,
                                     LPARAM lparam);
  INT_PTR Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Initialise();
  void BuildControls();
  void RecordLayout();
  void BuildMenu();
  void SetControlTexts();
  void Place();
  void ApplyLayout(int width, int height);
  void Command(int id);
  void SwitchTo(Language language);
  INT_PTR Notify(NMHDR* header);
  LRESULT RowCustomDraw(NMLVCUSTOMDRAW* draw) const;
  void FillDisplayInfo(NMLVDISPINFOW* info);
  // The row's tooltip: for the status column the status text, else the
  // whole path and what the core adds about the file.
  void FillInfoTip(NMLVGETINFOTIPW* tip) const;
  void Drop(HDROP drop);
  void Close();
  void RunPostedTasks();
  void ShowNotListed(const DropReport& report);
  int Ask(HWND owner, const std::string& text, const std::string& caption,
          UINT flags);
  void SetStatusPart(int part, const std::wstring& text);

  HINSTANCE instance_;
  Env& env_;
  SettingsRecord& settings_;
  Texts& texts_;
  FileList& files_;
  ExtraOptions& extra_options_;
  std::unique_ptr<ThreadKillWorker> worker_;
  KillRun kill_run_;

  HWND hwnd_ = nullptr;
  HWND list_ = nullptr;
  HWND file_bar_ = nullptr;
  HWND total_bar_ = nullptr;
  HWND read_only_swatch_ = nullptr;
  HWND hidden_swatch_ = nullptr;
  HWND status_ = nullptr;
  HBRUSH read_only_brush_ = nullptr;
  HBRUSH hidden_brush_ = nullptr;
  HICON icon_ = nullptr;
  HICON small_icon_ = nullptr;
  LayoutTable layout_;
  AboutWindow about_;
  MessageBoxFunction message_box_;
  // The text handed to the list for the cell it asked for last.
  std::wstring cell_text_;

  std::mutex posted_mu_;
  std::deque<std::function<void()>> posted_;
  // Who holds the files of busy rows; it posts its answers, so it comes
  // after what Post uses, and goes before the window does.
  std::unique_ptr<HolderLookup> holders_;

  bool closed_ = false;
  bool worker_abandoned_ = false;
  bool quit_on_destroy_ = true;
};

// The message the window posts to itself when a task was handed to Post.
constexpr UINT kMessageRunPosted = WM_APP + 1;

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_MAIN_WINDOW_H_
