// What the window tells of a row beyond its columns, asked for as the list
// view asks: LVN_GETINFOTIPW sent to the window over an in-memory Env.

#include <string>

#include "core/filelist/row_tip.h"
#include "core/texts/storage_texts.h"
#include "gtest/gtest.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_test_support.h"

namespace quilvarden {
namespace win32_test {
namespace {

// The tip the window gives for `item`, `column` into a buffer of `room`
// characters the list filled with "cell" first.
std::wstring Tip(Fixture& f, int item, int column, int room = INFOTIPSIZE) {
  std::wstring buffer(static_cast<size_t>(room), L'#');
  buffer.replace(0, 5, L"cell", 5);
  NMLVGETINFOTIPW tip{};
  tip.hdr.hwndFrom = f.Control(kIdFileList);
  tip.hdr.idFrom = kIdFileList;
  tip.hdr.code = LVN_GETINFOTIPW;
  tip.pszText = buffer.data();
  tip.cchTextMax = room;
  tip.iItem = item;
  tip.iSubItem = column;
  SendMessageW(f.window->hwnd(), WM_NOTIFY, kIdFileList,
               reinterpret_cast<LPARAM>(&tip));
  return std::wstring(buffer.c_str());
}

class TipTest : public ::testing::TestWithParam<Language> {};

TEST_P(TipTest, PathTipTellsLinksAndStorageAndStatusTipTheWholeStatus) {
  const Language language = GetParam();
  Fixture f(FirstStartRecord(language));
  f.env.AddMount("/m");
  f.env.AddFile(u8"/m/Жук", "1");
  f.env.AddHardLink("/m/other", u8"/m/Жук");
  f.env.AddFile("/d/plain", "22");
  const uint8_t storage = kStorageCopyOnWrite | kStorageFlash;
  f.env.SetStorage(u8"/m/Жук", storage);
  ASSERT_TRUE(f.window->Create());
  f.List({u8"/m/Жук", "/d/plain"});
  ASSERT_EQ(f.files.size(), 2u);

  EXPECT_EQ(Tip(f, 0, 0), L"/m/Жук\n" +
                              Wide(TextOf(language, OwnText::kTipHardLinks)) +
                              L"\n" + Wide(StorageTip(language, storage)));
  EXPECT_EQ(Tip(f, 1, 0), L"/d/plain");
  EXPECT_EQ(Tip(f, 1, 1), L"/d/plain");
  EXPECT_EQ(Tip(f, 1, 2), Wide(StatusText(language, RowStatus::kQueued)));
  // A row that is no more gives an empty tip, not the cell's text.
  EXPECT_EQ(Tip(f, 7, 0), L"");
}

// Once the run has found the file busy, both tips say who holds it, as
// the Env's look (off the window's thread) found; the file is looked at once.
TEST_P(TipTest, ABusyRowsTipsNameWhoHoldsItsFile) {
  const Language language = GetParam();
  Fixture f(FirstStartRecord(language));
  f.env.AddFile("/d/held", "1");
  HolderReport report;
  report.holders.push_back({4242, u8"Редактор"});
  f.env.SetHolders("/d/held", report);
  f.env.FailOp(FakeOp::kOpen, "/d/held", FsStatus::kBusy);
  ASSERT_TRUE(f.window->Create());
  f.List({"/d/held"});
  f.answers = {IDYES};
  SendMessageW(f.Control(kIdKill), BM_CLICK, 0, 0);

  const std::wstring held = Wide(HoldersTip(language, report));
  const std::wstring busy = Wide(StatusText(language, RowStatus::kBusy));
  ASSERT_TRUE(PumpUntil([&] { return Tip(f, 0, 2) == busy + L"\n" + held; }))
      << Narrow(Tip(f, 0, 2));
  EXPECT_EQ(Tip(f, 0, 0), L"/d/held\n" + held);
  EXPECT_EQ(f.env.holder_looks(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, TipTest,
                         ::testing::Values(Language::kEnglish,
                                           Language::kRussian));

TEST(TipCutTest, ALongTipIsCutToTheRoomAndNeverInsideAPair) {
  Fixture f(FirstStartRecord(Language::kEnglish));
  f.env.AddFile(u8"/d/ab\U0001F600c", "1");
  ASSERT_TRUE(f.window->Create());
  f.List({u8"/d/ab\U0001F600c"});
  // "/d/ab" and the pair's first half fit in 6 characters and the end mark.
  EXPECT_EQ(Tip(f, 0, 0, 7), L"/d/ab");
  EXPECT_EQ(Tip(f, 0, 0, 8), L"/d/ab\U0001F600");
}

}  // namespace
}  // namespace win32_test
}  // namespace quilvarden
