// <windows.h> with what the Win32 front end uses: the common controls and
// their themes, the shell's drop functions and the W functions only.

#ifndef QUILVARDEN_UI_WIN32_WIN32_API_H_
#define QUILVARDEN_UI_WIN32_WIN32_API_H_

#include "platform/win32/windows_api.h"

// Included after <windows.h>, in this order.
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <uxtheme.h>

#endif  // QUILVARDEN_UI_WIN32_WIN32_API_H_
