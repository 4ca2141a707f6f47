/*
 * Connects the controller to a Win32 dialog in both directions: DialogProc and Handle turn window
 * messages into controller calls, and the controller answers through the view methods, which set
 * controls, menus and timers. Create has to come first; while it runs, WM_INITDIALOG stores the
 * handle, builds the controls and attaches the controller. WM_NCDESTROY clears the handle, after
 * which the setters for controls and menus do nothing. Work from other threads comes in through
 * Post, which queues it under a lock and wakes the window's thread to run it.
 */
#include "ui/win32/main_window.h"

#include <algorithm>
#include <utility>

#include "core/program/program.h"
#include "core/window/row_colours.h"
#include "ui/win32/colour_ref.h"
#include "ui/win32/dropped_files.h"
#include "ui/win32/main_controls.h"
#include "ui/win32/menu_bar.h"
#include "ui/win32/monitors.h"
#include "ui/win32/option_dialogs.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/wide.h"

namespace quilvarden {

namespace {

// StartTimer and StopTimer both take the id from here, so they name the same timer; WM_TIMER in
// Handle maps the ids back.
UINT_PTR TimerId(ViewTimer timer) {
  return timer == ViewTimer::kRunTick ? kTimerRunTick : kTimerProgressPoll;
}

// Fills `face`'s left half of `box` with its left colour and the rest with
// its right one; the device context's background colour is left as it was.
void DrawSwatchFace(HDC dc, const RECT& box, const SwatchFace& face) {
  // An odd pixel goes to the right half: for left 10 and right 31 the middle is 10 + 21 / 2 = 20,
  // giving 10 and 11 pixels.
  const LONG middle = box.left + (box.right - box.left) / 2;
  const RECT halves[2] = {{box.left, box.top, middle, box.bottom},
                          {middle, box.top, box.right, box.bottom}};
  const COLORREF colours[2] = {ToColorRef(face.left), ToColorRef(face.right)};
  const COLORREF old = GetBkColor(dc);
  for (int i = 0; i < 2; ++i) {
    SetBkColor(dc, colours[i]);
    // With ETO_OPAQUE and no text this only fills the rectangle with the background colour, so no
    // brush is needed.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &halves[i], nullptr, 0, nullptr);
  }
  SetBkColor(dc, old);
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, MainController& controller)
    : instance_(instance), controller_(controller), list_(controller) {
  // Made once and lent to the system at each WM_CTLCOLORSTATIC, which does not free them; the
  // destructor does.
  read_only_brush_ = CreateSolidBrush(ToColorRef(kReadOnlyColour));
  hidden_brush_ = CreateSolidBrush(ToColorRef(kHiddenColour));
}

MainWindow::~MainWindow() {
  controller_.Detach();
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  // Brushes and icons go after the window, which may use them until it is destroyed. The icons
  // were loaded without LR_SHARED, so they are this object's to destroy.
  DeleteObject(read_only_brush_);
  DeleteObject(hidden_brush_);
  if (icon_ != nullptr) DestroyIcon(icon_);
  if (small_icon_ != nullptr) DestroyIcon(small_icon_);
}

bool MainWindow::Create() {
  const HWND made = CreateDialogParamW(instance_, MAKEINTRESOURCEW(QV_IDD_MAIN),
                                       nullptr, &MainWindow::DialogProc,
                                       reinterpret_cast<LPARAM>(this));
  if (made == nullptr) return false;
  // CreateDialogParamW has already run Initialise through WM_INITDIALOG, so hwnd_ and layout_ are
  // set and the controller is attached by now.
  const WindowBox box = controller_.Placement(Screens(), layout_.base());
  SetWindowPos(hwnd_, nullptr, box.left, box.top, box.width, box.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd_, SW_SHOW);
  const SettingsRecord& record = controller_.settings();
  // Maximized only after the window was placed, so that restoring it returns to that box.
  if (record.maximized != 0) ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
  for (int i = 0; i < 3; ++i) list_.SetColumnWidth(i, record.columnWidths[i]);
  DragAcceptFiles(hwnd_, TRUE);
  return true;
}

// `this` arrives as the parameter of WM_INITDIALOG and is kept in DWLP_USER. Messages that come
// before that find null and get the dialog's default handling.
INT_PTR CALLBACK MainWindow::DialogProc(HWND hwnd, UINT message, WPARAM wparam,
                                        LPARAM lparam) {
  MainWindow* self = nullptr;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<MainWindow*>(lparam);
    SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    // Stored before Handle runs, because Initialise uses hwnd_ while CreateDialogParamW has not
    // yet returned it.
    self->SetWindow(hwnd);
  } else {
    self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  if (self == nullptr) return FALSE;
  // The last message of the window: the object is unhooked from it here, whichever way the window
  // was destroyed.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    self->list_.Forget();
    self->SetWindow(nullptr);
    // The thread's message loop wakes and sees the window gone, also when
    // it went within a message sent from another thread, which GetMessage
    // handles without returning.
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
    return FALSE;
  }
  return self->Handle(message, wparam, lparam);
}

// FALSE leaves a message to the dialog manager. A result the sender reads goes into DWLP_MSGRESULT
// before TRUE is returned, except for WM_CTLCOLORSTATIC, whose brush is the return value itself.
INT_PTR MainWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise();
      // FALSE keeps the dialog manager from giving the focus to its default control.
      return FALSE;
    case WM_COMMAND:
      controller_.Command(LOWORD(wparam));
      return FALSE;
    case WM_NOTIFY:
      return Notify(reinterpret_cast<NMHDR*>(lparam));
    case WM_TIMER:
      // Win32 timers repeat, but the run tick is meant to fire once per start. It is killed before
      // the controller is told, so that a tick the controller starts in answer survives. The
      // progress poll goes on until StopTimer.
      if (wparam == kTimerRunTick) {
        ::KillTimer(hwnd_, kTimerRunTick);
        controller_.TimerFired(ViewTimer::kRunTick);
      } else if (wparam == kTimerProgressPoll) {
        controller_.TimerFired(ViewTimer::kProgressPoll);
      }
      return FALSE;
    case WM_DROPFILES:
      // The drop is finished for its source before the walk and any
      // message.
      controller_.ListPaths(TakeDroppedPaths(reinterpret_cast<HDROP>(wparam)),
                            false);
      return FALSE;
    case WM_SIZE:
      // The sizes are those of the client area. A minimized window reports 0 x 0, and ApplyLayout
      // keeps control sizes from going below 0.
      ApplyLayout(hwnd_, layout_, LOWORD(lparam), HIWORD(lparam));
      return FALSE;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = kMinWindowWidth;
      info->ptMinTrackSize.y = kMinWindowHeight;
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      const HWND control = reinterpret_cast<HWND>(lparam);
      const int id = control != nullptr ? GetDlgCtrlID(control) : 0;
      if (id != kIdReadOnlySwatch && id != kIdHiddenSwatch) return FALSE;
      const bool read_only = id == kIdReadOnlySwatch;
      // The colour set here lies behind any text, and the brush returned fills the rest of the
      // swatch; both must be the same colour.
      SetBkColor(reinterpret_cast<HDC>(wparam),
                 ToColorRef(read_only ? kReadOnlyColour : kHiddenColour));
      return reinterpret_cast<INT_PTR>(read_only ? read_only_brush_
                                                 : hidden_brush_);
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item == nullptr || item->CtlID != kIdMayRemainSwatch) return FALSE;
      DrawSwatchFace(item->hDC, item->rcItem,
                     LegendSwatchFace(kIdMayRemainSwatch));
      SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_CLOSE:
      Close();
      return FALSE;
    case WM_QUERYENDSESSION:
      // The session may end: nothing holds it back, and nothing changes
      // until it does.
      SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_ENDSESSION:
      // FALSE means that the session goes on after all, for instance because another program
      // refused.
      if (wparam != FALSE) EndSession();
      return FALSE;
    case kMessageRunPosted:
      RunPosted();
      return TRUE;
    default:
      return FALSE;
  }
}

