/*
 * Shows the controller's file rows in a virtual list view, which holds a row count but no texts.
 * Create makes the control; until it has succeeded, the other methods have no effect. Notify
 * answers the control's requests for texts, tips and colours from files_ at the moment they are
 * needed. The row callbacks pass changes on as a new count or a repaint, so files_ must already
 * hold the change when they run.
 */
#include "ui/win32/file_list_view.h"

#include <algorithm>

#include "core/filelist/row_tip.h"
#include "core/settings/settings_record.h"
#include "core/texts/group_digits.h"
#include "core/window/row_colours.h"
#include "ui/win32/colour_ref.h"
#include "ui/win32/wide.h"

namespace quilvarden {

namespace {

// In column order: path, size, status.
constexpr int kColumnFormats[3] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};

// The widest a row tooltip's lines grow before they wrap, in pixels.
constexpr LPARAM kRowTipWidth = 600;

}  // namespace

FileListView::FileListView(const MainController& controller)
    : controller_(controller), files_(controller.files()) {}

void FileListView::Create(HWND parent, HINSTANCE instance, int id,
                          const LayoutRecord& place) {
  // LVS_OWNERDATA makes the list virtual, and LVS_SINGLESEL lets Selected stop at the first hit.
  // For a child window the menu parameter carries the control's identifier.
  list_ = CreateWindowExW(
      0, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT |
          LVS_SINGLESEL | LVS_NOSORTHEADER | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
      place.x, place.y, place.width, place.height, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (list_ == nullptr) return;
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = kColumnFormats[i];
    column.cx = kDefaultColumnWidths[i];
    // The structure serves reading and writing alike, hence the cast; inserting a column only
    // reads the text. SetColumnHeader supplies the real headers.
    column.pszText = const_cast<wchar_t*>(L"");
    column.iSubItem = i;
    SendMessageW(list_, LVM_INSERTCOLUMNW, i,
                 reinterpret_cast<LPARAM>(&column));
  }
  // A mask of 0 applies the whole style word. LVS_EX_INFOTIP is what makes the control send
  // LVN_GETINFOTIPW.
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  // A width limit makes the row tooltips break at their newlines.
  if (HWND tips =
          reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETTOOLTIPS, 0, 0))) {
    SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, kRowTipWidth);
  }
  // Rows added before the control existed were skipped by the callbacks, so the count is brought
  // up to date here.
  SendMessageW(list_, LVM_SETITEMCOUNT, files_.size(), 0);
}

void FileListView::SetColumnHeader(int column, const std::wstring& text) {
  if (list_ == nullptr) return;
  LVCOLUMNW request{};
  request.mask = LVCF_TEXT;
  request.pszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(list_, LVM_SETCOLUMNW, column,
               reinterpret_cast<LPARAM>(&request));
}

void FileListView::SetColumnWidth(int column, int width) {
  if (list_ != nullptr) SendMessageW(list_, LVM_SETCOLUMNWIDTH, column, width);
}

int FileListView::ColumnWidth(int column) const {
  if (list_ == nullptr) return 0;
  return static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, column, 0));
}

