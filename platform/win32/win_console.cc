// The console program's console and stop events on Windows.

#include "platform/win32/win_console.h"

#include <atomic>
#include <string>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace quilvarden {
namespace {

// Writes text to the standard handles, reads typed answers and counts console stop events. The
// system calls the handler on a thread of its own, so the count is atomic and is all that the two
// sides share. It only grows, so a reader detects a stop by comparing with an earlier value.
std::atomic<int> g_stop_events{0};

BOOL WINAPI CountStopEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      g_stop_events.fetch_add(1);
      return TRUE;
    default:
      return FALSE;
  }
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  // GetConsoleMode fails for files and pipes, which is how a redirected handle is told from a
  // console.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, &mode) != 0;
}

void WriteAll(DWORD which, std::string_view text) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (IsConsole(handle)) {
    std::wstring wide;
    if (!Utf8ToWide(text, &wide)) wide.assign(text.begin(), text.end());
    const wchar_t* at = wide.data();
    size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      const DWORD chunk = left > 8192 ? 8192 : static_cast<DWORD>(left);
      // A write may take fewer units than offered, so the loop advances by what was written: 20000
      // units go as 8192, 8192 and 3616 if each is taken whole. Zero written ends the loop, which
      // would otherwise never finish.
      if (!WriteConsoleW(handle, at, chunk, &written, nullptr) ||
          written == 0) {
        return;
      }
      at += written;
      left -= written;
    }
    return;
  }
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD chunk =
        text.size() > 65536 ? 65536 : static_cast<DWORD>(text.size());
    if (!WriteFile(handle, text.data(), chunk, &written, nullptr) ||
        written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

}  // namespace

WinConsole::WinConsole() { SetConsoleCtrlHandler(CountStopEvent, TRUE); }

WinConsole::~WinConsole() { SetConsoleCtrlHandler(CountStopEvent, FALSE); }

bool WinConsole::ErrorIsTerminal() {
  return IsConsole(GetStdHandle(STD_ERROR_HANDLE));
}

bool WinConsole::CanAsk() {
  return IsConsole(GetStdHandle(STD_INPUT_HANDLE)) &&
         IsConsole(GetStdHandle(STD_ERROR_HANDLE));
}

size_t WinConsole::Columns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) &&
      info.srWindow.Right > info.srWindow.Left) {
    // Both window edges are inclusive, so 0 to 79 gives 80 columns.
    return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
  }
  return 80;
}

void WinConsole::Out(std::string_view text) {
  WriteAll(STD_OUTPUT_HANDLE, text);
}

void WinConsole::Err(std::string_view text) {
  WriteAll(STD_ERROR_HANDLE, text);
}

std::optional<std::string> WinConsole::ReadAnswer() {
  // Taken before reading, so only a stop during this call abandons the answer, not an earlier one.
  const int stops = StopSignals();
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring line;
  for (;;) {
    wchar_t c = 0;
    DWORD got = 0;
    if (!ReadConsoleW(input, &c, 1, &got, nullptr) || got == 0 ||
        StopSignals() != stops) {
      return std::nullopt;
    }
    if (c == L'\n') break;
    // Enter arrives as CR LF. An empty line returns an empty string, distinct from nullopt.
    if (c != L'\r') line.push_back(c);
  }
  return WideToUtf8(line);
}

int WinConsole::StopSignals() { return g_stop_events.load(); }

}  // namespace quilvarden
