// Whole runs of the window on real files under the Windows Env: the files on
// disk are checked byte by byte afterwards.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "core/filelist/file_list.h"
#include "core/report/json_test_util.h"
#include "core/report/report_texts.h"
#include "core/report/run_report.h"
#include "core/window/menu_commands.h"
#include "core/window/option_rules.h"
#include "gtest/gtest.h"
#include "platform/win32/win_env.h"
#include "test_support/listed_location.h"
#include "test_support/scratch_settings.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_test_support.h"

namespace quilvarden {
namespace win32_test {
namespace {

// A fresh folder under the user's temporary folder, removed with all it
// holds (read-only files included) by the destructor.
class TempFolder {
 public:
  TempFolder() {
    // The process id and this counter together keep the names apart, both between test programs
    // running at once and between folders of one program. The second folder made by process 4120
    // ends in qv-window-4120-2.
    static int made = 0;
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    // GetTempPathW ends its path with a backslash, so the name follows without a separator.
    path_ = std::wstring(base) + L"qv-window-" +
            std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++made);
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~TempFolder() { Remove(path_); }

  const std::wstring& path() const { return path_; }
  std::wstring Sub(const std::wstring& name) const {
    return path_ + L"\\" + name;
  }

  // Works from the leaves up, because RemoveDirectoryW takes only an empty folder. A path that
  // does not exist ends the call at once.
  static void Remove(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      for (const std::wstring& name : Names(path)) Remove(path + L"\\" + name);
      RemoveDirectoryW(path.c_str());
    } else {
      // DeleteFileW refuses a file with the read-only attribute, so the attribute is cleared
      // first.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
  }

  // Gives bare names, subfolders included, in whatever order the system lists them. A folder that
  // cannot be searched gives an empty list, just as an empty one does.
  static std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      // The system lists the folder itself and its parent under these two names. If they were
      // kept, Remove would walk into both of them.
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

 private:
  std::wstring path_;
};

// Replaces any content the file had. The result is false both when the file cannot be opened and
// when fewer bytes than asked for were written.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(
      file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

// An empty file gives an empty string, and nullopt means that the file could not be opened. Only
// read sharing is granted, so the open also fails while another handle has the file open for
// writing. The long-run tests use this to see that the run has let its file go.
std::optional<std::string> ReadBytes(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  // A read that succeeds with zero bytes marks the end of the file.
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  CloseHandle(file);
  return bytes;
}

bool IsEightHexDigits(const std::wstring& name) {
  if (name.size() != 8) return false;
  for (wchar_t c : name) {
    // The range is tested first because isxdigit is defined only for values an unsigned char can
    // hold and EOF. A letter such as Ж (0x0416) has to be turned down before the call.
    if (c > 0x7F || !std::isxdigit(static_cast<int>(c))) return false;
  }
  return true;
}

// Another process that holds a file open with no sharing.
class OtherProcessHolder {
 public:
  // Starts the helper program that lies beside the test program and waits until it writes "held"
  // to its standard output. When the constructor returns, either the file is held or holding() is
  // false.
  explicit OtherProcessHolder(const std::wstring& path) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program = self;
    // Keeps the last separator. With no separator at all, npos + 1 wraps to 0 and the helper's
    // bare name remains.
    program = program.substr(0, program.find_last_of(L"\\/") + 1) +
              L"ui_win32_hold_file.exe";
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return;
    // The child inherits every inheritable handle, so the reading end is taken out and only the
    // writing end passes to it.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    // The quotes keep paths with spaces in one piece. The string is not const because
    // CreateProcessW may write into the command line it is given.
    std::wstring command = L"\"" + program + L"\" \"" + path + L"\"";
    if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                       0, nullptr, nullptr, &startup, &process_)) {
      char ready[8] = {};
      DWORD got = 0;
      // This copy of the writing end has to go before the read. With it still open, a helper that
      // ended without writing would leave ReadFile waiting forever, as the pipe would still have a
      // writer.
      CloseHandle(write_end);
      write_end = nullptr;
      holding_ = ReadFile(read_end, ready, 4, &got, nullptr) && got == 4 &&
                 std::string(ready, 4) == "held";
    }
    if (write_end != nullptr) CloseHandle(write_end);
    CloseHandle(read_end);
  }
  ~OtherProcessHolder() {
    // The handle stays null unless CreateProcessW succeeded, so there is nothing to end or close.
    if (process_.hProcess == nullptr) return;
    TerminateProcess(process_.hProcess, 0);
    // TerminateProcess returns before the process is gone. The wait, of at most ten seconds, lets
    // the system close the file the process held before the test reads it.
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  bool holding() const { return holding_; }

 private:
  PROCESS_INFORMATION process_{};
  bool holding_ = false;
};

// Runs the real window on real files. A test writes files, drops them on the window, queues the
// answers to the coming questions in f.answers, clicks Kill and pumps messages until the window
// shows the state it waits for, then compares the rows with the disk.
class FilesRunTest : public ::testing::Test {
 protected:
  FilesRunTest() : f(FirstStartRecord(Language::kEnglish), scratch.NewEnv()) {
    ApplyMessageSet(false, "FUNNY", &f.settings);
  }

