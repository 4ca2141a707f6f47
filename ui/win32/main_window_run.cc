// The main window as the run's view, its message boxes, and its drops.

#include <algorithm>
#include <string>

#include "core/shell/group_digits.h"
#include "core/window/progress_scale.h"
#include "ui/win32/main_window.h"
#include "ui/win32/wide.h"

namespace quilvarden {

namespace {

// Shows a run in the window and brings dropped files into the list. Controls are set by direct
// messages, and questions and warnings go through Ask, which a test can answer instead of the
// system. Drop turns the system's handle into paths for AcceptPaths, which has kill_run_ list
// them, refreshes the totals and then tells what was left out. Two timers on the window, one for
// the run's ticks and one for polling progress, are set and killed here.
void ShowOnBar(HWND bar, uint64_t done, uint64_t total) {
  const BarRange range = ScaleProgress(done, total);
  // With FALSE, PBM_GETRANGE returns the upper limit, so the range is sent only when it changes.
  // It must go before the position, which the bar keeps within its current range.
  if (SendMessageW(bar, PBM_GETRANGE, FALSE, 0) != range.maximum) {
    SendMessageW(bar, PBM_SETRANGE32, 0, range.maximum);
  }
  SendMessageW(bar, PBM_SETPOS, range.value, 0);
}

}  // namespace

int MainWindow::Ask(HWND owner, const std::string& text,
                    const std::string& caption, UINT flags) {
  const std::wstring wide_text = Wide(text);
  const std::wstring wide_caption = Wide(caption);
  // A set message_box_ answers in place of the system's box; either way the result is the id of
  // the chosen button.
  if (message_box_) return message_box_(owner, wide_text, wide_caption, flags);
  return MessageBoxW(owner, wide_text.c_str(), wide_caption.c_str(), flags);
}

// The box has no owner, so the main window stays enabled behind it. Any result but IDYES, such as
// the 0 MessageBoxW returns on failure, means no.
bool MainWindow::ConfirmStart() {
  return Ask(nullptr, StartConfirmation(texts_, files_.LinkedRowCount()),
             texts_.slot(kSlotQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool MainWindow::AskAllowReadOnly() {
  return Ask(hwnd_, texts_.slot(kSlotReadOnlyQuestion),
             texts_.slot(kSlotReadOnlyCaption),
             MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool MainWindow::AskExit() {
  return Ask(nullptr, texts_.slot(kSlotExitQuestion),
             texts_.slot(kSlotExitCaption), MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool MainWindow::ProcessReadOnlyChecked() {
  return IsDlgButtonChecked(hwnd_, kIdProcessReadOnly) == BST_CHECKED;
}

void MainWindow::CheckProcessReadOnly() {
  CheckDlgButton(hwnd_, kIdProcessReadOnly, BST_CHECKED);
}

bool MainWindow::DeleteFilesChecked() {
  return IsDlgButtonChecked(hwnd_, kIdDeleteFiles) == BST_CHECKED;
}

void MainWindow::SetStatusPart(int part, const std::wstring& text) {
  if (status_ == nullptr) return;
  SendMessageW(status_, SB_SETTEXTW, part,
               reinterpret_cast<LPARAM>(text.c_str()));
}

void MainWindow::ShowActivity(Activity activity) {
  SetStatusPart(2, Wide(texts_.slot(ActivitySlot(activity))));
}

void MainWindow::ShowRunning(bool running) {
  ShowWindow(Control(kIdStop), running ? SW_SHOW : SW_HIDE);
  EnableWindow(Control(kIdKill), running ? FALSE : TRUE);
  EnableWindow(Control(kIdClearList), running ? FALSE : TRUE);
}

void MainWindow::ShowListTotals() {
  const ListTotals& totals = files_.totals();
  SetStatusPart(
      0, Wide(texts_.slot(kSlotFilesPrefix) + FormatCount(totals.row_count)));
  SetStatusPart(
      1, Wide(texts_.slot(kSlotSizePrefix) + FormatCount(totals.total_size)));
}

void MainWindow::SetFileProgress(uint64_t done, uint64_t total) {
  ShowOnBar(file_bar_, done, total);
}

void MainWindow::SetTotalProgress(uint64_t done, uint64_t total) {
  ShowOnBar(total_bar_, done, total);
}

void MainWindow::ArmRunTick(int interval_ms) {
  if (closed_ || hwnd_ == nullptr) return;
  // SetTimer raises an interval below USER_TIMER_MINIMUM to it: the tick
  // then comes once the messages waiting are handled.
  SetTimer(hwnd_, kTimerKill, static_cast<UINT>(std::max(0, interval_ms)),
           nullptr);
}

void MainWindow::CancelRunTick() {
  // KillTimer does not take back a WM_TIMER already in the queue, so one more tick can still
  // arrive.
  if (hwnd_ != nullptr) ::KillTimer(hwnd_, kTimerKill);
}

void MainWindow::SetProgressPolling(bool on) {
  if (hwnd_ == nullptr) return;
  // Once closed_ is set, a request to poll stops the timer instead.
  if (on && !closed_) {
    SetTimer(hwnd_, kTimerProgress, 50, nullptr);
  } else {
    ::KillTimer(hwnd_, kTimerProgress);
  }
}

void MainWindow::CloseMainWindow() {
  if (hwnd_ != nullptr) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void MainWindow::Drop(HDROP drop) {
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF asks for the number of dropped items instead of a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  paths.reserve(count);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    // The length leaves out the end mark, so the buffer has one more character, and the resize
    // drops it again: "/d/a" gives length 4, a buffer of 5 and a name of 4.
    std::wstring name(length + 1, L'\0');
    const UINT got = DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(got);
    paths.push_back(Narrow(name));
  }
  // The drop is finished for its source before the walk and any message.
  DragFinish(drop);
  AcceptPaths(paths);
}

void MainWindow::AcceptPaths(const std::vector<std::string>& paths,
                             bool handed_off) {
  if (closed_) return;
  const DropReport report = kill_run_.ListPaths(paths, handed_off);
  // The totals already show what was listed while a message is read.
  ShowListTotals();
  if (report.table_full) {
    Ask(hwnd_, texts_.slot(kSlotNoMemory), texts_.slot(kSlotErrorCaption),
        MB_OK | MB_ICONERROR);
  }
  // A full table and items left out are told separately, so one drop can bring two messages, one
  // after the other.
  if (report.AnyLeftOut()) ShowNotListed(report);
}

void MainWindow::ShowNotListed(const DropReport& report) {
  const Language language = settings_.language;
  Ask(hwnd_, NotListedText(report, language),
      std::string(TextOf(language, OwnText::kNotListedCaption)),
      MB_OK | MB_ICONWARNING);
}

}  // namespace quilvarden
