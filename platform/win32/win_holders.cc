/*
 * Asks the Windows Restart Manager who uses a set of files and turns its raw answer into a report.
 * The one-name query passes through the many-name query, which runs a whole session: start,
 * register, read the list, end. Only then is the list handed to the function that filters and
 * sorts it. Names are expected already converted, since neither query converts them.
 */
#include "platform/win32/win_holders.h"

#include <algorithm>
#include <vector>

#include "platform/win32/wide_text.h"

namespace quilvarden {

std::wstring RestartManagerName(const std::wstring& final_name) {
  const std::wstring unc = L"\\\\?\\UNC\\";
  if (final_name.rfind(unc, 0) == 0) {
    // The 8 characters removed include both leading backslashes, so two are put back.
    return L"\\\\" + final_name.substr(unc.size());
  }
  const std::wstring local = L"\\\\?\\";
  // Indices 5 and 6 are read only once the size allows it: "\\?\C:" has 6 characters and is kept,
  // as is "\\?\Volume{1234}\f", whose index 5 is "o".
  if (final_name.rfind(local, 0) == 0 && final_name.size() > 6 &&
      final_name[5] == L':' && final_name[6] == L'\\') {
    return final_name.substr(local.size());
  }
  return final_name;
}

HolderReport ReportOfProcesses(const RM_PROCESS_INFO* list, size_t count,
                               DWORD self) {
  HolderReport report;
  for (size_t i = 0; i < count; ++i) {
    const DWORD pid = list[i].Process.dwProcessId;
    if (pid == self) continue;
    // When a process id comes up again, the name from its first entry stays.
    const bool seen = std::any_of(
        report.holders.begin(), report.holders.end(),
        [pid](const HoldingProcess& holder) { return holder.pid == pid; });
    if (seen) continue;
    // The field ends in a NUL when the name fits; a name that fills it is
    // taken as far as it goes.
    const wchar_t* name = list[i].strAppName;
    const size_t length =
        std::find(name, name + CCH_RM_MAX_APP_NAME + 1, L'\0') - name;
    report.holders.push_back(
        {pid, WideToUtf8(std::wstring_view(name, length))});
  }
  std::sort(report.holders.begin(), report.holders.end(),
            [](const HoldingProcess& a, const HoldingProcess& b) {
              return a.pid < b.pid;
            });
  return report;
}

bool FindHoldersOfName(const std::wstring& name, HolderReport* report) {
  return FindHoldersOfAny({name}, report);
}

bool FindHoldersOfAny(const std::vector<std::wstring>& names,
                      HolderReport* report) {
  *report = HolderReport();
  if (names.empty()) return true;
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  if (RmStartSession(&session, 0, key) != ERROR_SUCCESS) return false;
  std::vector<LPCWSTR> files;
  files.reserve(names.size());
  // These pointers borrow from `names`, which must stay unchanged until the files are registered.
  for (const std::wstring& name : names) files.push_back(name.c_str());
  // A failed registration skips the loop below but still reaches RmEndSession.
  DWORD result = RmRegisterResources(session, static_cast<UINT>(files.size()),
                                     files.data(), 0, nullptr, 0, nullptr);
  std::vector<RM_PROCESS_INFO> list;
  UINT got = 0;
  // The list can grow between asking for its size and reading it.
  for (int tries = 0; result == ERROR_SUCCESS; ++tries) {
    UINT needed = 0;
    DWORD reasons = 0;
    // `got` carries the buffer's capacity in and the number of entries filled out.
    got = static_cast<UINT>(list.size());
    result = RmGetList(session, &needed, &got,
                       list.empty() ? nullptr : list.data(), &reasons);
    // The first pass has no buffer and mostly learns the size; up to three more follow. If the
    // list still outgrows the buffer, ERROR_MORE_DATA stays in `result` and the answer is false.
    if (result != ERROR_MORE_DATA || tries == 3) break;
    list.resize(needed + 4);
    result = ERROR_SUCCESS;
  }
  RmEndSession(session);
  if (result != ERROR_SUCCESS) return false;
  *report = ReportOfProcesses(list.data(), std::min<size_t>(got, list.size()),
                              GetCurrentProcessId());
  return true;
}

}  // namespace quilvarden
