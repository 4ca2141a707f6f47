// "Verify after writing" in the Options menu, over the registry of a
// scratch settings store: stored beside the record at once, handed to the
// run, and read again by the next window.

#include <string>

#include "core/settings/extra_options.h"
#include "core/texts/storage_texts.h"
#include "core/window/menu_commands.h"
#include "gtest/gtest.h"
#include "test_support/scratch_settings.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_test_support.h"

namespace quilvarden {
namespace win32_test {
namespace {

// The text and check mark of the verify item, which comes last in the
// Options menu but for "Save report...".
struct VerifyItem {
  bool last = false;  // the last item before "Save report..."
  std::wstring text;
  bool checked = false;
};

VerifyItem ReadVerifyItem(HWND window) {
  VerifyItem item;
  const HMENU options = GetSubMenu(GetMenu(window), 0);
  if (options == nullptr) return item;
  const int count = GetMenuItemCount(options);
  item.last = count > 1 &&
              GetMenuItemID(options, count - 2) == kCommandVerify &&
              GetMenuItemID(options, count - 1) == kCommandSaveReport;
  wchar_t text[128] = {};
  GetMenuStringW(options, kCommandVerify, text, 128, MF_BYCOMMAND);
  item.text = text;
  item.checked =
      (GetMenuState(options, kCommandVerify, MF_BYCOMMAND) & MF_CHECKED) != 0;
  return item;
}

void Command(const Fixture& f, int id) {
  SendMessageW(f.window->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

TEST(VerifyMenuTest, StoredBesideTheRecordAtOnceAndReadByTheNextWindow) {
  ScratchSettings scratch;
  Fixture f(FirstStartRecord(Language::kRussian), scratch.NewEnv());
  ASSERT_TRUE(f.window->Create());
  VerifyItem item = ReadVerifyItem(f.window->hwnd());
  EXPECT_TRUE(item.last);
  EXPECT_EQ(item.text, Wide(VerifyMenuText(Language::kRussian)));
  EXPECT_FALSE(item.checked);  // off by default
  EXPECT_FALSE(f.controller->run().verify_after_writing());

  Command(f, kCommandVerify);
  EXPECT_TRUE(ReadVerifyItem(f.window->hwnd()).checked);
  EXPECT_TRUE(f.controller->run().verify_after_writing());
  EXPECT_EQ(LoadExtraOptions(*scratch.NewEnv()).flags, kFlagVerifyAfterWriting);
  // The 108-byte record is not written for it.
  EXPECT_FALSE(scratch.StoredBytes().has_value());

  // The menu made again for the other language keeps the mark.
  Command(f, kCommandEnglish);
  item = ReadVerifyItem(f.window->hwnd());
  EXPECT_EQ(item.text, Wide(VerifyMenuText(Language::kEnglish)));
  EXPECT_TRUE(item.checked);

  // A window made later starts with it on, and turns it off for good.
  Fixture again(FirstStartRecord(Language::kEnglish), scratch.NewEnv());
  ASSERT_TRUE(again.window->Create());
  EXPECT_TRUE(ReadVerifyItem(again.window->hwnd()).checked);
  EXPECT_TRUE(again.controller->run().verify_after_writing());
  Command(again, kCommandVerify);
  EXPECT_FALSE(ReadVerifyItem(again.window->hwnd()).checked);
  EXPECT_FALSE(again.controller->run().verify_after_writing());
  EXPECT_EQ(LoadExtraOptions(*scratch.NewEnv()).flags, 0);
}

}  // namespace
}  // namespace win32_test
}  // namespace quilvarden