void MainWindow::Initialise() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES;
  // Registers the window classes of the list, the progress bars and the status bar; it must
  // precede MakeRunTimeControls, which creates them.
  InitCommonControlsEx(&controls);
  const DialogBaseUnits base = MappedBaseUnits(hwnd_);
  MakeRunTimeControls(hwnd_, instance_, &list_, base);
  // The big and small icons are loaded separately, each at the size the system asks for, rather
  // than scaled from one.
  const auto load_icon = [&](int width_metric, int height_metric) {
    return static_cast<HICON>(LoadImageW(
        instance_, MAKEINTRESOURCEW(QV_IDI_APPLICATION), IMAGE_ICON,
        GetSystemMetrics(width_metric), GetSystemMetrics(height_metric), 0));
  };
  icon_ = load_icon(SM_CXICON, SM_CYICON);
  small_icon_ = load_icon(SM_CXSMICON, SM_CYSMICON);
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(small_icon_));
  // The controls are recorded where they were made, before the menu takes
  // its height from the client area.
  layout_ = RecordLayout(hwnd_, base);
  // Comes last, since the controller may call the view as soon as it is attached, and those calls
  // need the controls made above.
  controller_.Attach(*this, &list_);
}

// Null both without a window and for an id that no control has, so callers check only the result.
HWND MainWindow::Control(int id) const {
  return hwnd_ == nullptr ? nullptr : GetDlgItem(hwnd_, id);
}

