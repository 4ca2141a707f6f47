#include "ui/win32/main_window.h"

#include <algorithm>
#include <utility>

#include "core/filelist/row_tip.h"
#include "core/program/program.h"
#include "core/program/window_commands.h"
#include "core/texts/group_digits.h"
#include "core/texts/storage_texts.h"
#include "core/window/layout.h"
#include "core/window/placement.h"
#include "core/window/row_colours.h"
#include "ui/win32/colour_ref.h"
#include "ui/win32/option_dialogs.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/wide.h"

namespace quilvarden {

static_assert(QV_IDC_CLEAR_LIST == kIdClearList && QV_IDC_KILL == kIdKill &&
                  QV_IDC_EXIT == kIdExit && QV_IDC_STOP == kIdStop &&
                  QV_IDC_PROCESS_READ_ONLY == kIdProcessReadOnly &&
                  QV_IDC_READ_ONLY_LABEL == kIdReadOnlyLabel &&
                  QV_IDC_HIDDEN_LABEL == kIdHiddenLabel &&
                  QV_IDC_DELETE_FILES == kIdDeleteFiles,
              "the template's control identifiers are the core's");

namespace {

constexpr int kColumnHeaderSlots[3] = {kSlotFilenameHeader, kSlotSizeHeader,
                                       kSlotStatusHeader};
constexpr int kColumnFormats[3] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};

// The widest a row tooltip's lines grow before they wrap, in pixels.
constexpr LPARAM kRowTipWidth = 600;

// Status-bar parts: the core's right edges, the last at the end.
constexpr int kStatusPartEdges[3] = {kStatusPartRightEdges[0],
                                     kStatusPartRightEdges[1], -1};

BOOL CALLBACK AddScreen(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* list = reinterpret_cast<std::vector<ScreenArea>*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& m = info.rcMonitor;
  const RECT& w = info.rcWork;
  const ScreenArea area{{m.left, m.top, m.right - m.left, m.bottom - m.top},
                        {w.left, w.top, w.right - w.left, w.bottom - w.top}};
  if (info.dwFlags & MONITORINFOF_PRIMARY) {
    list->insert(list->begin(), area);
  } else {
    list->push_back(area);
  }
  return TRUE;
}

// The monitors, the primary one first, with their whole and work areas.
std::vector<ScreenArea> Screens() {
  std::vector<ScreenArea> screens;
  EnumDisplayMonitors(nullptr, nullptr, &AddScreen,
                      reinterpret_cast<LPARAM>(&screens));
  return screens;
}

// The top-left corner of `window`'s rectangle in `parent`'s client area.
POINT ClientOrigin(HWND parent, HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT corner{r.left, r.top};
  MapWindowPoints(nullptr, parent, &corner, 1);
  return corner;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, Env& env, SettingsRecord& settings,
                       Texts& texts, FileList& files, FillPool& fill,
                       ExtraOptions& extra)
    : instance_(instance),
      env_(env),
      settings_(settings),
      texts_(texts),
      files_(files),
      extra_options_(extra),
      run_panel_(texts, files),
      worker_(std::make_unique<ThreadKillWorker>(env, fill, run_panel_)),
      kill_run_(env, settings, files, fill, run_panel_, worker_.get()),
      holders_(std::make_unique<HolderLookup>(env, run_panel_)) {
  read_only_brush_ = CreateSolidBrush(ToColorRef(kReadOnlyColour));
  hidden_brush_ = CreateSolidBrush(ToColorRef(kHiddenColour));
  files_.SetObserver(this);
  kill_run_.SetUpdateInterval(kScreenUpdateIntervalMs);
  kill_run_.SetVerifyAfterWriting(extra_options_.verify_after_writing());
}

MainWindow::~MainWindow() {
  // Stops the file in flight and waits for the worker; what it posts
  // meanwhile goes with the window. So does a look for holders under way.
  worker_.reset();
  holders_.reset();
  files_.SetObserver(nullptr);
  if (hwnd_ != nullptr) {
    SetQuitOnDestroy(false);
    DestroyWindow(hwnd_);
  }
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
  Place();
  DragAcceptFiles(hwnd_, TRUE);
  return true;
}

INT_PTR CALLBACK MainWindow::DialogProc(HWND hwnd, UINT message, WPARAM wparam,
                                        LPARAM lparam) {
  MainWindow* self = nullptr;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<MainWindow*>(lparam);
    SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
    self->run_panel_.SetWindow(hwnd);
  } else {
    self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  if (self == nullptr) return FALSE;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    self->run_panel_.SetWindow(nullptr);
    self->hwnd_ = nullptr;
    return FALSE;
  }
  return self->Handle(message, wparam, lparam);
}