int FileListView::Selected() const {
  if (list_ == nullptr) return -1;
  // Starting at -1 searches from the first row; the answer is -1 when nothing is selected.
  return static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM,
                                       static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// True means that *result must go back to the control as the message's result. The text and tip
// requests are answered inside their own structures, so they return false and leave *result alone.
bool FileListView::Notify(NMHDR* header, LRESULT* result) {
  switch (header->code) {
    case NM_CUSTOMDRAW:
      *result = RowCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
      return true;
    case LVN_GETDISPINFOW:
      FillDisplayInfo(reinterpret_cast<NMLVDISPINFOW*>(header));
      return false;
    case LVN_GETINFOTIPW:
      FillInfoTip(reinterpret_cast<NMLVGETINFOTIPW*>(header));
      return false;
    default:
      return false;
  }
}

LRESULT FileListView::RowCustomDraw(NMLVCUSTOMDRAW* draw) const {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // Without this answer the control would not send the stage for each row, and no row would be
      // coloured.
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const size_t index = draw->nmcd.dwItemSpec;
      if (index >= files_.size()) return CDRF_DODEFAULT;
      const FileRow& row = files_.row(index);
      const RowColours colours = RowColoursFor(row.attributes, row.status);
      if (!colours.has_text && !colours.has_background) return CDRF_DODEFAULT;
      // Each colour is set only when the row has one; the other keeps the value the control put
      // there.
      if (colours.has_text) draw->clrText = ToColorRef(colours.text);
      if (colours.has_background) {
        draw->clrTextBk = ToColorRef(colours.background);
      }
      // Tells the control that the drawing attributes were changed.
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

void FileListView::FillDisplayInfo(NMLVDISPINFOW* info) {
  LVITEMW& item = info->item;
  if (!(item.mask & LVIF_TEXT) || item.pszText == nullptr ||
      item.cchTextMax <= 0) {
    return;
  }
  // The buffer is emptied first, so a row out of range shows a blank cell instead of leftover
  // characters.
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
      // The status is shown in the language stored with the row, while the path's tip uses the
      // controller's current language.
      cell_text_ = Wide(StatusText(row.status_language, row.status));
      break;
    default:
      cell_text_.clear();
      break;
  }
  const std::wstring shown =
      FitCell(cell_text_, static_cast<size_t>(item.cchTextMax));
  // Copies at most cchTextMax - 1 characters and always adds the null.
  lstrcpynW(item.pszText, shown.c_str(), item.cchTextMax);
}

void FileListView::FillInfoTip(NMLVGETINFOTIPW* tip) const {
  if (tip->pszText == nullptr || tip->cchTextMax <= 0) return;
  std::wstring text;
  if (tip->iItem >= 0 && static_cast<size_t>(tip->iItem) < files_.size()) {
    const FileRow& row = files_.row(static_cast<size_t>(tip->iItem));
    // There may be no lookup; the tips are then built from a default HoldersKnown.
    const HolderLookup* lookup = controller_.holders();
    const HoldersKnown holders =
        lookup != nullptr ? lookup->Known(row) : HoldersKnown{};
    // Column 2 gets the status tip, the others the path with its extra lines. Nothing is put
    // between the two, so a break after the path has to come from PathTipLines.
    text = tip->iSubItem == 2
               ? Wide(StatusTip(row, holders))
               : Wide(row.path) +
                     Wide(PathTipLines(row, controller_.texts().language(),
                                       holders));
  }
  // The list may have put the cell's text there; the tip replaces it, cut
  // to the room given.
  const size_t room = static_cast<size_t>(tip->cchTextMax) - 1;
  // With cchTextMax 5 the room is 4. If a longer text has the first half of a pair as its fourth
  // unit, the length drops to 3.
  size_t length = std::min(text.size(), room);
  // A cut never splits a surrogate pair.
  if (length < text.size() && length > 0 &&
      IS_HIGH_SURROGATE(text[length - 1])) {
    --length;
  }
  text.copy(tip->pszText, length);
  // copy adds no null of its own. For a row out of range the text is empty, and this clears the
  // tip.
  tip->pszText[length] = L'\0';
}

void FileListView::RowsInserted(size_t, size_t) {
  if (list_ == nullptr) return;
  // A virtual list needs only the new total, so the position of the inserted rows is not used. The
  // flag keeps the list from scrolling.
  SendMessageW(list_, LVM_SETITEMCOUNT, files_.size(), LVSICF_NOSCROLL);
}

void FileListView::RowChanged(size_t index) {
  if (list_ == nullptr) return;
  // First and last row are the same. The repaint makes the control ask for the row's texts and
  // colours again.
  SendMessageW(list_, LVM_REDRAWITEMS, index, index);
}

void FileListView::RowRemoved(size_t) {
  if (list_ == nullptr) return;
  SendMessageW(list_, LVM_SETITEMCOUNT, files_.size(), LVSICF_NOSCROLL);
  // The rows below the removed one have moved up, so what is on screen no longer matches their
  // indexes and is all repainted.
  InvalidateRect(list_, nullptr, FALSE);
}

void FileListView::RowsCleared() {
  if (list_ == nullptr) return;
  // Sets zero outright instead of reading files_.
  SendMessageW(list_, LVM_SETITEMCOUNT, 0, 0);
}

}  // namespace quilvarden