bool MainWindow::PreTranslate(MSG* message) {
  return hwnd_ != nullptr && IsDialogMessageW(hwnd_, message);
}

// Handles the Delete key itself and leaves the list's other notifications to FileListView. A
// dialog procedure cannot simply return a notification's result, so it goes through
// DWLP_MSGRESULT.
INT_PTR MainWindow::Notify(NMHDR* header) {
  if (header == nullptr || header->idFrom != kIdFileList) return FALSE;
  if (header->code == LVN_KEYDOWN) {
    if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_DELETE) {
      const int selected = list_.Selected();
      // Without a selection the index is -1, which the cast would turn into a huge row number.
      if (selected >= 0) controller_.RemoveRow(static_cast<size_t>(selected));
    }
    return FALSE;
  }
  LRESULT result = 0;
  if (!list_.Notify(header, &result)) return FALSE;
  SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
  return TRUE;
}

void MainWindow::EndSession() {
  controller_.EndSession();
  if (session_ended_) session_ended_();
}

void MainWindow::Close() {
  if (hwnd_ == nullptr) return;
  // Any other decision leaves the window open. After kClose, DestroyWindow brings WM_NCDESTROY,
  // which clears hwnd_, so a further call returns at once.
  if (controller_.CloseRequested() != CloseDecision::kClose) return;
  if (about_.open()) DestroyWindow(about_.hwnd());
  DestroyWindow(hwnd_);
}

void MainWindow::SetControlText(int id, const std::string& text) {
  if (hwnd_ != nullptr) SetDlgItemTextW(hwnd_, id, Wide(text).c_str());
}

void MainWindow::SetColumnHeader(int column, const std::string& text) {
  list_.SetColumnHeader(column, Wide(text));
}

// Parts count from 0: ShowTotals fills 0 and 1, ShowActivity fills 2.
void MainWindow::SetStatusPart(int part, const std::string& text) {
  const HWND status = Control(kIdStatusBar);
  if (status == nullptr) return;
  const std::wstring wide = Wide(text);
  SendMessageW(status, SB_SETTEXTW, part,
               reinterpret_cast<LPARAM>(wide.c_str()));
}

void MainWindow::ShowTotals(const std::string& files, const std::string& size) {
  SetStatusPart(0, files);
  SetStatusPart(1, size);
}

void MainWindow::ShowActivity(const std::string& text) {
  SetStatusPart(2, text);
}

void MainWindow::ShowMenu(Language language,
                          const std::vector<MenuEntry>& menu) {
  if (hwnd_ == nullptr) return;
  const HMENU old = GetMenu(hwnd_);
  // SetMenu does not free the menu it replaces, and destroying the window frees only the menu
  // attached then, so the old bar is destroyed here, once it is no longer in use. Checks and
  // greying set on the old bar go with it.
  SetMenu(hwnd_, MakeMenuBar(instance_, language, menu));
  if (old != nullptr) DestroyMenu(old);
}

