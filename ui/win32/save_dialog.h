// The system's save dialog (GetSaveFileNameW) as the main window asks it.

#ifndef QUILVARDEN_UI_WIN32_SAVE_DIALOG_H_
#define QUILVARDEN_UI_WIN32_SAVE_DIALOG_H_

#include <cstddef>
#include <functional>
#include <string>

#include "core/controller/main_view.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

// Runs a save dialog as GetSaveFileNameW does, over `dialog`. Tests put
// their own in its place to see what is asked and to answer it.
using SaveDialogFunction = std::function<BOOL(OPENFILENAMEW* dialog)>;

// Asks where to save with a dialog owned by `owner`: `request`'s caption,
// its name in the file box, its types as the dialog's filter (the first
// one selected; the selected one's extension is added to a name typed
// without one), the folder it names required, and a question before a
// file is replaced. True with the path (as the core spells names) and the
// index of the type selected. `run` is GetSaveFileNameW when empty.
bool AskSaveWithDialog(HWND owner, const SaveRequest& request,
                       const SaveDialogFunction& run, std::string* path,
                       size_t* type);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_SAVE_DIALOG_H_
