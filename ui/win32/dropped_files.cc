/*
 * Copies the names out of a drop and then releases its handle, so it may be called only once for
 * each drop.
 */
#include "ui/win32/dropped_files.h"

#include "ui/win32/wide.h"

namespace quilvarden {

std::vector<std::string> TakeDroppedPaths(HDROP drop) {
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  paths.reserve(count);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    // The length leaves out the terminating null, which the call below also writes.
    std::wstring name(length + 1, L'\0');
    const UINT got = DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(got);
    paths.push_back(Narrow(name));
  }
  DragFinish(drop);
  return paths;
}

}  // namespace quilvarden
