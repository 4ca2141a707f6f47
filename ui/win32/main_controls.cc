#include "ui/win32/main_controls.h"

#include <algorithm>
#include <vector>

#include "core/window/row_colours.h"
#include "ui/win32/colour_ref.h"

namespace quilvarden {

namespace {

// The top-left corner of `window`'s rectangle in `parent`'s client area.
POINT ClientOrigin(HWND parent, HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT corner{r.left, r.top};
  MapWindowPoints(nullptr, parent, &corner, 1);
  return corner;
}

HWND MakeChild(HWND dialog, HINSTANCE instance, const wchar_t* window_class,
               DWORD style, int id, const LayoutRecord& r) {
  return CreateWindowExW(0, window_class, L"", WS_CHILD | WS_VISIBLE | style,
                         r.x, r.y, r.width, r.height, dialog,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         instance, nullptr);
}

}  // namespace

DialogBaseUnits MappedBaseUnits(HWND dialog) {
  RECT units{0, 0, 4, 8};
  if (!MapDialogRect(dialog, &units) || units.right <= 0 || units.bottom <= 0) {
    return kStandardBaseUnits;
  }
  return DialogBaseUnits{units.right, units.bottom};
}

void MakeRunTimeControls(HWND dialog, HINSTANCE instance, FileListView* list,
                         DialogBaseUnits base) {
  const int width = ReferenceClientWidth(base);
  const int height = ReferenceClientHeight(base);
  const auto place = [&](int id) {
    return RunTimeControlRect(id, width, height, base);
  };
  list->Create(dialog, instance, kIdFileList, place(kIdFileList));
  for (int id : {kIdFileProgress, kIdTotalProgress}) {
    const HWND bar =
        MakeChild(dialog, instance, PROGRESS_CLASSW, 0, id, place(id));
    // A visual style draws a bar in its own colour and ignores the bar
    // colour: the bars alone are drawn without one (" " names no style).
    SetWindowTheme(bar, L" ", L" ");
    SendMessageW(bar, PBM_SETBARCOLOR, 0, ToColorRef(kBarColour));
    SendMessageW(bar, PBM_SETRANGE32, 0, 1);
  }
  for (int id : {kIdReadOnlySwatch, kIdHiddenSwatch}) {
    MakeChild(dialog, instance, L"STATIC", WS_BORDER, id, place(id));
  }
  // Its face is two colours, which the window draws (WM_DRAWITEM).
  MakeChild(dialog, instance, L"STATIC", WS_BORDER | SS_OWNERDRAW,
            kIdMayRemainSwatch, place(kIdMayRemainSwatch));
  const HWND status =
      MakeChild(dialog, instance, STATUSCLASSNAMEW, SBARS_SIZEGRIP,
                kIdStatusBar, LayoutRecord{0, 0, 0, 0});
  // The bar takes its own height; it is put at the bottom of the client
  // area, as wide as it.
  RECT bar{};
  GetWindowRect(status, &bar);
  const int bar_height = bar.bottom - bar.top;
  SetWindowPos(status, nullptr, 0, height - bar_height, width, bar_height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(status, SB_SIMPLE, FALSE, 0);
  const int edges[3] = {StatusPartRightEdge(0, base),
                        StatusPartRightEdge(1, base), -1};
  SendMessageW(status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
}

LayoutTable RecordLayout(HWND dialog, DialogBaseUnits base) {
  LayoutTable layout(base);
  for (int id = kFirstControlId; id <= kLastControlId; ++id) {
    const HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) continue;
    RECT r{};
    GetWindowRect(control, &r);
    const POINT corner = ClientOrigin(dialog, control);
    layout.Record(id, LayoutRecord{corner.x, corner.y, r.right - r.left,
                                   r.bottom - r.top});
  }
  return layout;
}

void ApplyLayout(HWND dialog, const LayoutTable& layout, int width,
                 int height) {
  const HWND box = GetDlgItem(dialog, kIdProcessReadOnly);
  const int32_t current_x = box != nullptr ? ClientOrigin(dialog, box).x : 0;
  const std::vector<ControlPlacement> placements =
      layout.ApplyLayout(width, height, current_x);
  if (placements.empty()) return;
  HDWP batch = BeginDeferWindowPos(static_cast<int>(placements.size()));
  if (batch == nullptr) return;
  for (const ControlPlacement& p : placements) {
    const HWND control = GetDlgItem(dialog, p.id);
    if (control == nullptr) continue;
    // Nothing of a control's old picture is copied to its new place: each
    // control moved or sized is drawn afresh, which Wine under a window
    // manager does not do for copied bits.
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
    if (!p.move) flags |= SWP_NOMOVE;
    if (!p.resize) flags |= SWP_NOSIZE;
    batch = DeferWindowPos(batch, control, nullptr, p.x, p.y,
                           std::max(0, p.width), std::max(0, p.height), flags);
    if (batch == nullptr) return;
  }
  EndDeferWindowPos(batch);
}

}  // namespace quilvarden
