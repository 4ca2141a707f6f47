// Who holds a file on Windows, as the Restart Manager tells: the processes
// that have it open.

#ifndef QUILVARDEN_PLATFORM_WIN32_WIN_HOLDERS_H_
#define QUILVARDEN_PLATFORM_WIN32_WIN_HOLDERS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "core/env.h"
#include "platform/win32/windows_api.h"
// After windows.h.
#include <restartmanager.h>

namespace quilvarden {

// The name the Restart Manager is given for a file whose final name is
// `final_name` (as GetFinalPathNameByHandleW gives it with VOLUME_NAME_DOS):
// "\\?\C:\d\f" becomes "C:\d\f" and "\\?\UNC\server\share\f" becomes
// "\\server\share\f"; any other name is kept.
std::wstring RestartManagerName(const std::wstring& final_name);

// The report of the `count` processes `list` names: every process but
// `self`, once each (by process id), in order of process id, named by the
// application name the Restart Manager gives (UTF-8).
HolderReport ReportOfProcesses(const RM_PROCESS_INFO* list, size_t count,
                               DWORD self);

// Asks the Restart Manager which processes other than this one use the
// file `name` (as RestartManagerName gives it). False, with an empty
// report, when it cannot tell.
bool FindHoldersOfName(const std::wstring& name, HolderReport* report);

// Asks the Restart Manager, in one session, which processes other than this
// one use any of the files `names`: the union, since the answer does not
// say which file each process uses. False, with an empty report, when it
// cannot tell.
bool FindHoldersOfAny(const std::vector<std::wstring>& names,
                      HolderReport* report);

// Names asked about together by WinEnv::FindHoldersOfEach: a group that no
// process uses is answered at once; each file of a group that some process
// uses is asked about alone.
constexpr size_t kHolderGroupSize = 64;

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_WIN32_WIN_HOLDERS_H_
