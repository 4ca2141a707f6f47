// The main window's controller: the one place where the window's commands,
// its close, the listing of dropped or handed-over paths and what the run
// shows are decided, for every front end. It owns the run, its worker
// thread and the lookup of who holds busy files; a front end's window is
// its MainView and only draws and forwards.

#ifndef QUILVARDEN_CORE_CONTROLLER_MAIN_CONTROLLER_H_
#define QUILVARDEN_CORE_CONTROLLER_MAIN_CONTROLLER_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/controller/drop_listing.h"
#include "core/controller/main_view.h"
#include "core/engine/drop_walker.h"
#include "core/engine/fill_pool.h"
#include "core/engine/holder_lookup.h"
#include "core/engine/kill_run.h"
#include "core/engine/kill_worker.h"
#include "core/engine/run_view.h"
#include "core/env.h"
#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "core/report/run_recorder.h"
#include "core/settings/extra_options.h"
#include "core/settings/settings_record.h"
#include "core/texts/string_table.h"
#include "core/window/layout.h"
#include "core/window/placement.h"

namespace quilvarden {

// The question "K I L L" asks before a run, in the texts' language: the
// start confirmation, with how many listed files have other names, and one
// line per kind of storage where overwriting cannot reach every copy, with
// how many listed files are on it. The user decides; nothing is refused.
std::string StartQuestion(const Texts& texts, const FileList& files);

// What the view does with a close of the window.
enum class CloseDecision : uint8_t {
  kStayOpen,       // a file is in flight: the window closes itself later
  kClose,          // the state is in the settings record: close now
  kAlreadyClosed,  // an earlier close decided it
};

// Every member is called on the window's thread. The worker, the walker of
// drops and the holder lookup post their results to the controller, which
// runs each, in the order posted, from a task it hands to the view's Post
// (or itself, while the session ends).
class MainController final : private RunView,
                             private ListingView,
                             private UiPost,
                             private FileListObserver {
 public:
  // Every reference must outlive the controller. `extra` holds the options
  // stored beside the record, as loaded at start. The run hands its files
  // to `worker` when one is given (it must outlive the controller), else to
  // a thread of the controller's own, so the window never waits for the
  // disk. Drops are walked by `walker` when one is given (it must outlive
  // the controller), else by a thread of the controller's own.
  MainController(Env& env, SettingsRecord& settings, Texts& texts,
                 FileList& files, FillPool& fill, ExtraOptions& extra,
                 KillWorker* worker = nullptr, DropWalker* walker = nullptr);
  // Stops the file in flight and the walk, and waits for the worker and
  // the walker, unless Detach did.
  ~MainController() override;
  MainController(const MainController&) = delete;
  MainController& operator=(const MainController&) = delete;

  // Hands over the window: shows every text, the totals, the check boxes
  // from the record and the menu on it. `list`, when set, is told of every
  // change of the rows (the view's list). Called once, before any other
  // member but the accessors.
  void Attach(MainView& view, FileListObserver* list);
  // The window goes: the file in flight and the walk stop, the worker, the
  // walker and the holder lookup are waited for, and nothing reaches the
  // view any more. Every later member does nothing. The view calls it
  // before it goes.
  void Detach();

  // Where the window opens: on the screen the record's placement is on,
  // or the first (the primary one) when it is on none, a first start with
  // the template's client size at the dialog's `base` units; the placement
  // used is written back into the record.
  WindowBox Placement(const std::vector<ScreenArea>& screens,
                      DialogBaseUnits base = {});

  // A button or menu command by its id; unknown ones do nothing.
  void Command(int id);
  // A timer the view was asked to start has fired.
  void TimerFired(ViewTimer timer);
  // The Delete key on row `index` of the list (an index past the list, as
  // for a row the run has just deleted, does nothing).
  void RemoveRow(size_t index);

  // Lists `paths` exactly as a drop of them, walked off the window's
  // thread (DropListing): the rows arrive in batches, the totals follow each
  // batch, and once the walk has ended come the table-full message and one
  // message when anything was left out (while that message is open, what
  // later listings leave out joins it, or, where the view cannot change an
  // open box, is told in one more box once it is closed). A drop made while
  // a walk runs waits behind it. "Clear list", STOP, Exit and the close box
  // give up the walk and the drops behind it. `handed_off`: the files came from
  // a second start; during a run the new rows wait, queued, for the next run.
  // Nothing is listed once closed.
  void ListPaths(const std::vector<std::string>& paths, bool handed_off);
  // A drop is being listed, waits to be, or its messages are open.
  bool listing() const { return listing_->listing(); }
  // A drop is being walked or waits to be (its messages aside).
  bool walking() const { return listing_->walking(); }

  // The window is being closed (close box, "Exit", the window manager, the
  // session's end). A file in flight stops, and the window stays until the
  // worker lets go of it; a walk is given up, and the window stays until
  // the walker lets go of it (no file starts meanwhile). A second close
  // while it waits gives up on the walker, and on the worker once the
  // worker has made no progress for KillRun::kStallMs (see
  // worker_abandoned): while the file is still being written, the second
  // close waits as the first did, and the window closes without the worker
  // should it stall later. Otherwise the window's placement, check boxes and
  // column widths go into the record, a run ends between two files, both
  // timers stop, and the window is to close.
  CloseDecision CloseRequested();

  // The session ends (the user logs off, the system shuts down): the
  // window closes as by its close box, and this returns only once it has,
  // since the process may be ended as soon as the view has answered. A
  // file in flight stops as on STOP: it keeps its name and its row says
  // "Stopped part way"; no later file starts. What the worker posts is run
  // here while it is waited for, for up to `wait_ms`; a worker that has not
  // let go of its file by then is given up on, as by a second close. A
  // close box already waiting for the worker waits on here. Nothing is
  // stored: the program's end stores the record.
  void EndSession(uint32_t wait_ms = kSessionEndWaitMs);
  // As long as the file system may keep a file waiting before the row says
  // so (KillRun::kStallMs).
  static constexpr uint32_t kSessionEndWaitMs = KillRun::kStallMs;

  bool closed() const { return closed_; }
  // The window was closed a second time while the worker still held a file
  // and had made no progress for KillRun::kStallMs, or while the walker
  // held a walk, or the session's end waited for the worker in vain (a file
  // system that does not answer): the process must end without waiting for
  // them, and the file is left as it is.
  bool worker_abandoned() const { return worker_abandoned_; }

  KillRun& run() { return *run_; }
  // The rows the view's list shows.
  const FileList& files() const { return files_; }
  const HolderLookup* holders() const { return holders_.get(); }
  const Texts& texts() const { return texts_; }
  FileList& files() { return files_; }
  const SettingsRecord& settings() const { return settings_; }
  // The report of the last run, as "Save report..." would write it.
  RunReport LastRunReport() const { return recorder_.Report(files_); }

 private:
  // Every text of the window and its menu, in the texts' language.
  void ShowTexts();
  void ShowMenu();
  void SwitchTo(Language language);
  // The message of what listings left out (see ListPaths).
  void TellLeftOut(const DropReport& report);
  static void JoinLeftOut(DropReport* into, const DropReport& more);
  // A dialog that may change what a file's job is made from, run while no
  // job is handed ahead to the worker.
  void RunHeld(OptionDialogId dialog);
  // "Save report...": asks where, in which form, and writes the last run's
  // report there; a failure is told and changes nothing.
  void SaveReport();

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
  void FileStarted(size_t index) override;
  void FileEnded(size_t index, const KillJobOutcome& outcome) override;

  // ListingView (ShowListTotals is the RunView's).
  void ShowListingReport(const DropReport& report) override;
  void ShowListingStalled(bool stalled) override;
  void SetListingPolling(bool on) override;
  void ListingLetGo() override;
  // The progress poll runs while the run or the listing asks for it.
  void UpdatePolling();

  // UiPost: any thread.
  void Post(std::function<void()> task) override;
  // Runs the first task posted and not yet run; false when there is none.
  bool RunOnePosted();

  // FileListObserver: the holder lookup hears of every status, then the
  // view's list.
  void RowsInserted(size_t first, size_t count) override;
  void RowChanged(size_t index) override;
  void RowRemoved(size_t index) override;
  void RowsCleared() override;

  Env& env_;
  SettingsRecord& settings_;
  Texts& texts_;
  FileList& files_;
  ExtraOptions& extra_options_;
  MainView* view_ = nullptr;
  FileListObserver* list_ = nullptr;
  std::unique_ptr<KillWorker> own_worker_;
  std::unique_ptr<KillRun> run_;
  std::unique_ptr<HolderLookup> holders_;
  std::unique_ptr<DropWalker> own_walker_;
  std::unique_ptr<DropListing> listing_;
  // The report of the last run, gathered as it goes.
  RunRecorder recorder_;
  bool run_polling_ = false;      // the run asks for the progress poll
  bool listing_polling_ = false;  // the listing asks for it
  // The run's activity text, shown again once a stalled walk goes on.
  std::string activity_text_;
  bool listing_stalled_ = false;       // the activity field tells of the walk
  bool close_waits_for_walk_ = false;  // a close waits for the walker
  // Shared with every task posted to the view: false once detached. Read
  // and written on the window's thread only.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool closed_ = false;
  bool detached_ = false;
  // The message of what was left out is open; the counts it shows, and
  // those it could not show yet.
  bool left_out_open_ = false;
  DropReport left_out_shown_;
  DropReport left_out_unshown_;
  bool worker_abandoned_ = false;
  // The session's end has waited for the worker: a close goes without it.
  bool ending_session_ = false;
  // Tasks posted and not yet run, in order; any thread.
  std::mutex posted_mu_;
  std::condition_variable posted_ready_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CONTROLLER_MAIN_CONTROLLER_H_
