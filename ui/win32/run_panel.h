// The main window's side of a run: the questions the run asks, what it shows
// on the window's controls, its two timers, the calls posted to the window's
// thread, and the listing of dropped or handed-over paths with its messages.

#ifndef QUILVARDEN_UI_WIN32_RUN_PANEL_H_
#define QUILVARDEN_UI_WIN32_RUN_PANEL_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/engine/kill_run.h"
#include "core/engine/kill_worker.h"
#include "core/engine/run_view.h"
#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "core/texts/string_table.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

// Timers of the main window.
constexpr UINT_PTR kTimerKill = 1;      // the run tick
constexpr UINT_PTR kTimerProgress = 3;  // polls the file in flight

// The message the window is posted when a task was handed to Post; the
// window answers it with RunPanel::RunPosted.
constexpr UINT kMessageRunPosted = WM_APP + 1;

// Shows a message box and returns the button chosen (IDYES, IDOK, ...), as
// MessageBoxW does. Tests put their own in its place to see what is asked.
using MessageBoxFunction =
    std::function<int(HWND owner, const std::wstring& text,
                      const std::wstring& caption, UINT flags)>;

// Every member is called on the window's thread, except Post (any thread).
class RunPanel final : public RunView, public UiPost {
 public:
  // The controls the window made at run time, on which the run is shown;
  // the buttons and check boxes are the dialog's own items.
  struct Controls {
    HWND status = nullptr;
    HWND file_bar = nullptr;
    HWND total_bar = nullptr;
  };

  // `texts` and `files` must outlive the panel.
  RunPanel(Texts& texts, FileList& files);
  RunPanel(const RunPanel&) = delete;
  RunPanel& operator=(const RunPanel&) = delete;

  // The window's dialog from its WM_INITDIALOG, null again from its
  // WM_NCDESTROY. Tasks posted while there is none wait for the next post
  // to a window.
  void SetWindow(HWND hwnd);
  // Hands over the window's controls and the run that the listings go to.
  // Called once the controls are made, before any RunView member or
  // listing.
  void Attach(const Controls& controls, KillRun& run);
  void SetMessageBox(MessageBoxFunction function) {
    message_box_ = std::move(function);
  }

  // The window is closing: both timers stop and are not set again, and no
  // more paths are listed.
  void WindowClosed();
  bool window_closed() const { return window_closed_; }

  // Lists `paths` (UTF-8, as the system names them) exactly as a drop of
  // them: the rows and the totals, then the table-full message and one
  // message when anything was left out. `handed_off`: the files came from a
  // second start; during a run the new rows wait for the next run.
  void ListPaths(const std::vector<std::string>& paths, bool handed_off);
  // Takes the files of a WM_DROPFILES: the drop is finished for its source,
  // then they are listed.
  void Drop(HDROP drop);

  // Runs, in order, the tasks posted so far.
  void RunPosted();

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

 private:
  int Ask(HWND owner, const std::string& text, const std::string& caption,
          UINT flags);
  void SetStatusPart(int part, const std::wstring& text);
  void ShowNotListed(const DropReport& report);

  Texts& texts_;
  FileList& files_;
  Controls controls_;
  KillRun* run_ = nullptr;
  MessageBoxFunction message_box_;
  bool window_closed_ = false;

  // Written on the window's thread under posted_mu_, read under it by Post.
  HWND hwnd_ = nullptr;
  std::mutex posted_mu_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_RUN_PANEL_H_
