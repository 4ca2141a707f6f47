// The window program over the Win32 front end, in this process and over an
// in-memory Env: the window it opens, the files named at start, the message
// loop and the end.

#include "ui/win32/window_host.h"

#include <optional>

#include "core/controller/window_program.h"
#include "core/settings/settings_record.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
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

}  // namespace
}  // namespace win32_test
}  // namespace quilvarden
