// The files a start of the Win32 program is given: Explorer's "Send to" and
// "Open with" pass them as arguments, and they are listed as a drop.

#ifndef QUILVARDEN_UI_WIN32_COMMAND_LINE_H_
#define QUILVARDEN_UI_WIN32_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace quilvarden {

// `argument` as an absolute path, with nothing else changed (no "." or ".."
// resolved, no trailing dot or blank dropped: either would name another
// file): an absolute path ("C:\x", "\\server\share\x", "\\?\...") stays as
// it is; one that starts at the root of the current drive ("\x") gets that
// drive; any other is joined to `current_folder` with one '\'. A path that
// names another drive's current folder ("D:x") cannot be made absolute
// without the system's rewriting and stays as it is.
std::wstring AbsoluteArgument(const std::wstring& argument,
                              const std::wstring& current_folder);

// The process's current folder, empty when the system cannot say.
std::wstring CurrentFolder();

// Every argument after the program's name in `command_line` (split as the
// system's own start-up code splits it), absolute, as UTF-8. Empty
// arguments are left out.
std::vector<std::string> PathArguments(const wchar_t* command_line,
                                       const std::wstring& current_folder);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_COMMAND_LINE_H_
