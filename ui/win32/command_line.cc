/*
 * Splits a command line and makes its arguments absolute by joining text, without asking the
 * system to resolve anything. PathArguments sends each non-empty argument through
 * AbsoluteArgument, which works against the folder its caller passes in, such as the one
 * CurrentFolder returns.
 */
#include "ui/win32/command_line.h"

#include "ui/win32/wide.h"
#include "ui/win32/win32_api.h"

namespace quilvarden {

namespace {

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

}  // namespace

std::wstring CurrentFolder() {
  // The first call returns a size that counts the terminating null, the second a length that does
  // not, so success means got < size. If the folder grew in between, the result is larger and the
  // string ends up empty.
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return std::wstring();
  std::wstring folder(size, L'\0');
  const DWORD got = GetCurrentDirectoryW(size, folder.data());
  folder.resize(got < size ? got : 0);
  return folder;
}

std::wstring AbsoluteArgument(const std::wstring& argument,
                              const std::wstring& current_folder) {
  if (argument.size() >= 2 && IsSlash(argument[0]) && IsSlash(argument[1])) {
    return argument;
  }
  if (argument.size() >= 2 && IsDriveLetter(argument[0]) &&
      argument[1] == L':') {
    return argument;
  }
  if (!argument.empty() && IsSlash(argument[0])) {
    // Only the drive is taken from the folder: "C:\work\here" and "\top" give "C:\top". A folder
    // without a drive, such as a share, leaves the argument as it is.
    if (current_folder.size() >= 2 && current_folder[1] == L':') {
      return current_folder.substr(0, 2) + argument;
    }
    return argument;
  }
  std::wstring joined = current_folder;
  if (!joined.empty() && !IsSlash(joined.back())) joined += L'\\';
  return joined + argument;
}

std::vector<std::string> PathArguments(const wchar_t* command_line,
                                       const std::wstring& current_folder) {
  std::vector<std::string> paths;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(command_line, &count);
  if (arguments == nullptr) return paths;
  for (int i = 1; i < count; ++i) {
    const std::wstring argument = arguments[i];
    if (argument.empty()) continue;
    paths.push_back(Narrow(AbsoluteArgument(argument, current_folder)));
  }
  // The array and its strings are one block, so a single LocalFree releases them all.
  LocalFree(arguments);
  return paths;
}

}  // namespace quilvarden
