// The controls the main window makes at run time beside its template's, and
// the layout that keeps all of them in place as the window is resized.

#ifndef QUILVARDEN_UI_WIN32_MAIN_CONTROLS_H_
#define QUILVARDEN_UI_WIN32_MAIN_CONTROLS_H_

#include "core/window/layout.h"
#include "ui/win32/file_list_view.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

// The base units of `dialog` as the system maps its template with its font;
// standard metrics when the system cannot tell.
DialogBaseUnits MappedBaseUnits(HWND dialog);

// Makes the file list (through `list`), both progress bars, both legend
// swatches and the status bar with its three parts in `dialog`, where the
// core places them in the template's client area at `base`, the size the
// system made the dialog.
void MakeRunTimeControls(HWND dialog, HINSTANCE instance, FileListView* list,
                         DialogBaseUnits base);

// The places of the controls in `dialog` as they are now, each in its
// client coordinates, for a dialog with `base`.
LayoutTable RecordLayout(HWND dialog, DialogBaseUnits base);

// Moves and sizes the controls of `dialog` as `layout` places them for a
// client area of `width` x `height`, in one batch; every control moved or
// sized is drawn afresh.
void ApplyLayout(HWND dialog, const LayoutTable& layout, int width, int height);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_MAIN_CONTROLS_H_
