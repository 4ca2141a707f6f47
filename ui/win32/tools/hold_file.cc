// A second process for the window's tests: opens the file it is given for
// reading and writing with no sharing, as an editor that holds a file does,
// prints "held" and keeps it until it is ended.
//   hold_file PATH

#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}
