// The main window's file list: a virtual report list view that reads each
// cell, row colour and tooltip from the rows when the list asks for it, so
// the list holds no copy of them and any number of rows costs it nothing.

#ifndef QUILVARDEN_UI_WIN32_FILE_LIST_VIEW_H_
#define QUILVARDEN_UI_WIN32_FILE_LIST_VIEW_H_

#include <cstddef>
#include <string>

#include "core/controller/main_controller.h"
#include "core/filelist/file_list.h"
#include "core/window/layout.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

// Every member is called on the window's thread.
class FileListView final : public FileListObserver {
 public:
  // The rows, the texts and who holds busy files come from `controller`,
  // which must outlive the view.
  explicit FileListView(const MainController& controller);
  FileListView(const FileListView&) = delete;
  FileListView& operator=(const FileListView&) = delete;

  // Makes the list as control `id` of `parent` at `place`, with its three
  // columns at their default widths and without headers yet.
  void Create(HWND parent, HINSTANCE instance, int id,
              const LayoutRecord& place);
  // The list has gone with its parent: from now on every member does
  // nothing.
  void Forget() { list_ = nullptr; }

  void SetColumnHeader(int column, const std::wstring& text);
  void SetColumnWidth(int column, int width);
  int ColumnWidth(int column) const;
  // The selected row, or -1 when none is.
  int Selected() const;

  // Answers the list's notification: true when `header` is one whose
  // result the dialog must return, which is then in `*result`.
  bool Notify(NMHDR* header, LRESULT* result);

  // FileListObserver: the list's row count follows the rows.
  void RowsInserted(size_t first, size_t count) override;
  void RowChanged(size_t index) override;
  void RowRemoved(size_t index) override;
  void RowsCleared() override;

 private:
  LRESULT RowCustomDraw(NMLVCUSTOMDRAW* draw) const;
  void FillDisplayInfo(NMLVDISPINFOW* info);
  // For the status column the whole status, else the whole path, each
  // with what the core adds about the file.
  void FillInfoTip(NMLVGETINFOTIPW* tip) const;

  const MainController& controller_;
  const FileList& files_;
  HWND list_ = nullptr;
  // The text handed to the list for the cell it asked for last.
  std::wstring cell_text_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_FILE_LIST_VIEW_H_
