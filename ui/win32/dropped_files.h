// The names a drop onto a window carries.

#ifndef QUILVARDEN_UI_WIN32_DROPPED_FILES_H_
#define QUILVARDEN_UI_WIN32_DROPPED_FILES_H_

#include <string>
#include <vector>

#include "ui/win32/win32_api.h"

namespace quilvarden {

// The names of `drop` (UTF-8, as the system names them, in the drop's
// order) once the drop is finished for its source, which frees it.
std::vector<std::string> TakeDroppedPaths(HDROP drop);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_DROPPED_FILES_H_
