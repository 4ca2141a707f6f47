// The main window's side of a run: the questions the run asks, what it shows
// on the window's controls, its two timers, the calls posted to the window's
// thread, and the listing of dropped or handed-over paths with its messages.

#ifndef QUILVARDEN_UI_QT_RUN_PANEL_H_
#define QUILVARDEN_UI_QT_RUN_PANEL_H_

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/engine/kill_run.h"
#include "core/engine/kill_worker.h"
#include "core/engine/run_view.h"
#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "core/texts/string_table.h"

class QCheckBox;
class QMimeData;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace quilvarden {

class FileListModel;
class PartsStatusBar;

// The object names of the panel's timers, children of its window.
inline constexpr char kRunTickName[] = "runTick";
inline constexpr char kProgressPollName[] = "progressPoll";

// Every member is called on the window's thread, except Post (any thread).
class RunPanel final : public RunView, public UiPost {
 public:
  // The controls the window made, on which the run is shown. The window
  // owns them, and they live as long as the panel.
  struct Controls {
    PartsStatusBar* status = nullptr;
    QProgressBar* file_bar = nullptr;
    QProgressBar* total_bar = nullptr;
    QPushButton* stop = nullptr;
    QPushButton* clear = nullptr;
    QPushButton* kill = nullptr;
    QCheckBox* process_read_only = nullptr;
    QCheckBox* delete_files = nullptr;
    // May stay null. When set, the rows it still shows as removed are taken
    // out before the totals are shown, so the list shows the rows counted.
    FileListModel* model = nullptr;
  };

  // `window` is the parent of the panel's timers, the owner of the message
  // boxes the run asks with one and the source of their font, and runs the
  // calls posted while it lives. `texts` and `files` must outlive the panel.
  RunPanel(QWidget& window, Texts& texts, FileList& files);
  ~RunPanel() override;
  RunPanel(const RunPanel&) = delete;
  RunPanel& operator=(const RunPanel&) = delete;

  // Hands over the window's controls and the run that the timers tick and
  // the listings go to. Called once, before any RunView member or listing.
  void Attach(const Controls& controls, KillRun& run);

  // The window has closed: both timers stop and are not armed again, and
  // no more paths are listed.
  void WindowClosed();
  bool window_closed() const { return window_closed_; }

  // Lists `paths` exactly as a drop of them: the rows and the totals, then
  // the table-full message and one message when anything was left out.
  // `handed_off`: the files came from a second start; during a run the new
  // rows wait, queued, for the next run.
  void ListPaths(const std::vector<std::string>& paths, bool handed_off);

  // Whether `mime` carries a list of files (text/uri-list) for the window.
  static bool TakesDrop(const QMimeData& mime);
  // Takes the files of a drop whose TakesDrop is true: they are listed,
  // exact bytes and all, once the drop has finished for its source.
  void Drop(const QMimeData& mime);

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

  // UiPost: a queued call on the window's thread, dropped if the window
  // goes first.
  void Post(std::function<void()> task) override;

 private:
  // A message box owned by the window when `owned`; `icon` is a
  // QMessageBox::Icon and `buttons` are QMessageBox::StandardButtons.
  // Returns the button pressed.
  int ShowMessage(bool owned, int icon, const QString& caption,
                  const QString& text, int buttons);
  void ShowNotListed(const DropReport& report);

  QWidget& window_;
  Texts& texts_;
  FileList& files_;
  Controls controls_;
  KillRun* run_ = nullptr;
  // Children of the window, so they are found by their object names; the
  // panel deletes them when it goes.
  QTimer* run_tick_ = nullptr;
  QTimer* progress_timer_ = nullptr;
  bool window_closed_ = false;
  // Benchmark hook, for bench/window_kill.sh only: the file named by the
  // environment variable QUILVARDEN_BENCH_LOG when the panel was made, or
  // empty. When set, every activity the status bar shows is appended to it
  // as one line "<steady clock, ns> <activity>" once the window has
  // handled what led to it. Empty (unset), it does nothing at all.
  QString bench_log_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_RUN_PANEL_H_
