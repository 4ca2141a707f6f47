#include "core/controller/main_controller.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/filelist/drop_intake.h"
#include "core/program/program.h"
#include "core/report/report_texts.h"
#include "core/texts/group_digits.h"
#include "core/texts/storage_texts.h"
#include "core/window/layout.h"
#include "core/window/main_template.h"
#include "core/window/menu_commands.h"
#include "core/window/progress_scale.h"

namespace quilvarden {

namespace {

// How often the file in flight is polled for its progress.
constexpr int kProgressPollMs = 50;

constexpr int kColumnHeaderSlots[3] = {kSlotFilenameHeader, kSlotSizeHeader,
                                       kSlotStatusHeader};

MenuEntry Item(std::string_view label, int command, bool checkable = false,
               bool checked = false, bool enabled = true) {
  MenuEntry entry;
  entry.command = command;
  entry.label = std::string(label);
  entry.checkable = checkable;
  entry.checked = checked;
  entry.enabled = enabled;
  return entry;
}

MenuEntry Popup(std::string_view label, std::vector<MenuEntry> items) {
  MenuEntry entry;
  entry.label = std::string(label);
  entry.items = std::move(items);
  return entry;
}

}  // namespace

std::string StartQuestion(const Texts& texts, const FileList& files) {
  return StartConfirmation(texts, files.LinkedRowCount()) +
         StorageConfirmLines(texts.language(), files.StorageRowCounts());
}

MainController::MainController(Env& env, SettingsRecord& settings, Texts& texts,
                               FileList& files, FillPool& fill,
                               ExtraOptions& extra, KillWorker* worker,
                               DropWalker* walker)
    : env_(env),
      settings_(settings),
      texts_(texts),
      files_(files),
      extra_options_(extra),
      own_worker_(worker == nullptr
                      ? std::make_unique<ThreadKillWorker>(
                            env, fill, static_cast<UiPost&>(*this))
                      : nullptr),
      run_(std::make_unique<KillRun>(
          env, settings, files, fill, static_cast<RunView&>(*this),
          worker == nullptr ? own_worker_.get() : worker)),
      holders_(
          std::make_unique<HolderLookup>(env, static_cast<UiPost&>(*this))),
      own_walker_(walker == nullptr ? std::make_unique<ThreadDropWalker>(
                                          env, static_cast<UiPost&>(*this))
                                    : nullptr),
      listing_(std::make_unique<DropListing>(
          env, files, *run_, settings,
          walker == nullptr ? *own_walker_ : *walker,
          static_cast<ListingView&>(*this))),
      recorder_(env) {
  // A run of many small files shows no more than a person can follow.
  run_->SetUpdateInterval(kScreenUpdateIntervalMs);
  run_->SetVerifyAfterWriting(extra_options_.verify_after_writing());
}

MainController::~MainController() { Detach(); }

void MainController::Attach(MainView& view, FileListObserver* list) {
  view_ = &view;
  list_ = list;
  files_.SetObserver(this);
  view.ShowLanguage(settings_.language);
  ShowTexts();
  view.ShowActivity(std::string());
  view.ShowControl(kIdStop, false);
  view.SetChecked(kIdProcessReadOnly, settings_.processReadOnly == 1);
  view.SetChecked(kIdDeleteFiles, settings_.deleteFiles == 1);
}

void MainController::Detach() {
  if (detached_) return;
  detached_ = true;
  closed_ = true;
  *alive_ = false;
  listing_->Detach();
  // The file in flight and the walk stop, and the worker and the walker
  // are waited for while the view still takes what they post; then nothing
  // more is posted.
  own_worker_.reset();
  own_walker_.reset();
  holders_.reset();
  if (view_ != nullptr) {
    view_->StopTimer(ViewTimer::kRunTick);
    view_->StopTimer(ViewTimer::kProgressPoll);
  }
  files_.SetObserver(nullptr);
  list_ = nullptr;
  view_ = nullptr;
}

WindowBox MainController::Placement(const std::vector<ScreenArea>& screens,
                                    DialogBaseUnits base) {
  return screens.empty()
             ? PlaceWindow(ScreenArea{}, &settings_, base)
             : PlaceWindow(screens[ScreenForPlacement(settings_, screens)],
                           &settings_, base);
}

void MainController::ShowTexts() {
  for (const MainControl& c : MainTemplate().controls) {
    view_->SetControlText(c.id, MainControlText(c, texts_));
  }
  for (int i = 0; i < 3; ++i) {
    view_->SetColumnHeader(i, texts_.slot(kColumnHeaderSlots[i]));
  }
  ShowListTotals();
  ShowMenu();
}

void MainController::ShowMenu() {
  const Language language = settings_.language;
  const MenuTexts& t = MenuFor(language);
  const bool russian = language == Language::kRussian;
  std::vector<MenuEntry> menu;
  menu.push_back(Popup(
      t.options,
      {Popup(t.language, {Item(t.russian, kCommandRussian, true, russian),
                          Item(t.english, kCommandEnglish, true, !russian)}),
       Item(t.funny_message, kCommandFunnyMessage),
       Item(t.passes, kCommandPasses),
       Item(t.one_instance, kCommandOneInstance, true,
            settings_.oneInstance == 1),
       Item(VerifyMenuText(language), kCommandVerify, true,
            run_->verify_after_writing()),
       Item(SaveReportMenuText(language), kCommandSaveReport, false, false,
            recorder_.has_outcomes())}));
  menu.push_back(Popup(t.help, {Item(t.about, kCommandAbout)}));
  view_->ShowMenu(language, menu);
}

void MainController::Command(int id) {
  if (view_ == nullptr || closed_) return;
  switch (id) {
    case kIdClearList:
      // The list is cleared only between runs; so is its walk given up.
      if (!run_->running()) listing_->Cancel();
      run_->ClearList();
      break;
    case kIdKill:
      // Not while the window waits for the walker to let go: it is closing.
      if (!close_waits_for_walk_ && run_->StartKillRun()) {
        recorder_.RunStarted(
            SettingsOf(settings_, run_->verify_after_writing()));
        view_->EnableMenuCommand(kCommandSaveReport, false);
      }
      break;
    case kIdExit:
      run_->ConfirmExit();
      // The window closes once the file in flight is let go of.
      if (run_->closing()) listing_->Cancel();
      break;
    case kIdStop:
      if (run_->running()) listing_->Cancel();
      run_->StopKillRun();
      break;
    case kCommandAbout:
      view_->OpenAbout(settings_.language);
      break;
    case kCommandRussian:
      SwitchTo(Language::kRussian);
      break;
    case kCommandEnglish:
      SwitchTo(Language::kEnglish);
      break;
    case kCommandOneInstance:
      view_->SetMenuChecked(kCommandOneInstance,
                            ToggleOneInstance(env_, settings_));
      break;
    case kCommandVerify: {
      const bool on = ToggleVerifyAfterWriting(env_, extra_options_);
      run_->SetVerifyAfterWriting(on);
      view_->SetMenuChecked(kCommandVerify, on);
      break;
    }
    case kCommandFunnyMessage:
      RunHeld(OptionDialogId::kFunnyMessage);
      break;
    case kCommandPasses:
      RunHeld(OptionDialogId::kPasses);
      break;
    case kCommandSaveReport:
      SaveReport();
      break;
    default:
      break;
  }
}

void MainController::SwitchTo(Language language) {
  if (SwitchLanguage(env_, settings_, texts_, language)) {
    view_->ShowLanguage(language);
    ShowTexts();
  } else {
    // A check mark the menu moved by itself mirrors the language again.
    const bool russian = settings_.language == Language::kRussian;
    view_->SetMenuChecked(kCommandRussian, russian);
    view_->SetMenuChecked(kCommandEnglish, !russian);
  }
}

void MainController::RunHeld(OptionDialogId dialog) {
  run_->SettingsChanging();
  view_->RunOptionDialog(dialog, &settings_);
  run_->SettingsChanged();
}

void MainController::SaveReport() {
  if (!recorder_.has_outcomes()) return;
  const Language language = texts_.language();
  const ReportForm forms[] = {ReportForm::kText, ReportForm::kJson};
  SaveRequest request;
  request.caption = std::string(SaveReportCaption(language));
  const RunReport shown = recorder_.Report(files_);
  request.name = DefaultReportName(shown.heading.started, ReportForm::kText);
  for (const ReportForm form : forms) {
    request.types.push_back(
        SaveFileType{std::string(ReportTypeLabel(language, form)),
                     form == ReportForm::kJson ? "json" : "txt"});
  }
  std::string path;
  size_t type = 0;
  if (!view_->AskSavePath(request, &path, &type) || path.empty()) return;
  if (view_ == nullptr || closed_) return;
  const ReportForm form = type < 2 ? forms[type] : ReportForm::kText;
  // The name offered, left as it was while another type was chosen, takes
  // that type's extension.
  const PathStyle style = env_.path_style();
  size_t name_at = path.size();
  while (name_at > 0 && !IsPathSeparator(style, path[name_at - 1])) --name_at;
  if (form != ReportForm::kText &&
      path.compare(name_at, std::string::npos, request.name) == 0) {
    path = path.substr(0, name_at) +
           DefaultReportName(shown.heading.started, form);
  }
  // What the run holds once the dialog is answered: a run under way may
  // have gone on meanwhile.
  const FsStatus status = WriteReport(env_, path, recorder_.Report(files_),
                                      form, texts_.language());
  if (status == FsStatus::kOk) return;
  MessageRequest box;
  box.owned = true;
  box.icon = MessageIcon::kError;
  box.caption = texts_.slot(kSlotErrorCaption);
  box.text = SaveReportFailedText(texts_.language(), path, status);
  view_->Ask(box);
}

void MainController::TimerFired(ViewTimer timer) {
  if (view_ == nullptr) return;
  if (timer == ViewTimer::kRunTick) {
    run_->KillTimerTick();
  } else {
    run_->PollProgress();
    listing_->Poll();
  }
}

void MainController::RemoveRow(size_t index) {
  if (view_ == nullptr || index >= files_.size()) return;
  const std::string path = files_.row(index).path;
  const size_t before = files_.size();
  run_->RemoveRow(index);
  if (files_.size() < before) recorder_.RowRemoved(path);
}

void MainController::ListPaths(const std::vector<std::string>& paths,
                               bool handed_off) {
  if (view_ == nullptr || closed_ || close_waits_for_walk_) return;
  listing_->Add(paths, handed_off);
}

void MainController::ShowListingReport(const DropReport& report) {
  if (view_ != nullptr && report.table_full) {
    MessageRequest box;
    box.owned = true;
    box.icon = MessageIcon::kError;
    box.caption = texts_.slot(kSlotErrorCaption);
    box.text = texts_.slot(kSlotNoMemory);
    view_->Ask(box);
  }
  // A message answered by the window's close is followed by nothing.
  if (view_ != nullptr && !closed_ && report.AnyLeftOut()) TellLeftOut(report);
}

void MainController::TellLeftOut(const DropReport& report) {
  const auto box_for = [this](const DropReport& counts) {
    const Language language = texts_.language();
    MessageRequest box;
    box.owned = true;
    box.icon = MessageIcon::kWarning;
    box.caption = std::string(TextOf(language, OwnText::kNotListedCaption));
    box.text = NotListedText(counts, language);
    return box;
  };
  if (left_out_open_) {
    // The box already open takes these counts too; where the view cannot
    // change it, they are told once it is closed.
    JoinLeftOut(&left_out_shown_, report);
    if (view_->UpdateMessage(box_for(left_out_shown_))) return;
    JoinLeftOut(&left_out_unshown_, report);
    return;
  }
  left_out_open_ = true;
  left_out_shown_ = report;
  left_out_unshown_ = DropReport();
  for (;;) {
    view_->Ask(box_for(left_out_shown_));
    if (view_ == nullptr || closed_ || !left_out_unshown_.AnyLeftOut()) break;
    left_out_shown_ = left_out_unshown_;
    left_out_unshown_ = DropReport();
  }
  left_out_open_ = false;
}

void MainController::JoinLeftOut(DropReport* into, const DropReport& more) {
  into->links += more.links;
  into->special += more.special;
  into->unreadable += more.unreadable;
  into->missing += more.missing;
  into->mounts += more.mounts;
}

void MainController::ShowListingStalled(bool stalled) {
  listing_stalled_ = stalled;
  if (view_ == nullptr) return;
  view_->ShowActivity(
      stalled ? std::string(TextOf(texts_.language(),
                                   OwnText::kActivityListingWaitsForFs))
              : activity_text_);
}

void MainController::SetListingPolling(bool on) {
  listing_polling_ = on;
  UpdatePolling();
}

void MainController::ListingLetGo() {
  if (close_waits_for_walk_ && !closed_ && view_ != nullptr) {
    view_->RequestClose();
  }
}

CloseDecision MainController::CloseRequested() {
  if (closed_ || view_ == nullptr) return CloseDecision::kAlreadyClosed;
  const bool walk_held = listing_->Cancel();
  if (run_->in_flight()) {
    if (!run_->closing()) {
      // The file stops; the run closes the window once it is let go.
      run_->CloseRequested();
      return CloseDecision::kStayOpen;
    }
    // Closed again: the window goes without the worker only once it has
    // made no progress for the stall time, or once the session's end has
    // waited for it; until then the close waits as the first one did.
    if (!ending_session_ && !run_->CloseAgain()) {
      return CloseDecision::kStayOpen;
    }
    worker_abandoned_ = true;
  }
  if (walk_held && !worker_abandoned_) {
    if (!close_waits_for_walk_) {
      // No file starts any more; the window closes once the walker lets
      // go of the walk.
      close_waits_for_walk_ = true;
      run_->CloseRequested();
      return CloseDecision::kStayOpen;
    }
    // Closed again while the walker still waits for the file system.
    worker_abandoned_ = true;
  }
  run_->CloseRequested();
  const ClosingState state = view_->ReadClosingState();
  RecordClosedWindow(state.normal_inner, state.frame, state.maximized,
                     state.minimized, &settings_);
  settings_.processReadOnly = view_->IsChecked(kIdProcessReadOnly) ? 1 : 0;
  settings_.deleteFiles = view_->IsChecked(kIdDeleteFiles) ? 1 : 0;
  for (int i = 0; i < 3; ++i)
    settings_.columnWidths[i] = state.column_widths[i];
  // A run in progress ends with the window, between two files.
  closed_ = true;
  view_->StopTimer(ViewTimer::kRunTick);
  view_->StopTimer(ViewTimer::kProgressPoll);
  return CloseDecision::kClose;
}

void MainController::EndSession(uint32_t wait_ms) {
  if (closed_ || view_ == nullptr) return;
  // As the close box, unless a close already waits for the worker.
  if (!run_->closing()) view_->RequestClose();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (!closed_ && view_ != nullptr) {
    {
      std::unique_lock<std::mutex> lock(posted_mu_);
      if (!posted_ready_.wait_until(lock, deadline,
                                    [this] { return !posted_.empty(); })) {
        break;
      }
    }
    RunOnePosted();
  }
  // Closed again: the window goes without the worker.
  if (!closed_ && view_ != nullptr) {
    ending_session_ = true;
    view_->RequestClose();
  }
}

bool MainController::ConfirmStart() {
  MessageRequest box;
  box.icon = MessageIcon::kQuestion;
  box.buttons = MessageButtons::kYesNo;
  box.caption = texts_.slot(kSlotQuestion);
  box.text = StartQuestion(texts_, files_);
  return view_->Ask(box);
}

bool MainController::AskAllowReadOnly() {
  MessageRequest box;
  box.owned = true;
  box.icon = MessageIcon::kWarning;
  box.buttons = MessageButtons::kYesNo;
  box.caption = texts_.slot(kSlotReadOnlyCaption);
  box.text = texts_.slot(kSlotReadOnlyQuestion);
  return view_->Ask(box);
}

bool MainController::AskExit() {
  MessageRequest box;
  box.icon = MessageIcon::kWarning;
  box.buttons = MessageButtons::kYesNo;
  box.caption = texts_.slot(kSlotExitCaption);
  box.text = texts_.slot(kSlotExitQuestion);
  return view_->Ask(box);
}

bool MainController::ProcessReadOnlyChecked() {
  return view_->IsChecked(kIdProcessReadOnly);
}

void MainController::CheckProcessReadOnly() {
  view_->SetChecked(kIdProcessReadOnly, true);
}

bool MainController::DeleteFilesChecked() {
  return view_->IsChecked(kIdDeleteFiles);
}

void MainController::ShowActivity(Activity activity) {
  activity_text_ = texts_.slot(ActivitySlot(activity));
  // A stalled walk keeps telling of itself until it goes on.
  if (!listing_stalled_) view_->ShowActivity(activity_text_);
  view_->ActivityShown(activity);
}

void MainController::ShowRunning(bool running) {
  if (!running) recorder_.RunEnded(files_);
  view_->ShowControl(kIdStop, running);
  view_->EnableControl(kIdKill, !running);
  view_->EnableControl(kIdClearList, !running);
}

void MainController::FileStarted(size_t index) {
  if (index < files_.size()) {
    recorder_.FileStarted(files_.row(index), run_->verify_after_writing());
  }
}

void MainController::FileEnded(size_t, const KillJobOutcome& outcome) {
  const bool first = !recorder_.has_outcomes();
  recorder_.FileEnded(outcome);
  if (first && view_ != nullptr) {
    view_->EnableMenuCommand(kCommandSaveReport, true);
  }
}

void MainController::ShowListTotals() {
  const ListTotals& totals = files_.totals();
  view_->ShowTotals(
      texts_.slot(kSlotFilesPrefix) + FormatCount(totals.row_count),
      texts_.slot(kSlotSizePrefix) + FormatCount(totals.total_size));
}

void MainController::SetFileProgress(uint64_t done, uint64_t total) {
  view_->ShowBar(kIdFileProgress, ScaleProgress(done, total));
}

void MainController::SetTotalProgress(uint64_t done, uint64_t total) {
  view_->ShowBar(kIdTotalProgress, ScaleProgress(done, total));
}

void MainController::ArmRunTick(int interval_ms) {
  if (closed_) return;
  view_->StartTimer(ViewTimer::kRunTick, std::max(0, interval_ms));
}

void MainController::CancelRunTick() { view_->StopTimer(ViewTimer::kRunTick); }

void MainController::SetProgressPolling(bool on) {
  run_polling_ = on;
  UpdatePolling();
}

void MainController::UpdatePolling() {
  if (view_ == nullptr) return;
  if ((run_polling_ || listing_polling_) && !closed_) {
    view_->StartTimer(ViewTimer::kProgressPoll, kProgressPollMs);
  } else {
    view_->StopTimer(ViewTimer::kProgressPoll);
  }
}

void MainController::CloseMainWindow() { view_->RequestClose(); }

void MainController::Post(std::function<void()> task) {
  // view_ is set before the worker or the lookup can post, and cleared only
  // once both are waited for. A task still waiting at Detach is dropped:
  // what it would show has no window any more.
  if (view_ == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(posted_mu_);
    posted_.push_back(std::move(task));
  }
  posted_ready_.notify_all();
  // Each post hands the view one turn; a turn finds nothing when EndSession
  // ran the task already.
  view_->Post([alive = alive_, this] {
    if (*alive) RunOnePosted();
  });
}

bool MainController::RunOnePosted() {
  std::function<void()> task;
  {
    std::lock_guard<std::mutex> lock(posted_mu_);
    if (posted_.empty()) return false;
    task = std::move(posted_.front());
    posted_.pop_front();
  }
  task();
  return true;
}

void MainController::RowsInserted(size_t first, size_t count) {
  if (list_ != nullptr) list_->RowsInserted(first, count);
}

void MainController::RowChanged(size_t index) {
  if (holders_ != nullptr && index < files_.size()) {
    holders_->RowChanged(files_.row(index));
  }
  if (list_ != nullptr) list_->RowChanged(index);
}

void MainController::RowRemoved(size_t index) {
  if (list_ != nullptr) list_->RowRemoved(index);
}

void MainController::RowsCleared() {
  if (list_ != nullptr) list_->RowsCleared();
}

}  // namespace quilvarden
