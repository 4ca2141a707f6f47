// Identifiers of the Win32 program's resources, for the resource script and
// the C++ code alike (the resource compiler reads #define lines only). The
// controls of the dialogs take the core's identifiers (core/window/layout.h).

#ifndef QUILVARDEN_UI_WIN32_RESOURCE_IDS_H_
#define QUILVARDEN_UI_WIN32_RESOURCE_IDS_H_

#define QV_IDD_MAIN 1
#define QV_IDD_MESSAGE_RUSSIAN 6
#define QV_IDD_MESSAGE_ENGLISH 7
#define QV_IDD_PASSES_RUSSIAN 8
#define QV_IDD_PASSES_ENGLISH 9
#define QV_IDM_RUSSIAN 1
#define QV_IDM_ENGLISH 2
#define QV_IDI_APPLICATION 1

#endif  // QUILVARDEN_UI_WIN32_RESOURCE_IDS_H_
