/*
 * Connects a run to the main window: it asks the run's questions, shows its state on the controls,
 * and sets the timers that drive it. Tasks from other threads go into a queue under a mutex, and a
 * window message makes the window's thread run them. Dropped paths are converted to UTF-8 and take
 * the same route as handed-over ones, through the run and then to the totals and messages.
 * SetWindow and Attach must come before a listing, and once the window is closing no timer is set
 * again.
 */
#include "ui/win32/run_panel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/program/window_commands.h"
#include "core/texts/group_digits.h"
#include "core/window/layout.h"
#include "core/window/progress_scale.h"
#include "ui/win32/wide.h"

namespace quilvarden {

namespace {

// How often the file in flight is polled for its progress.
constexpr UINT kProgressPollMs = 50;

// The range is sent only when its maximum differs from the one the bar has, so most updates just
// move the position.
void ShowOnBar(HWND bar, uint64_t done, uint64_t total) {
  const BarRange range = ScaleProgress(done, total);
  if (SendMessageW(bar, PBM_GETRANGE, FALSE, 0) != range.maximum) {
    SendMessageW(bar, PBM_SETRANGE32, 0, range.maximum);
  }
  SendMessageW(bar, PBM_SETPOS, range.value, 0);
}

}  // namespace

RunPanel::RunPanel(Texts& texts, FileList& files)
    : texts_(texts), files_(files) {}

void RunPanel::SetWindow(HWND hwnd) {
  // Post reads the handle from other threads under this lock. The window's thread is the only
  // writer, so its own reads go without it.
  std::lock_guard<std::mutex> lock(posted_mu_);
  hwnd_ = hwnd;
}

void RunPanel::Attach(const Controls& controls, KillRun& run) {
  controls_ = controls;
  run_ = &run;
}

void RunPanel::WindowClosed() {
  // Set even when there is no window, because ArmRunTick, SetProgressPolling and ListPaths check
  // it later.
  window_closed_ = true;
  if (hwnd_ == nullptr) return;
  ::KillTimer(hwnd_, kTimerKill);
  ::KillTimer(hwnd_, kTimerProgress);
}

int RunPanel::Ask(HWND owner, const std::string& text,
                  const std::string& caption, UINT flags) {
  const std::wstring wide_text = Wide(text);
  const std::wstring wide_caption = Wide(caption);
  // A replacement set through SetMessageBox gets the same texts and flags, and its result counts
  // as the button chosen.
  if (message_box_) return message_box_(owner, wide_text, wide_caption, flags);
  return MessageBoxW(owner, wide_text.c_str(), wide_caption.c_str(), flags);
}

bool RunPanel::ConfirmStart() {
  // With no owner given, the main window is not disabled while this box is open.
  return Ask(nullptr, StartQuestion(texts_, files_), texts_.slot(kSlotQuestion),
             MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool RunPanel::AskAllowReadOnly() {
  return Ask(hwnd_, texts_.slot(kSlotReadOnlyQuestion),
             texts_.slot(kSlotReadOnlyCaption),
             MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool RunPanel::AskExit() {
  return Ask(nullptr, texts_.slot(kSlotExitQuestion),
             texts_.slot(kSlotExitCaption), MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool RunPanel::ProcessReadOnlyChecked() {
  return IsDlgButtonChecked(hwnd_, kIdProcessReadOnly) == BST_CHECKED;
}

void RunPanel::CheckProcessReadOnly() {
  CheckDlgButton(hwnd_, kIdProcessReadOnly, BST_CHECKED);
}

bool RunPanel::DeleteFilesChecked() {
  return IsDlgButtonChecked(hwnd_, kIdDeleteFiles) == BST_CHECKED;
}

void RunPanel::SetStatusPart(int part, const std::wstring& text) {
  // The status bar is null until Attach has been called; text sent before then is dropped.
  if (controls_.status == nullptr) return;
  SendMessageW(controls_.status, SB_SETTEXTW, part,
               reinterpret_cast<LPARAM>(text.c_str()));
}

void RunPanel::ShowActivity(Activity activity) {
  SetStatusPart(2, Wide(texts_.slot(ActivitySlot(activity))));
}

void RunPanel::ShowRunning(bool running) {
  if (hwnd_ == nullptr) return;
  // Stop is visible only during a run, while Kill and Clear List are greyed for the same time.
  ShowWindow(GetDlgItem(hwnd_, kIdStop), running ? SW_SHOW : SW_HIDE);
  EnableWindow(GetDlgItem(hwnd_, kIdKill), running ? FALSE : TRUE);
  EnableWindow(GetDlgItem(hwnd_, kIdClearList), running ? FALSE : TRUE);
}

void RunPanel::ShowListTotals() {
  // Parts 0 and 1 hold the totals; part 2 belongs to ShowActivity.
  const ListTotals& totals = files_.totals();
  SetStatusPart(
      0, Wide(texts_.slot(kSlotFilesPrefix) + FormatCount(totals.row_count)));
  SetStatusPart(
      1, Wide(texts_.slot(kSlotSizePrefix) + FormatCount(totals.total_size)));
}

void RunPanel::SetFileProgress(uint64_t done, uint64_t total) {
  ShowOnBar(controls_.file_bar, done, total);
}

void RunPanel::SetTotalProgress(uint64_t done, uint64_t total) {
  ShowOnBar(controls_.total_bar, done, total);
}

void RunPanel::ArmRunTick(int interval_ms) {
  // A late request from the run must not restart the timer that WindowClosed stopped.
  if (window_closed_ || hwnd_ == nullptr) return;
  // SetTimer raises an interval below USER_TIMER_MINIMUM to it: the tick
  // then comes once the messages waiting are handled.
  SetTimer(hwnd_, kTimerKill, static_cast<UINT>(std::max(0, interval_ms)),
           nullptr);
}

void RunPanel::CancelRunTick() {
  if (hwnd_ != nullptr) ::KillTimer(hwnd_, kTimerKill);
}

void RunPanel::SetProgressPolling(bool on) {
  if (hwnd_ == nullptr) return;
  // A request to turn polling on after closing goes to the other branch and stops the timer
  // instead.
  if (on && !window_closed_) {
    SetTimer(hwnd_, kTimerProgress, kProgressPollMs, nullptr);
  } else {
    ::KillTimer(hwnd_, kTimerProgress);
  }
}

void RunPanel::CloseMainWindow() {
  // SendMessageW returns only after the window has handled WM_CLOSE, so the caller must expect the
  // window to be gone afterwards.
  if (hwnd_ != nullptr) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void RunPanel::Post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(posted_mu_);
  // Queued before the message is posted, so the task is already there when the window answers.
  // Without a window it stays queued, and the next message posted to one runs it too.
  posted_.push_back(std::move(task));
  if (hwnd_ != nullptr) PostMessageW(hwnd_, kMessageRunPosted, 0, 0);
}

void RunPanel::RunPosted() {
  std::deque<std::function<void()>> tasks;
  {
    // The lock covers only the swap. A task may call Post itself, which would deadlock if the
    // mutex were still held; what it adds waits for its own message.
    std::lock_guard<std::mutex> lock(posted_mu_);
    tasks.swap(posted_);
  }
  // One call may run the tasks of several messages; the later messages then find an empty queue.
  for (auto& task : tasks) task();
}

void RunPanel::Drop(HDROP drop) {
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  paths.reserve(count);
  for (UINT i = 0; i < count; ++i) {
    // Without a buffer the call returns the length without its NUL, hence the extra character
    // below.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    std::wstring name(length + 1, L'\0');
    const UINT got = DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(got);
    paths.push_back(Narrow(name));
  }
  // The drop is finished for its source before the walk and any message.
  DragFinish(drop);
  ListPaths(paths, false);
}

void RunPanel::ListPaths(const std::vector<std::string>& paths,
                         bool handed_off) {
  if (window_closed_) return;
  // Uses the run given to Attach, which must have been called by now.
  const DropReport report = run_->ListPaths(paths, handed_off);
  // The totals already show what was listed while a message is read.
  ShowListTotals();
  // Both messages can follow one listing, the full table first.
  if (report.table_full) {
    Ask(hwnd_, texts_.slot(kSlotNoMemory), texts_.slot(kSlotErrorCaption),
        MB_OK | MB_ICONERROR);
  }
  if (report.AnyLeftOut()) ShowNotListed(report);
}

void RunPanel::ShowNotListed(const DropReport& report) {
  // Taken when the message is shown, so its text and caption share the current language.
  const Language language = texts_.language();
  Ask(hwnd_, NotListedText(report, language),
      std::string(TextOf(language, OwnText::kNotListedCaption)),
      MB_OK | MB_ICONWARNING);
}

}  // namespace quilvarden
