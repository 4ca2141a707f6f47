// The Win32 program itself, started as separate processes under Wine: a
// first start opens the window and stores its record when closed, ending
// with exit code 1 as every normal end does; the session's end stores it
// before the window answers; with "Allow Only One Instance" on, a second
// start hands its files to the running window and ends with 0, and one
// without files ends at once, with 0 too.
//   wine_program_test PATH-OF-quilvarden.exe   (a Unix path is taken as Z:)

#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "ui/win32/win32_api.h"

namespace {

std::wstring program_path;

constexpr wchar_t kKey[] = L"Software\\Tessmark\\Quilvarden";

void ForgetSettings() {
  RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey);
}

std::vector<BYTE> StoredRecord() {
  std::vector<BYTE> record(256);
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    DWORD size = static_cast<DWORD>(record.size());
    if (RegGetValueW(root, kKey, L"Options", RRF_RT_REG_BINARY, nullptr,
                     record.data(), &size) == ERROR_SUCCESS) {
      record.resize(size);
      return record;
    }
  }
  return {};
}

// One start of the program with `arguments`.
class Start {
 public:
  explicit Start(const std::wstring& arguments) {
    std::wstring command = L"\"" + program_path + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    started_ = CreateProcessW(program_path.c_str(), command.data(), nullptr,
                              nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process_) != FALSE;
  }
  ~Start() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, 10000);
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }

  bool started() const { return started_; }

  // Ends the process at once, as the system may once the session's end is
  // answered.
  void Terminate() {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, 10000);
  }

  // The process's main window once it is shown, within 20 s.
  HWND WaitForWindow() {
    const DWORD begin = GetTickCount();
    while (GetTickCount() - begin < 20000) {
      window_ = nullptr;
      EnumWindows(&Start::Match, reinterpret_cast<LPARAM>(this));
      if (window_ != nullptr) return window_;
      if (WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0) break;
    }
    return nullptr;
  }

  // The exit code once the process has ended within 20 s; -1 otherwise.
  long WaitForExit() {
    if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) {
      return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
  }

 private:
  static BOOL CALLBACK Match(HWND window, LPARAM data) {
    auto* self = reinterpret_cast<Start*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (pid == self->process_.dwProcessId && IsWindowVisible(window) &&
        std::wstring(title) == L"Quilvarden" &&
        GetDlgItem(window, 1121) != nullptr) {
      self->window_ = window;
      return FALSE;
    }
    return TRUE;
  }

  PROCESS_INFORMATION process_{};
  bool started_ = false;
  HWND window_ = nullptr;
};

int ListedRows(HWND window) {
  return static_cast<int>(
      SendMessageW(GetDlgItem(window, 1121), LVM_GETITEMCOUNT, 0, 0));
}

TEST(ProgramTest, FirstStartShowsTheWindowAndStoresItsRecordWhenClosed) {
  ForgetSettings();
  Start first(L"");
  ASSERT_TRUE(first.started());
  const HWND window = first.WaitForWindow();
  ASSERT_NE(window, nullptr);
  wchar_t kill[32] = {};
  GetDlgItemTextW(window, 1118, kill, 32);
  EXPECT_EQ(std::wstring(kill), L"K I L L");
  EXPECT_EQ(ListedRows(window), 0);
  // The close box is a normal end.
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.WaitForExit(), 1);
  const std::vector<BYTE> record = StoredRecord();
  ASSERT_EQ(record.size(), 108u);
  EXPECT_EQ(record[0], 40);  // English
  EXPECT_EQ(record[22], 1);  // Allow Only One Instance
  // The outer size it opened with, the template's client size.
  EXPECT_EQ(record[12] | record[13] << 8, 662);
  EXPECT_EQ(record[16] | record[17] << 8, 322);
}

TEST(ProgramTest, ASecondStartHandsItsFilesToTheRunningWindow) {
  // A stored record with the option on, as the first test leaves it.
  if (StoredRecord().size() != 108) {
    Start first(L"");
    const HWND window = first.WaitForWindow();
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    first.WaitForExit();
  }
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring file = std::wstring(temp) + L"qv-handed-Жук.txt";
  const HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(made, "data", 4, &written, nullptr);
  CloseHandle(made);

  Start running(L"");
  const HWND window = running.WaitForWindow();
  ASSERT_NE(window, nullptr);
  {
    Start second(L"\"" + file + L"\"");
    EXPECT_EQ(second.WaitForExit(), 0);
  }
  const DWORD begin = GetTickCount();
  while (ListedRows(window) == 0 && GetTickCount() - begin < 10000) Sleep(20);
  EXPECT_EQ(ListedRows(window), 1);
  {
    // Without files a second start ends at once and shows nothing.
    Start third(L"");
    EXPECT_EQ(third.WaitForExit(), 0);
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(running.WaitForExit(), 1);
  DeleteFileW(file.c_str());
  ForgetSettings();
}

TEST(ProgramTest, ExitWhenIdleEndsNormallyAndStoresTheRecord) {
  ForgetSettings();
  Start start(L"");
  const HWND window = start.WaitForWindow();
  ASSERT_NE(window, nullptr);
  PostMessageW(GetDlgItem(window, 1122), BM_CLICK, 0, 0);
  EXPECT_EQ(start.WaitForExit(), 1);
  EXPECT_EQ(StoredRecord().size(), 108u);
  ForgetSettings();
}

// The session's end as the system tells it: WM_QUERYENDSESSION is answered
// TRUE, and by the time WM_ENDSESSION is answered the record holds the
// window's state ("Delete files" ticked), even for a process ended at once
// then; one left to run ends with the exit code of a normal end.
TEST(ProgramTest, TheSessionsEndStoresTheRecordBeforeItIsAnswered) {
  for (const bool ended_at_once : {true, false}) {
    SCOPED_TRACE(ended_at_once ? "ended at once" : "left to run");
    ForgetSettings();
    Start start(L"");
    const HWND window = start.WaitForWindow();
    ASSERT_NE(window, nullptr);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(GetDlgItem(window, 1131), BM_CLICK, 0, 0,
                        SMTO_ABORTIFHUNG, 10000, &answer);
    ASSERT_NE(
        SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                            SMTO_ABORTIFHUNG, 10000, &answer),
        0);
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
    ASSERT_NE(
        SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF,
                            SMTO_ABORTIFHUNG, 20000, &answer),
        0);
    if (ended_at_once) start.Terminate();
    const std::vector<BYTE> record = StoredRecord();
    ASSERT_EQ(record.size(), 108u);
    EXPECT_EQ(record[36], 1);  // Delete files
    if (!ended_at_once) {
      EXPECT_EQ(start.WaitForExit(), 1);
    }
  }
  ForgetSettings();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: wine_program_test PATH-OF-quilvarden.exe\n");
    return 2;
  }
  std::string path = argv[1];
  if (!path.empty() && path[0] == '/') {
    path = "Z:" + path;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
  }
  program_path.assign(path.begin(), path.end());
  return RUN_ALL_TESTS();
}