INT_PTR MainWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise();
      return FALSE;
    case WM_COMMAND:
      Command(LOWORD(wparam));
      return FALSE;
    case WM_NOTIFY:
      return Notify(reinterpret_cast<NMHDR*>(lparam));
    case WM_TIMER:
      if (wparam == kTimerKill) {
        ::KillTimer(hwnd_, kTimerKill);
        kill_run_.KillTimerTick();
      } else if (wparam == kTimerProgress) {
        kill_run_.PollProgress();
      }
      return FALSE;
    case WM_DROPFILES:
      run_panel_.Drop(reinterpret_cast<HDROP>(wparam));
      return FALSE;
    case WM_SIZE:
      ApplyLayout(LOWORD(lparam), HIWORD(lparam));
      return FALSE;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = kMinWindowWidth;
      info->ptMinTrackSize.y = kMinWindowHeight;
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      const HWND control = reinterpret_cast<HWND>(lparam);
      const HDC dc = reinterpret_cast<HDC>(wparam);
      if (control != nullptr && control == read_only_swatch_) {
        SetBkColor(dc, ToColorRef(kReadOnlyColour));
        return reinterpret_cast<INT_PTR>(read_only_brush_);
      }
      if (control != nullptr && control == hidden_swatch_) {
        SetBkColor(dc, ToColorRef(kHiddenColour));
        return reinterpret_cast<INT_PTR>(hidden_brush_);
      }
      return FALSE;
    }
    case WM_CLOSE:
      Close();
      return FALSE;
    case WM_DESTROY:
      if (quit_on_destroy_) PostQuitMessage(0);
      return FALSE;
    case kMessageRunPosted:
      run_panel_.RunPosted();
      return TRUE;
    default:
      return FALSE;
  }
}

void MainWindow::Initialise() {
  SetWindowTextW(hwnd_, Wide(kApplicationName).c_str());
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES;
  InitCommonControlsEx(&controls);
  BuildControls();
  run_panel_.Attach({status_, file_bar_, total_bar_}, kill_run_);
  SendMessageW(status_, SB_SIMPLE, FALSE, 0);
  SendMessageW(status_, SB_SETPARTS, 3,
               reinterpret_cast<LPARAM>(kStatusPartEdges));
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  // A width limit makes the row tooltips break at their newlines.
  if (HWND tips =
          reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETTOOLTIPS, 0, 0))) {
    SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, kRowTipWidth);
  }
  SetControlTexts();
  SendMessageW(status_, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(L""));
  run_panel_.ShowListTotals();
  ShowWindow(Control(kIdStop), SW_HIDE);
  CheckDlgButton(hwnd_, kIdProcessReadOnly,
                 settings_.processReadOnly == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(hwnd_, kIdDeleteFiles,
                 settings_.deleteFiles == 1 ? BST_CHECKED : BST_UNCHECKED);
  RecordLayout();
  BuildMenu();
}

