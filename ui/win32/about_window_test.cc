// The About window opened from the main window's menu: one at most, its
// picture from the core's steps, the marquee on timer 2, closed with the
// main window.

#include "ui/win32/about_window.h"

#include "core/window/about_scene.h"
#include "core/window/menu_commands.h"
#include "gtest/gtest.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_test_support.h"

namespace quilvarden {
namespace win32_test {
namespace {

BOOL CALLBACK CountAbout(HWND window, LPARAM count) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (std::wstring(name) == kAboutWindowClass) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

int AboutWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), &CountAbout,
                    reinterpret_cast<LPARAM>(&count));
  return count;
}

class AboutTest : public ::testing::TestWithParam<Language> {};

TEST_P(AboutTest, OneWindowOwnedByTheMainWindowInItsLanguage) {
  const Language language = GetParam();
  Fixture f(FirstStartRecord(language));
  ASSERT_TRUE(f.window->Create());
  SendMessageW(f.window->hwnd(), WM_COMMAND, kCommandAbout, 0);
  AboutWindow& about = f.window->About();
  ASSERT_TRUE(about.open());
  SendMessageW(f.window->hwnd(), WM_COMMAND, kCommandAbout, 0);
  EXPECT_EQ(AboutWindows(), 1);
  const HWND w = about.hwnd();
  EXPECT_EQ(GetWindow(w, GW_OWNER), f.window->hwnd());
  EXPECT_EQ(WindowText(w),
            language == Language::kRussian ? L"О программе" : L"About");
  EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  RECT outer{};
  GetWindowRect(w, &outer);
  EXPECT_EQ(outer.right - outer.left, kAboutOuterWidth);
  EXPECT_EQ(outer.bottom - outer.top, kAboutOuterHeight);

  // A language switch leaves the open window's caption as it is.
  SendMessageW(
      f.window->hwnd(), WM_COMMAND,
      language == Language::kRussian ? kCommandEnglish : kCommandRussian, 0);
  EXPECT_EQ(WindowText(w),
            language == Language::kRussian ? L"О программе" : L"About");

  // Closed with the main window.
  SendMessageW(f.window->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(about.open());
  EXPECT_EQ(AboutWindows(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AboutTest,
                         ::testing::Values(Language::kEnglish,
                                           Language::kRussian));

TEST(AboutPictureTest, TheBandsAndTheMarqueeAreDrawn) {
  Fixture f(FirstStartRecord(Language::kEnglish));
  ASSERT_TRUE(f.window->Create());
  SendMessageW(f.window->hwnd(), WM_COMMAND, kCommandAbout, 0);
  AboutWindow& about = f.window->About();
  ASSERT_TRUE(about.open());
  const HDC picture = about.back_buffer();
  ASSERT_NE(picture, nullptr);
  // The green band's rows, the grey line that replaced its last row, and
  // the light grey band below: left of the cyan text.
  EXPECT_EQ(GetPixel(picture, 1, 152), RGB(0, 157, 75));
  EXPECT_EQ(GetPixel(picture, 1, 133), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(picture, 1, 160), RGB(0, 112, 53));
  EXPECT_EQ(GetPixel(picture, 1, 171), RGB(22, 22, 22));
  EXPECT_EQ(GetPixel(picture, 1, 200), RGB(235, 235, 235));
  for (int y = 133; y <= 171; ++y) {
    const Rgb band = BandRowColour(y);
    if (y < 155 || y > 167) {
      EXPECT_EQ(GetPixel(picture, 1, y), RGB(band.red, band.green, band.blue))
          << y;
    }
  }

  // The marquee moves on timer 2: the block enters at the right edge.
  RECT client{};
  GetClientRect(about.hwnd(), &client);
  EXPECT_EQ(about.marquee().screen_x, client.right);
  ASSERT_TRUE(PumpUntil([&] { return about.ticks() >= 5; }, 5000));
  EXPECT_LT(about.marquee().screen_x, client.right);
  EXPECT_GT(about.marquee().shown_width, 0);
}

}  // namespace
}  // namespace win32_test
}  // namespace quilvarden
