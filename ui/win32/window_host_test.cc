// The window program over the Win32 front end, in this process: the window
// it opens, the files named at start, the message loop and the end, over an
// in-memory Env; the session's end on real files and the registry.

#include "ui/win32/window_host.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/controller/window_program.h"
#include "core/filelist/file_list.h"
#include "core/settings/settings_record.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/real_folder.h"
#include "test_support/scratch_settings.h"
#include "test_support/slow_env.h"
#include "ui/win32/win32_test_support.h"

namespace quilvarden {
namespace win32_test {
namespace {

// The files named at start are listed from the message loop, once the
// window is up; a close box ends the loop and the program with a normal
// end, which stores where the window was and its column widths.
TEST(WindowHostTest, NamedFilesAreListedFromTheLoopAndTheCloseBoxEndsIt) {
  FakeEnv env;
  SettingsRecord record = FirstStartRecord(Language::kEnglish);
  record.windowLeft = 40;
  record.windowTop = 30;
  record.windowWidth = 700;
  record.windowHeight = 400;
  StoreSettings(env, record);
  env.AddFile("/d/a", "abc");
  env.AddFile("/d/b", "de");

  Win32WindowHost host(GetModuleHandleW(nullptr));
  WindowProgram program(env, host);
  ASSERT_EQ(program.Start({"/d/a", "/d/b"}), std::nullopt);
  MainWindow* window = host.window();
  ASSERT_NE(window, nullptr);
  const HWND w = window->hwnd();
  EXPECT_TRUE(IsWindowVisible(w));
  RECT outer{};
  GetWindowRect(w, &outer);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.right - outer.left, 700);
  EXPECT_EQ(ItemCount(window->Control(kIdFileList)), 0);

  SendMessageW(window->Control(kIdFileList), LVM_SETCOLUMNWIDTH, 2, 150);
  SetWindowPos(w, nullptr, 60, 50, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The listing was posted first; its walk is done before the close.
  ASSERT_TRUE(
      PumpUntil([&] { return program.program().files().size() == 2u; }));
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.Exec(), kNormalEndExitCode);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(program.program().files().size(), 2u);

  SettingsRecord stored;
  ASSERT_TRUE(LoadSettings(env, &stored));
  EXPECT_EQ(stored.windowLeft, 60);
  EXPECT_EQ(stored.windowTop, 50);
  EXPECT_EQ(stored.windowWidth, 700);
  EXPECT_EQ(stored.columnWidths[2], 150);
}

std::optional<std::vector<uint8_t>> EncodedBytes(const SettingsRecord& record) {
  const auto bytes = EncodeSettings(record);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The session's end during a run on real files: WM_QUERYENDSESSION lets it
// come and changes nothing, nor does WM_ENDSESSION with FALSE (the end was
// called off); with TRUE the file in flight stops as on STOP, keeping its
// name, the next file is never started, the window closes, and the record
// is in the registry by the time the window has answered. The program then
// ends as a normal end does.
TEST(WindowHostTest, TheSessionsEndStopsTheFileAndStoresBeforeAnswering) {
  RealFolder folder;
  ASSERT_FALSE(folder.path().empty());
  constexpr uint64_t kSize = uint64_t{64} << 20;  // 4 chunks a pass
  const std::string big = folder.At("big");
  const std::string next = folder.At("next");
  ASSERT_TRUE(folder.MakeSparse(big, kSize, "tail"));
  ASSERT_TRUE(folder.WriteFile(next, "next file"));
  ScratchSettings scratch;
  const std::unique_ptr<Env> system = scratch.NewEnv();
  SettingsRecord record = FirstStartRecord(Language::kEnglish);
  record.passes = 3;
  StoreSettings(*system, record);
  SlowEnv env(*system, std::chrono::milliseconds(20));

  Win32WindowHost host(GetModuleHandleW(nullptr));
  WindowProgram program(env, host);
  ASSERT_EQ(program.Start({big, next}), std::nullopt);
  MainWindow* window = host.window();
  ASSERT_NE(window, nullptr);
  window->SetMessageBox([](HWND, const std::wstring&, const std::wstring&,
                           UINT) { return IDYES; });
  const HWND w = window->hwnd();
  const FileList& files = program.program().files();
  ASSERT_TRUE(PumpUntil([&] { return files.size() == 2; }));
  CheckDlgButton(w, kIdDeleteFiles, BST_CHECKED);
  SendMessageW(w, WM_COMMAND, kIdKill, 0);
  ASSERT_TRUE(PumpUntil([&] { return env.writes() >= 1; }));

  EXPECT_EQ(SendMessageW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  SendMessageW(w, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_TRUE(program.controller()->run().in_flight());
  EXPECT_EQ(scratch.StoredBytes(), EncodedBytes(record));

  SendMessageW(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  ASSERT_FALSE(IsWindow(w));
  const std::optional<std::vector<uint8_t>> stored = scratch.StoredBytes();
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(stored->size(), kSettingsRecordSize);
  SettingsRecord at_end;
  DecodeSettings(stored->data(), stored->size(), &at_end);
  EXPECT_EQ(at_end.deleteFiles, 1);
  EXPECT_EQ(at_end.passes, 3);
  EXPECT_LT(env.writes(), 12);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.row(0).status, RowStatus::kStopped);
  EXPECT_EQ(files.row(1).status, RowStatus::kQueued);
  // The file in flight keeps its name and its tail; the next is untouched.
  EXPECT_EQ(folder.ReadAt(big, kSize - 4, 4), "tail");
  EXPECT_EQ(folder.ReadFile(next), "next file");

  EXPECT_EQ(program.Exec(), kNormalEndExitCode);
}

}  // namespace
}  // namespace win32_test
}  // namespace quilvarden
