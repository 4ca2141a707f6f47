/*
 * Turns a save request into the system's save dialog, or a replacement passed in by the caller,
 * and hands back the chosen path and file type. The outputs are written only on success;
 * cancelling, an empty path or a request without types returns false.
 */
#include "ui/win32/save_dialog.h"

#include <algorithm>
#include <vector>

#include "ui/win32/wide.h"

namespace quilvarden {

bool AskSaveWithDialog(HWND owner, const SaveRequest& request,
                       const SaveDialogFunction& run, std::string* path,
                       size_t* type) {
  if (request.types.empty()) return false;
  // "label\0*.ext\0" for each type, and a second NUL at the end.
  std::wstring filter;
  for (const SaveFileType& t : request.types) {
    filter += Wide(t.label);
    filter.push_back(L'\0');
    filter += L"*." + Wide(t.extension);
    filter.push_back(L'\0');
  }
  filter.push_back(L'\0');
  const std::wstring caption = Wide(request.caption);
  const std::wstring extension = Wide(request.types[0].extension);
  // Room for the longest path the system takes, with its \\?\ prefix.
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring name = Wide(request.name);
  // Copies at most one less than the buffer holds, so the zero at its end remains.
  name.copy(file.data(), std::min(name.size(), file.size() - 1));

  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = caption.c_str();
  // The first type's extension, which the dialog adds to a name typed without one.
  dialog.lpstrDefExt = extension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST |
                 OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  const BOOL chosen = run ? run(&dialog) : GetSaveFileNameW(&dialog);
  if (!chosen || file[0] == L'\0') return false;
  file.back() = L'\0';
  *path = Narrow(file.data());
  // The filter index counts from 1. With three types, 2 gives type 1, while 0 or 4 falls back to
  // type 0.
  const DWORD index = dialog.nFilterIndex;
  *type = index >= 1 && index <= request.types.size() ? index - 1 : 0;
  return true;
}

}  // namespace quilvarden
