// Identifiers of the Win32 program's resources and of the controls of its
// main dialog, for the resource script and the C++ code alike (the resource
// compiler reads #define lines only). The C++ side checks them against the
// core's identifiers.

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

#define QV_IDC_CLEAR_LIST 1117
#define QV_IDC_KILL 1118
#define QV_IDC_EXIT 1122
#define QV_IDC_STOP 1123
#define QV_IDC_PROCESS_READ_ONLY 1124
#define QV_IDC_READ_ONLY_LABEL 1126
#define QV_IDC_HIDDEN_LABEL 1127
#define QV_IDC_DELETE_FILES 1131

#endif  // QUILVARDEN_UI_WIN32_RESOURCE_IDS_H_