void MainWindow::BuildControls() {
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  const auto make = [&](DWORD ex_style, const wchar_t* window_class,
                        DWORD style, int x, int y, int width, int height,
                        int id) {
    return CreateWindowExW(ex_style, window_class, L"", WS_CHILD | style, x, y,
                           width, height, hwnd_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           instance_, nullptr);
  };
  // A control made at run time, where the core places it.
  const auto make_placed = [&](DWORD ex_style, const wchar_t* window_class,
                               DWORD style, int id) {
    const LayoutRecord r = RunTimeControlRect(id, rc.right, rc.bottom);
    return make(ex_style, window_class, style, r.x, r.y, r.width, r.height, id);
  };
  list_ = make_placed(0, WC_LISTVIEWW,
                      WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT |
                          LVS_SINGLESEL | LVS_NOSORTHEADER | LVS_OWNERDATA |
                          LVS_SHOWSELALWAYS,
                      kIdFileList);
  for (int i = 0; i < 3; ++i) {
    const std::wstring header = Wide(texts_.slot(kColumnHeaderSlots[i]));
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = kColumnFormats[i];
    column.cx = kDefaultColumnWidths[i];
    column.pszText = const_cast<wchar_t*>(header.c_str());
    column.iSubItem = i;
    SendMessageW(list_, LVM_INSERTCOLUMNW, i,
                 reinterpret_cast<LPARAM>(&column));
  }
  file_bar_ = make_placed(0, PROGRESS_CLASSW, WS_VISIBLE, kIdFileProgress);
  total_bar_ = make_placed(0, PROGRESS_CLASSW, WS_VISIBLE, kIdTotalProgress);
  for (HWND bar : {file_bar_, total_bar_}) {
    // A visual style draws a bar in its own colour and ignores the bar
    // colour: the bars alone are drawn without one (" " names no style).
    SetWindowTheme(bar, L" ", L" ");
    SendMessageW(bar, PBM_SETBARCOLOR, 0, ToColorRef(kBarColour));
    SendMessageW(bar, PBM_SETRANGE32, 0, 1);
  }
  icon_ = static_cast<HICON>(
      LoadImageW(instance_, MAKEINTRESOURCEW(QV_IDI_APPLICATION), IMAGE_ICON,
                 GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  small_icon_ = static_cast<HICON>(LoadImageW(
      instance_, MAKEINTRESOURCEW(QV_IDI_APPLICATION), IMAGE_ICON,
      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(small_icon_));
  read_only_swatch_ =
      make_placed(0, L"STATIC", WS_VISIBLE | WS_BORDER, kIdReadOnlySwatch);
  hidden_swatch_ =
      make_placed(0, L"STATIC", WS_VISIBLE | WS_BORDER, kIdHiddenSwatch);
  status_ = make(0, STATUSCLASSNAMEW, WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                 kIdStatusBar);
  // The bar takes its own height; it is put at the bottom of the client
  // area, as wide as it.
  RECT bar{};
  GetWindowRect(status_, &bar);
  const int height = bar.bottom - bar.top;
  SetWindowPos(status_, nullptr, 0, rc.bottom - height, rc.right, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::RecordLayout() {
  for (int id = kIdClearList; id <= kIdDeleteFiles; ++id) {
    const HWND control = GetDlgItem(hwnd_, id);
    if (control == nullptr) continue;
    RECT r{};
    GetWindowRect(control, &r);
    const POINT corner = ClientOrigin(hwnd_, control);
    layout_.Record(id, LayoutRecord{corner.x, corner.y, r.right - r.left,
                                    r.bottom - r.top});
  }
}

void MainWindow::ApplyLayout(int width, int height) {
  const HWND box = Control(kIdProcessReadOnly);
  const int32_t current_x = box != nullptr ? ClientOrigin(hwnd_, box).x : 0;
  const std::vector<Placement> placements =
      layout_.ApplyLayout(width, height, current_x);
  if (placements.empty()) return;
  HDWP batch = BeginDeferWindowPos(static_cast<int>(placements.size()));
  if (batch == nullptr) return;
  for (const Placement& p : placements) {
    const HWND control = GetDlgItem(hwnd_, p.id);
    if (control == nullptr) continue;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!p.move) flags |= SWP_NOMOVE;
    if (!p.resize) flags |= SWP_NOSIZE;
    batch = DeferWindowPos(batch, control, nullptr, p.x, p.y,
                           std::max(0, p.width), std::max(0, p.height), flags);
    if (batch == nullptr) return;
  }
  EndDeferWindowPos(batch);
}

void MainWindow::Place() {
  const std::vector<ScreenArea> screens = Screens();
  const ScreenArea screen =
      screens.empty() ? ScreenArea{}
                      : screens[ScreenForPlacement(settings_, screens)];
  const WindowBox box = PlaceWindow(screen, &settings_);
  SetWindowPos(hwnd_, nullptr, box.left, box.top, box.width, box.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd_, SW_SHOW);
  if (settings_.maximized != 0) ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
  for (int i = 0; i < 3; ++i) {
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, i, settings_.columnWidths[i]);
  }
}

void MainWindow::BuildMenu() {
  const bool russian = settings_.language == Language::kRussian;
  const HMENU menu = LoadMenuW(
      instance_, MAKEINTRESOURCEW(russian ? QV_IDM_RUSSIAN : QV_IDM_ENGLISH));
  if (menu == nullptr) return;
  CheckMenuItem(menu, russian ? kCommandRussian : kCommandEnglish,
                MF_BYCOMMAND | MF_CHECKED);
  if (settings_.oneInstance == 1) {
    CheckMenuItem(menu, kCommandOneInstance, MF_BYCOMMAND | MF_CHECKED);
  }
  // The check item the program's own menus add after the resource's items.
  if (const HMENU options = GetSubMenu(menu, 0)) {
    const std::wstring verify = Wide(VerifyMenuText(settings_.language));
    AppendMenuW(options,
                MF_STRING | (kill_run_.verify_after_writing() ? MF_CHECKED
                                                              : MF_UNCHECKED),
                kCommandVerify, verify.c_str());
  }
  const HMENU old = GetMenu(hwnd_);
  SetMenu(hwnd_, menu);
  if (old != nullptr) DestroyMenu(old);
}

void MainWindow::SetControlTexts() {
  const struct {
    int id;
    int slot;
  } kTexts[] = {
      {kIdKill, kSlotKill},
      {kIdClearList, kSlotClearList},
      {kIdExit, kSlotExit},
      {kIdStop, kSlotStop},
      {kIdProcessReadOnly, kSlotProcessReadOnly},
      {kIdReadOnlyLabel, kSlotReadOnlyLegend},
      {kIdHiddenLabel, kSlotHidden},
      {kIdDeleteFiles, kSlotDeleteFiles},
  };
  for (const auto& t : kTexts) {
    SetDlgItemTextW(hwnd_, t.id, Wide(texts_.slot(t.slot)).c_str());
  }
}

HWND MainWindow::Control(int id) const {
  return hwnd_ == nullptr ? nullptr : GetDlgItem(hwnd_, id);
}

bool MainWindow::PreTranslate(MSG* message) {
  return hwnd_ != nullptr && IsDialogMessageW(hwnd_, message);
}

void MainWindow::Command(int id) {
  if (RunButtonCommand(kill_run_, id)) return;
  switch (id) {
    case kCommandAbout:
      if (about_.open()) {
        SetForegroundWindow(about_.hwnd());
      } else {
        about_.Open(instance_, hwnd_, settings_.language);
      }
      break;
    case kCommandRussian:
      SwitchTo(Language::kRussian);
      break;
    case kCommandEnglish:
      SwitchTo(Language::kEnglish);
      break;
    case kCommandOneInstance: {
      const bool on = ToggleOneInstance(env_, settings_);
      CheckMenuItem(GetMenu(hwnd_), kCommandOneInstance,
                    MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
      break;
    }
    case kCommandVerify: {
      const bool on = ToggleVerify(env_, extra_options_, kill_run_);
      CheckMenuItem(GetMenu(hwnd_), kCommandVerify,
                    MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
      break;
    }
    case kCommandFunnyMessage:
      WithRunSettingsHeld(kill_run_, [this] {
        RunMessageDialog(instance_, hwnd_, &settings_);
      });
      break;
    case kCommandPasses:
      WithRunSettingsHeld(
          kill_run_, [this] { RunPassesDialog(instance_, hwnd_, &settings_); });
      break;
    default:
      break;
  }
}

void MainWindow::SwitchTo(Language language) {
  if (!SwitchLanguage(env_, settings_, texts_, language)) return;
  SetWindowTextW(hwnd_, Wide(kApplicationName).c_str());
  SetControlTexts();
  run_panel_.ShowListTotals();
  for (int i = 0; i < 3; ++i) {
    const std::wstring header = Wide(texts_.slot(kColumnHeaderSlots[i]));
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t*>(header.c_str());
    SendMessageW(list_, LVM_SETCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
  BuildMenu();
}

INT_PTR MainWindow::Notify(NMHDR* header) {
  if (header == nullptr || header->idFrom != kIdFileList) return FALSE;
  switch (header->code) {
    case NM_CUSTOMDRAW:
      SetWindowLongPtrW(
          hwnd_, DWLP_MSGRESULT,
          RowCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header)));
      return TRUE;
    case LVN_GETDISPINFOW:
      FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW*>(header));
      return FALSE;
    case LVN_GETINFOTIPW:
      FillInfoTip(reinterpret_cast<NMLVGETINFOTIPW*>(header));
      return FALSE;
    case LVN_KEYDOWN: {
      const auto* key = reinterpret_cast<NMLVKEYDOWN*>(header);
      if (key->wVKey != VK_DELETE) return FALSE;
      const LRESULT selected = SendMessageW(
          list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
      if (selected >= 0 && static_cast<size_t>(selected) < files_.size()) {
        kill_run_.RemoveRow(static_cast<size_t>(selected));
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

LRESULT MainWindow::RowCustomDraw(NMLVCUSTOMDRAW* draw) const {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const size_t index = draw->nmcd.dwItemSpec;
      if (index >= files_.size()) return CDRF_DODEFAULT;
      const uint32_t attributes = files_.row(index).attributes;
      if (attributes == 0) return CDRF_DODEFAULT;
      const RowColours colours = RowColoursFor(attributes);
      if (colours.has_text) draw->clrText = ToColorRef(colours.text);
      if (colours.has_background) {
        draw->clrTextBk = ToColorRef(colours.background);
      }
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

void MainWindow::FillInfoTip(NMLVGETINFOTIPW* tip) const {
  if (tip->pszText == nullptr || tip->cchTextMax <= 0) return;
  std::wstring text;
  if (tip->iItem >= 0 && static_cast<size_t>(tip->iItem) < files_.size()) {
    const FileRow& row = files_.row(static_cast<size_t>(tip->iItem));
    const HoldersKnown holders = holders_->Known(row);
    text = tip->iSubItem == 2
               ? Wide(StatusTip(row, holders))
               : Wide(row.path) +
                     Wide(PathTipLines(row, texts_.language(), holders));
  }
  // The list may have put the cell's text there; the tip replaces it, cut
  // to the room given.
  const size_t room = static_cast<size_t>(tip->cchTextMax) - 1;
  size_t length = std::min(text.size(), room);
  // A cut never splits a surrogate pair.
  if (length < text.size() && length > 0 &&
      IS_HIGH_SURROGATE(text[length - 1])) {
    --length;
  }
  text.copy(tip->pszText, length);
  tip->pszText[length] = L'\0';
}

void MainWindow::FillDisplayInfo(NMLVDISPINFOW* info) {
  LVITEMW& item = info->item;
  if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr ||
      item.cchTextMax <= 0) {
    return;
  }
  item.pszText[0] = L'\0';
  if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= files_.size()) {
    return;
  }
  const FileRow& row = files_.row(static_cast<size_t>(item.iItem));
  switch (item.iSubItem) {
    case 0:
      cell_text_ = Wide(row.path);
      break;
    case 1:
      cell_text_ = Wide(FormatCount(row.size));
      break;
    case 2:
      cell_text_ = Wide(StatusText(row.status_language, row.status));
      break;
    default:
      cell_text_.clear();
      break;
  }
  const std::wstring shown =
      FitCell(cell_text_, static_cast<size_t>(item.cchTextMax));
  lstrcpynW(item.pszText, shown.c_str(), item.cchTextMax);
}

void MainWindow::Close() {
  if (run_panel_.window_closed() || hwnd_ == nullptr) return;
  if (kill_run_.in_flight()) {
    if (!kill_run_.closing()) {
      // The file stops; the run closes the window once it is let go.
      kill_run_.CloseRequested();
      return;
    }
    // Closed again while the worker still waits for the file system.
    worker_abandoned_ = true;
  }
  kill_run_.CloseRequested();
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  if (GetWindowPlacement(hwnd_, &placement)) {
    // The normal rectangle is in work-area coordinates of the window's
    // monitor; the record keeps screen coordinates, as it is placed with.
    RECT normal = placement.rcNormalPosition;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST),
                        &info)) {
      OffsetRect(&normal, info.rcWork.left - info.rcMonitor.left,
                 info.rcWork.top - info.rcMonitor.top);
    }
    RecordClosedWindow({normal.left, normal.top, normal.right - normal.left,
                        normal.bottom - normal.top},
                       FrameSize{}, placement.showCmd == SW_SHOWMAXIMIZED,
                       placement.showCmd == SW_SHOWMINIMIZED, &settings_);
  }
  settings_.processReadOnly = run_panel_.ProcessReadOnlyChecked() ? 1 : 0;
  settings_.deleteFiles = run_panel_.DeleteFilesChecked() ? 1 : 0;
  for (int i = 0; i < 3; ++i) {
    settings_.columnWidths[i] =
        static_cast<int32_t>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, i, 0));
  }
  // A run in progress ends with the window, between two files.
  run_panel_.WindowClosed();
  DestroyWindow(hwnd_);
}

void MainWindow::AcceptPaths(const std::vector<std::string>& paths,
                             bool handed_off) {
  run_panel_.ListPaths(paths, handed_off);
}

void MainWindow::RowsInserted(size_t, size_t) {
  if (list_ == nullptr) return;
  SendMessageW(list_, LVM_SETITEMCOUNT, files_.size(), LVSICF_NOSCROLL);
}

void MainWindow::RowChanged(size_t index) {
  if (holders_ && index < files_.size()) {
    holders_->RowChanged(files_.row(index));
  }
  if (list_ == nullptr) return;
  SendMessageW(list_, LVM_REDRAWITEMS, index, index);
}

void MainWindow::RowRemoved(size_t) {
  if (list_ == nullptr) return;
  SendMessageW(list_, LVM_SETITEMCOUNT, files_.size(), LVSICF_NOSCROLL);
  InvalidateRect(list_, nullptr, FALSE);
}

void MainWindow::RowsCleared() {
  if (list_ == nullptr) return;
  SendMessageW(list_, LVM_SETITEMCOUNT, 0, 0);
}

}  // namespace quilvarden