  // Creates the window and drops `names` of the folder.
  void Drop(const std::vector<std::wstring>& names) {
    if (f.window->hwnd() == nullptr) {
      ASSERT_TRUE(f.window->Create());
    }
    std::vector<std::wstring> paths;
    for (const std::wstring& name : names) paths.push_back(folder.Sub(name));
    SendMessageW(f.window->hwnd(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
    // Listing can go on after the drop message has returned, so messages are pumped until the
    // controller reports that it is over.
    ASSERT_TRUE(PumpUntil([&] { return !f.controller->listing(); }));
  }

  std::wstring Activity() { return StatusText(f.Control(kIdStatusBar), 2); }
  std::wstring RowStatusText(int row) {
    return ItemText(f.Control(kIdFileList), row, 2);
  }
  static std::wstring Shown(RowStatus status) {
    return Wide(StatusText(Language::kEnglish, status));
  }
  void Click(int id) { SendMessageW(f.Control(id), BM_CLICK, 0, 0); }
  // Goes by the status bar's text. Where a test runs twice in one window, the click must already
  // have replaced the first run's "Done." when this wait begins.
  bool RunToDone() {
    return PumpUntil([&] { return Activity() == L"Done."; }, 30000);
  }
  // The status a file every pass was written to shows on the test folder's
  // file system (see FilledStatusAt): where the system cannot tell where a
  // file's bytes lie (Wine), a deleted file's row stays.
  RowStatus Filled() {
    // The probe lies in the test's own folder, so the answer holds for the file system the tested
    // files are on. It is deleted again before returning, so it does not count among the names a
    // test looks up afterwards.
    const std::wstring probe = folder.Sub(L".probe");
    EXPECT_TRUE(WriteBytes(probe, "p"));
    const RowStatus status = FilledStatusAt(f.used(), Narrow(probe));
    DeleteFileW(probe.c_str());
    return status;
  }
  // A deleted file's row leaves the list only where the fill can be confirmed.
  // RowsLeftOfDeleted(2) is therefore 0 when Filled() gives kFilled, and 2 otherwise.
  int RowsLeftOfDeleted(int deleted) {
    return Filled() == RowStatus::kFilled ? 0 : deleted;
  }

  // The order of these members matters: f is built from an Env that scratch makes, so scratch must
  // come first. Destruction runs backwards, so the window goes before the folder is removed.
  ScratchSettings scratch;
  TempFolder folder;
  Fixture f;
};

TEST_F(FilesRunTest, KillFillsAndRenamesEveryFileInPlace) {
  const std::string big(300000, 'a');
  ASSERT_TRUE(WriteBytes(folder.Sub(L"big.bin"), big));
  // The name has Cyrillic letters and a character outside the basic plane, which takes two UTF-16
  // units, so a faulty name conversion would show. The content is five bytes, exactly as long as
  // the message.
  ASSERT_TRUE(WriteBytes(folder.Sub(L"Жук \U0001F600.txt"), "small"));
  Drop({L"big.bin", L"Жук \U0001F600.txt"});
  ASSERT_EQ(ItemCount(f.Control(kIdFileList)), 2);
  EXPECT_TRUE(f.asked.empty());
  f.answers = {IDYES};
  Click(kIdKill);
  ASSERT_TRUE(RunToDone());
  EXPECT_EQ(RowStatusText(0), Shown(Filled()));
  EXPECT_EQ(RowStatusText(1), Shown(Filled()));

  const std::vector<std::wstring> names = TempFolder::Names(folder.path());
  // Still two files: each was overwritten and renamed, with no copy left under the old name or a
  // new one.
  ASSERT_EQ(names.size(), 2u);
  std::vector<size_t> sizes;
  for (const std::wstring& name : names) {
    SCOPED_TRACE(Narrow(name));
    EXPECT_TRUE(IsEightHexDigits(name));
    const std::optional<std::string> now = ReadBytes(folder.Sub(name));
    ASSERT_TRUE(now.has_value());
    sizes.push_back(now->size());
    // The last pass begins with the message, as far as the file holds it.
    EXPECT_EQ(now->substr(0, 5), std::string("FUNNY").substr(0, now->size()));
    // A fill may hold a few letters a by chance, but 64 in a row would be old content.
    EXPECT_EQ(now->find(std::string(64, 'a')), std::string::npos);
  }
  // The new names say nothing about which file is which, so the sizes are sorted before they are
  // compared. Both must be unchanged, 5 and 300000.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<size_t>{5, big.size()}));
}

TEST_F(FilesRunTest, DeleteFilesRemovesThem) {
  ASSERT_TRUE(WriteBytes(folder.Sub(L"a"), "aaaa"));
  Drop({L"a"});
  // CheckDlgButton sets the mark without a click notification, so the window has to read the box's
  // state itself.
  CheckDlgButton(f.window->hwnd(), kIdDeleteFiles, BST_CHECKED);
  f.answers = {IDYES};
  Click(kIdKill);
  ASSERT_TRUE(RunToDone());
  EXPECT_TRUE(TempFolder::Names(folder.path()).empty());
  EXPECT_EQ(ItemCount(f.Control(kIdFileList)), RowsLeftOfDeleted(1));
}

// With "Verify after writing" on, every file is read back from its open
// handle after the last pass; only a file that read back as written is
// deleted.
TEST_F(FilesRunTest, AVerifiedKillReadsBackAndDeletesTheFiles) {
  // An odd size leaves a partial last block for any even block size, so the read-back has to cope
  // with a short tail as well.
  ASSERT_TRUE(WriteBytes(folder.Sub(L"big.bin"), std::string(300001, 'a')));
  ASSERT_TRUE(WriteBytes(folder.Sub(L"\U0001F600"), "s"));
  Drop({L"big.bin", L"\U0001F600"});
  SendMessageW(f.window->hwnd(), WM_COMMAND, MAKEWPARAM(kCommandVerify, 0), 0);
  // Asserted before the run, because the files would be deleted without verification too and the
  // rest of the test could not tell the difference.
  ASSERT_TRUE(f.controller->run().verify_after_writing());
  CheckDlgButton(f.window->hwnd(), kIdDeleteFiles, BST_CHECKED);
  f.answers = {IDYES};
  Click(kIdKill);
  ASSERT_TRUE(RunToDone());
  EXPECT_EQ(ItemCount(f.Control(kIdFileList)), RowsLeftOfDeleted(2));
  EXPECT_TRUE(TempFolder::Names(folder.path()).empty());
}

// In each pair of answers the first confirms the run and the second decides about the read-only
// file. The skipped file keeps its row, so the second run needs no new drop.
TEST_F(FilesRunTest, ReadOnlyFilesAreKeptOrKilledAsAnswered) {
  ASSERT_TRUE(WriteBytes(folder.Sub(L"ro"), "read only"));
  ASSERT_TRUE(
      SetFileAttributesW(folder.Sub(L"ro").c_str(), FILE_ATTRIBUTE_READONLY));
  Drop({L"ro"});
  // Answered No: the run skips it.
  f.answers = {IDYES, IDNO};
  Click(kIdKill);
  ASSERT_TRUE(RunToDone());
  EXPECT_EQ(RowStatusText(0), Shown(RowStatus::kReadOnly));
  EXPECT_EQ(ReadBytes(folder.Sub(L"ro")), "read only");

  // Answered Yes: killed like any other.
  f.answers = {IDYES, IDYES};
  Click(kIdKill);
  ASSERT_TRUE(RunToDone());
  EXPECT_EQ(RowStatusText(0), Shown(Filled()));
  // The old name is gone while one file remains in the folder, so the file was renamed and not
  // deleted.
  EXPECT_FALSE(ReadBytes(folder.Sub(L"ro")).has_value());
  ASSERT_EQ(TempFolder::Names(folder.path()).size(), 1u);
}

TEST_F(FilesRunTest, AFileHeldByAnotherProcessIsLeftAlone) {
  ASSERT_TRUE(WriteBytes(folder.Sub(L"held"), "in use"));
  ASSERT_TRUE(WriteBytes(folder.Sub(L"free"), "free"));
  {
    // The holder lives only in this block. It shares nothing, so the content can be read back only
    // after its destructor has ended the process.
    OtherProcessHolder holder(folder.Sub(L"held"));
    ASSERT_TRUE(holder.holding());
    Drop({L"held", L"free"});
    f.answers = {IDYES};
    Click(kIdKill);
    ASSERT_TRUE(RunToDone());
    EXPECT_EQ(RowStatusText(0), L"Used by another process");
    // The refused file in the first row must not keep the run from the next one.
    EXPECT_EQ(RowStatusText(1), Shown(Filled()));
  }
  // Once the other process has let it go, the file is as it was.
  EXPECT_EQ(ReadBytes(folder.Sub(L"held")), "in use");
}

// A file large enough, with passes enough, to be in flight for a while.
class LongRunTest : public FilesRunTest {
 protected:
  void SetUp() override {
    // 200 passes over 8 << 20 bytes come to 1600 MiB of writing, which leaves time to press a
    // button in the middle of the run.
    f.settings.passes = 200;
    ASSERT_TRUE(WriteBytes(folder.Sub(L"long"), std::string(8 << 20, 'L')));
    Drop({L"long"});
    f.answers = {IDYES};
    Click(kIdKill);
    // Waits for progress as well as the status, so that the tests start with a file already partly
    // written. If this assertion fails, the test body does not run.
    ASSERT_TRUE(PumpUntil([&] {
      return RowStatusText(0) == Shown(RowStatus::kProcessing) &&
             SendMessageW(f.Control(kIdFileProgress), PBM_GETPOS, 0, 0) > 0;
    }));
  }
};

TEST_F(LongRunTest, StopEndsTheFilePartWayAndKeepsItsName) {
  Click(kIdStop);
  ASSERT_TRUE(PumpUntil(
      [&] { return RowStatusText(0) == Shown(RowStatus::kStopped); }));
  EXPECT_EQ(Activity(), L"Files killing interrupted by user !");
  EXPECT_FALSE(IsWindowVisible(f.Control(kIdStop)));
  // Reading under the old name shows both that the file was not renamed and that the run has
  // closed it.
  const std::optional<std::string> now = ReadBytes(folder.Sub(L"long"));
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(now->size(), size_t{8} << 20);
}

TEST_F(LongRunTest, ExitAnsweredNoGoesOnAndYesClosesOnceTheFileIsLetGo) {
  f.answers = {IDNO};
  Click(kIdExit);
  EXPECT_FALSE(f.controller->closed());
  EXPECT_EQ(Activity(), L"Killing files.....");
  // Still writing after the answer.
  const LRESULT before =
      SendMessageW(f.Control(kIdFileProgress), PBM_GETPOS, 0, 0);
  // Asks only for a different position, not a higher one, so a bar that has started over counts as
  // well.
  ASSERT_TRUE(PumpUntil([&] {
    return SendMessageW(f.Control(kIdFileProgress), PBM_GETPOS, 0, 0) != before;
  }));

  f.answers = {IDYES};
  Click(kIdExit);
  // The answer alone does not close the window: the file in flight has to be let go first, so the
  // closing is awaited.
  ASSERT_TRUE(PumpUntil([&] { return f.controller->closed(); }));
  EXPECT_TRUE(ReadBytes(folder.Sub(L"long")).has_value());
}

// "Save report..." is greyed until a run has given a file an outcome; then
// it asks the system's save dialog, owned by the window, with the run's
// name and both forms, and writes the form chosen where it was told.
TEST_F(FilesRunTest, SaveReportAsksTheSystemsDialogAndWritesTheChosenForm) {
  ASSERT_TRUE(WriteBytes(folder.Sub(L"Жук.txt"), "small"));
  const std::string filled(StatusKey(Filled()));
  Drop({L"Жук.txt"});
  // GetMenuState gives -1 for an unknown command, and that has the MF_GRAYED bit set too. The
  // check after the run that the item is not greyed rules this case out.
  const auto greyed = [&] {
    return (GetMenuState(GetMenu(f.window->hwnd()), kCommandSaveReport,
                         MF_BYCOMMAND) &
            MF_GRAYED) != 0;
  };
  EXPECT_TRUE(greyed());
  f.answers = {IDYES};
  Click(kIdKill);
  ASSERT_TRUE(RunToDone());
  EXPECT_FALSE(greyed());

  const std::wstring target = folder.Sub(L"отчёт");
  std::wstring title, offered, filter;
  HWND owner = nullptr;
  // Takes the place of the system's dialog. It notes what the window asked for, then answers as a
  // user would who typed another name, chose the second form and pressed Save.
  f.window->SetSaveDialog([&](OPENFILENAMEW* dialog) {
    owner = dialog->hwndOwner;
    title = dialog->lpstrTitle;
    offered = dialog->lpstrFile;
    // Up to the filter's closing double NUL.
    const wchar_t* p = dialog->lpstrFilter;
    // The filter is a chain of NUL-terminated strings, label and pattern in turn, ended by an
    // empty one. Each NUL becomes a bar here, so the whole chain can be compared as one string.
    while (*p != L'\0') {
      filter += p;
      filter += L'|';
      p += wcslen(p) + 1;
    }
    EXPECT_NE(dialog->Flags & OFN_OVERWRITEPROMPT, 0u);
    target.copy(dialog->lpstrFile, target.size());
    // copy() writes no terminator, and the buffer still holds the name offered before.
    dialog->lpstrFile[target.size()] = L'\0';
    // Filter indexes count from 1, so 2 is the JSON form. The target name has no extension, so
    // only this index can tell the window which form to write.
    dialog->nFilterIndex = 2;
    return TRUE;
  });
  SendMessageW(f.window->hwnd(), WM_COMMAND, MAKEWPARAM(kCommandSaveReport, 0),
               0);
  EXPECT_EQ(owner, f.window->hwnd());
  EXPECT_EQ(title, Wide(SaveReportCaption(Language::kEnglish)));
  // A search that may match only at position 0 is a test for the beginning. The rest of the
  // offered name is left open.
  EXPECT_EQ(offered.rfind(L"quilvarden-report-", 0), 0u);
  EXPECT_EQ(filter,
            Wide(ReportTypeLabel(Language::kEnglish, ReportForm::kText)) +
                L"|*.txt|" +
                Wide(ReportTypeLabel(Language::kEnglish, ReportForm::kJson)) +
                L"|*.json|");

  // Read under exactly the name given, so an extension added by the window would make this fail.
  const std::optional<std::string> saved = ReadBytes(target);
  ASSERT_TRUE(saved.has_value());
  JsonValue json;
  std::string error;
  ASSERT_TRUE(JsonReader::Read(*saved, &json, &error)) << error;
  ASSERT_EQ(json["files"].items.size(), 1u);
  // The report gives the path the file was listed under, not the name the run has since given it
  // on disk.
  EXPECT_EQ(json["files"][0]["path"].text, Narrow(folder.Sub(L"Жук.txt")));
  EXPECT_EQ(json["files"][0]["status"].text, filled);
  // User and host differ from machine to machine, so they only have to be present.
  EXPECT_FALSE(json["user"].text.empty());
  EXPECT_FALSE(json["host"].text.empty());
}

}  // namespace
}  // namespace win32_test
}  // namespace quilvarden