void MainWindow::SetMenuChecked(int command, bool checked) {
  if (hwnd_ == nullptr) return;
  CheckMenuItem(GetMenu(hwnd_), command,
                MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void MainWindow::EnableMenuCommand(int command, bool enabled) {
  if (hwnd_ == nullptr) return;
  EnableMenuItem(GetMenu(hwnd_), command,
                 MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool MainWindow::AskSavePath(const SaveRequest& request, std::string* path,
                             size_t* type) {
  return AskSaveWithDialog(hwnd_, request, save_dialog_, path, type);
}

// The title is the program's name whatever the language, so the argument is not used.
void MainWindow::ShowLanguage(Language) {
  if (hwnd_ != nullptr) SetWindowTextW(hwnd_, Wide(kApplicationName).c_str());
}

void MainWindow::ShowControl(int id, bool shown) {
  if (const HWND control = Control(id)) {
    ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
  }
}

void MainWindow::EnableControl(int id, bool enabled) {
  if (const HWND control = Control(id)) {
    EnableWindow(control, enabled ? TRUE : FALSE);
  }
}

bool MainWindow::IsChecked(int id) {
  // A box in the indeterminate state counts as not checked.
  return hwnd_ != nullptr && IsDlgButtonChecked(hwnd_, id) == BST_CHECKED;
}

void MainWindow::SetChecked(int id, bool checked) {
  if (hwnd_ != nullptr) {
    CheckDlgButton(hwnd_, id, checked ? BST_CHECKED : BST_UNCHECKED);
  }
}

void MainWindow::ShowBar(int id, const BarRange& range) {
  const HWND bar = Control(id);
  if (bar == nullptr) return;
  // With FALSE, PBM_GETRANGE returns the upper limit. The range is set before the position,
  // because a bar clamps its position to its range: with the initial range of 0 to 1, a value of
  // 50 out of 100 would end up as 1.
  if (SendMessageW(bar, PBM_GETRANGE, FALSE, 0) != range.maximum) {
    SendMessageW(bar, PBM_SETRANGE32, 0, range.maximum);
  }
  SendMessageW(bar, PBM_SETPOS, range.value, 0);
}

// Blocks until the box is answered, though the box's own loop still dispatches timers and posted
// tasks meanwhile. Only Yes gives true; a box with just an OK button returns false.
bool MainWindow::Ask(const MessageRequest& request) {
  const HWND owner = request.owned ? hwnd_ : nullptr;
  UINT flags = request.buttons == MessageButtons::kYesNo ? MB_YESNO : MB_OK;
  switch (request.icon) {
    case MessageIcon::kQuestion:
      flags |= MB_ICONQUESTION;
      break;
    case MessageIcon::kWarning:
      flags |= MB_ICONWARNING;
      break;
    case MessageIcon::kError:
      flags |= MB_ICONERROR;
      break;
  }
  const std::wstring text = Wide(request.text);
  const std::wstring caption = Wide(request.caption);
  const int answer =
      message_box_ ? message_box_(owner, text, caption, flags)
                   : MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
  return answer == IDYES;
}

// Starting a timer that already runs replaces it with the new interval. A negative interval
// becomes 0 before the cast, which would otherwise make it a wait of weeks.
void MainWindow::StartTimer(ViewTimer timer, int interval_ms) {
  if (hwnd_ == nullptr) return;
  // SetTimer raises an interval below USER_TIMER_MINIMUM to it: the timer
  // then fires once the messages waiting are handled.
  SetTimer(hwnd_, TimerId(timer), static_cast<UINT>(std::max(0, interval_ms)),
           nullptr);
}

void MainWindow::StopTimer(ViewTimer timer) {
  if (hwnd_ != nullptr) ::KillTimer(hwnd_, TimerId(timer));
}

// There is at most one About window: when it is open it is brought to the front and `language` is
// not used.
void MainWindow::OpenAbout(Language language) {
  if (about_.open()) {
    SetForegroundWindow(about_.hwnd());
  } else {
    about_.Open(instance_, hwnd_, language);
  }
}

void MainWindow::RunOptionDialog(OptionDialogId dialog,
                                 SettingsRecord* settings) {
  // Any id other than kFunnyMessage opens the passes dialog, so a new dialog needs its own branch
  // here.
  if (dialog == OptionDialogId::kFunnyMessage) {
    RunMessageDialog(instance_, hwnd_, settings);
  } else {
    RunPassesDialog(instance_, hwnd_, settings);
  }
}

ClosingState MainWindow::ReadClosingState() {
  ClosingState state;
  // Without a window the caller gets a default ClosingState.
  if (hwnd_ == nullptr) return state;
  ReadPlacement(hwnd_, &state);
  for (int i = 0; i < 3; ++i) state.column_widths[i] = list_.ColumnWidth(i);
  return state;
}

void MainWindow::RequestClose() {
  // Sent, not posted, so the close has been decided when this returns and the window may be gone.
  if (hwnd_ != nullptr) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void MainWindow::SetWindow(HWND hwnd) {
  // The lock matters to Post, which may run on another thread. The window's own thread reads hwnd_
  // without it, being the one that writes it.
  std::lock_guard<std::mutex> lock(posted_mu_);
  hwnd_ = hwnd;
}

void MainWindow::Post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(posted_mu_);
  posted_.push_back(std::move(task));
  // Posted while the lock is still held, so that SetWindow cannot clear the handle between the
  // check and the post.
  if (hwnd_ != nullptr) PostMessageW(hwnd_, kMessageRunPosted, 0, 0);
}

void MainWindow::RunPosted() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(posted_mu_);
    // The tasks are taken out under the lock but run without it, since a task that calls Post
    // would otherwise lock the mutex twice. After three quick posts the first message runs all
    // three tasks and the other two find the queue empty; a task added during the run waits for
    // its own message.
    tasks.swap(posted_);
  }
  for (auto& task : tasks) task();
}

}  // namespace quilvarden
