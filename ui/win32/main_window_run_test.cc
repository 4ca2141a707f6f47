// Drops, the Delete key and the buttons of a run, sent to the real window as
// the system sends them, over an in-memory file system.

#include <cctype>
#include <string>

#include "core/texts/storage_texts.h"
#include "gtest/gtest.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_test_support.h"

namespace quilvarden {
namespace win32_test {
namespace {

// Checks drops, row removal and whole runs by what the controls then show and what remains in the
// fixture's files. ListFiles makes the window, sends a drop and pumps messages until the listing
// ends, so each test starts from a filled list. Questions come up inside the click that causes
// them, so f.answers must be set before it, and f.asked keeps what was asked. After the click,
// PumpUntil lets the run go on to its end.
void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

bool IsEightHexDigits(const std::string& name) {
  if (name.size() != 8) return false;
  for (char c : name) {
    // The cast is needed because isxdigit is undefined for a negative char, which a byte of a
    // UTF-8 name can be.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

class RunTest : public ::testing::Test {
 protected:
  RunTest() : f(FirstStartRecord(Language::kEnglish)) {}

  // Lists the files of folder /d through a drop.
  void ListFiles(const std::vector<std::wstring>& names) {
    ASSERT_TRUE(f.window->Create());
    // The window's Drop ends the handle with DragFinish, so the test does not release it.
    SendMessageW(f.window->hwnd(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop(names)), 0);
    // The listing can go on after the drop message returns, so rows and totals are read only once
    // the controller says it has ended.
    ASSERT_TRUE(PumpUntil([&] { return !f.controller->listing(); }));
  }

  // Reads the third status part, the one ShowActivity writes.
  std::wstring Activity() { return StatusText(f.Control(kIdStatusBar), 2); }

  Fixture f;
};

TEST_F(RunTest, ADropListsWideNamesWithTheirExactBytes) {
  f.env.AddFile(u8"/d/Жук.txt", "abc");
  f.env.AddFile(u8"/d/\U0001F600.bin", "12345");
  f.env.AddFile(u8"/d/sub/.скрытый", std::string(1234, 'x'));
  // Four names give three rows: the folder /d/sub is walked down to its one file, and /d/nothing
  // does not exist and so gets none.
  ListFiles({L"/d/Жук.txt", L"/d/\U0001F600.bin", L"/d/sub", L"/d/nothing"});

  ASSERT_EQ(f.files.size(), 3u);
  EXPECT_EQ(f.files.row(0).path, u8"/d/Жук.txt");
  EXPECT_EQ(f.files.row(1).path, u8"/d/\U0001F600.bin");
  EXPECT_EQ(f.files.row(2).path, u8"/d/sub/.скрытый");
  const HWND list = f.Control(kIdFileList);
  ASSERT_EQ(ItemCount(list), 3);
  EXPECT_EQ(ItemText(list, 0, 0), L"/d/Жук.txt");
  EXPECT_EQ(ItemText(list, 1, 0), L"/d/\U0001F600.bin");
  EXPECT_EQ(ItemText(list, 2, 1), L"1 234");
  EXPECT_EQ(ItemText(list, 2, 2), L"queued");
  EXPECT_EQ(StatusText(f.Control(kIdStatusBar), 0), L"Files: 3");
  // The sizes are 3 + 5 + 1234 = 1242, shown with a space between groups of three digits.
  EXPECT_EQ(StatusText(f.Control(kIdStatusBar), 1), L"Size, bytes: 1 242");
  // The missing item is told of in one warning owned by the window.
  ASSERT_EQ(f.asked.size(), 1u);
  EXPECT_EQ(f.asked[0].owner, f.window->hwnd());
  EXPECT_EQ(f.asked[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  EXPECT_NE(f.asked[0].text.find(L"1"), std::wstring::npos);

  // The same drop again adds nothing.
  SendMessageW(f.window->hwnd(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(MakeDrop({L"/d/Жук.txt"})), 0);
  ASSERT_TRUE(PumpUntil([&] { return !f.controller->listing(); }));
  EXPECT_EQ(ItemCount(list), 3);
}

TEST_F(RunTest, DeleteKeyAndClearListRemoveRows) {
  f.env.AddFile("/d/a", "1");
  f.env.AddFile("/d/b", "22");
  f.env.AddFile("/d/c", "333");
  ListFiles({L"/d/a", L"/d/b", L"/d/c"});
  const HWND list = f.Control(kIdFileList);
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  // The WPARAM is the row index, so this selects and focuses /d/b, the row the Delete key then
  // removes.
  SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
  SendMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
  ASSERT_EQ(ItemCount(list), 2);
  EXPECT_EQ(ItemText(list, 0, 0), L"/d/a");
  EXPECT_EQ(ItemText(list, 1, 0), L"/d/c");
  EXPECT_EQ(StatusText(f.Control(kIdStatusBar), 0), L"Files: 2");
  // The total falls by the removed row's size: 1 + 2 + 3 = 6 bytes, less 2 for /d/b, leaves 4.
  EXPECT_EQ(StatusText(f.Control(kIdStatusBar), 1), L"Size, bytes: 4");
  // Another key removes nothing.
  SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(ItemCount(list), 2);

  Click(f.Control(kIdClearList));
  EXPECT_EQ(ItemCount(list), 0);
  EXPECT_EQ(StatusText(f.Control(kIdStatusBar), 0), L"Files: 0");
  // Taking a row off the list, by key or by button, leaves its file in place.
  EXPECT_TRUE(f.env.Exists("/d/b"));
}

// The question before a run tells, as on every front end, how many listed
// files have other names and which are on storage that overwriting cannot
// fully reach; answered No, nothing starts.
TEST_F(RunTest, TheStartQuestionTellsLinksAndStorage) {
  f.env.AddMount("/m");
  f.env.AddFile("/m/a", "a");
  // The second name is not listed, yet it makes /m/a a linked row, hence the count of 1 in the
  // expected question.
  f.env.AddHardLink("/m/other", "/m/a");
  f.env.AddFile("/d/b", "b");
  f.env.SetStorage("/m/a", kStorageCopyOnWrite);
  ListFiles({L"/m/a", L"/d/b"});
  f.answers = {IDNO};
  Click(f.Control(kIdKill));

  ASSERT_EQ(f.asked.size(), 1u);
  StorageCounts counts{};
  counts[0] = 1;  // copy-on-write
  const std::string storage = StorageConfirmLines(Language::kEnglish, counts);
  // Were these lines empty, the comparison below would hold without the question saying anything
  // of storage.
  ASSERT_FALSE(storage.empty());
  EXPECT_EQ(f.asked[0].text, Wide(StartConfirmation(f.texts, 1) + storage));
  EXPECT_EQ(f.files.row(0).status, RowStatus::kQueued);
}

TEST_F(RunTest, KillRunsToDoneOnTheWorkerAndRenamesTheFiles) {
  const std::string content(200000, 'q');
  f.env.AddFile("/d/a", content);
  f.env.AddFile("/d/b", "bb");
  ListFiles({L"/d/a", L"/d/b"});
  f.answers = {IDYES};
  Click(f.Control(kIdKill));

  ASSERT_EQ(f.asked.size(), 1u);
  EXPECT_EQ(f.asked[0].owner, nullptr);
  EXPECT_EQ(f.asked[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(f.asked[0].caption, L"Question");
  EXPECT_EQ(f.asked[0].text, Wide(StartConfirmation(f.texts, 0)));
  // The run advances on timer messages, and none is handled until PumpUntil, so the state just
  // after the start can be checked without racing it.
  EXPECT_EQ(Activity(), L"Killing files.....");
  EXPECT_TRUE(IsWindowVisible(f.Control(kIdStop)));
  EXPECT_FALSE(IsWindowEnabled(f.Control(kIdKill)));
  EXPECT_FALSE(IsWindowEnabled(f.Control(kIdClearList)));

  ASSERT_TRUE(PumpUntil([&] { return Activity() == L"Done."; }));
  const HWND list = f.Control(kIdFileList);
  EXPECT_EQ(ItemText(list, 0, 2), L"Filled");
  EXPECT_EQ(ItemText(list, 1, 2), L"Filled");
  EXPECT_FALSE(IsWindowVisible(f.Control(kIdStop)));
  EXPECT_TRUE(IsWindowEnabled(f.Control(kIdKill)));
  const HWND total = f.Control(kIdTotalProgress);
  // Comparing the position with the bar's own upper limit tells that it is full, whatever scale
  // ScaleProgress chose.
  EXPECT_EQ(SendMessageW(total, PBM_GETPOS, 0, 0),
            SendMessageW(total, PBM_GETRANGE, FALSE, 0));
  // Both files were overwritten in place and renamed to eight hex digits.
  EXPECT_FALSE(f.env.Exists("/d/a"));
  EXPECT_FALSE(f.env.Exists("/d/b"));
  const std::vector<std::string> names = f.env.Names("/d");
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsEightHexDigits(name));
    const auto now = f.env.Content("/d/" + name);
    ASSERT_TRUE(now.has_value());
    // The new names do not tell which file was which, so each is compared with both old contents.
    EXPECT_NE(*now, content);
    EXPECT_NE(*now, "bb");
  }
}

TEST_F(RunTest, AnsweredNoNothingStartsAndReadOnlyIsAskedOwned) {
  f.env.AddFile("/d/r", "read only");
  f.env.SetReadOnly("/d/r", true);
  ListFiles({L"/d/r"});
  f.answers = {IDNO};
  Click(f.Control(kIdKill));
  // The No leaves the activity part as empty as it was before the click.
  EXPECT_EQ(Activity(), L"");
  EXPECT_FALSE(IsWindowVisible(f.Control(kIdStop)));

  // The first answer is for the start question, the second for the read-only one.
  f.answers = {IDYES, IDYES};
  Click(f.Control(kIdKill));
  // The count includes the question refused earlier: 1 + 2 = 3, so index 2 is the read-only
  // question.
  ASSERT_EQ(f.asked.size(), 3u);
  EXPECT_EQ(f.asked[2].owner, f.window->hwnd());
  EXPECT_EQ(f.asked[2].flags, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
  EXPECT_EQ(f.asked[2].caption, L"QUESTION");
  // Answering Yes also ticks the window's own box, so the choice is visible afterwards.
  EXPECT_EQ(IsDlgButtonChecked(f.window->hwnd(), kIdProcessReadOnly),
            static_cast<UINT>(BST_CHECKED));
  ASSERT_TRUE(PumpUntil([&] { return Activity() == L"Done."; }));
  EXPECT_EQ(ItemText(f.Control(kIdFileList), 0, 2), L"Filled");
  EXPECT_FALSE(f.env.Exists("/d/r"));
}

TEST_F(RunTest, StopBeforeTheFirstTickLeavesTheFilesAlone) {
  f.env.AddFile("/d/a", "keep me");
  ListFiles({L"/d/a"});
  f.answers = {IDYES};
  Click(f.Control(kIdKill));
  // No message is pumped between the two clicks, so the run is stopped before its first tick is
  // handled.
  Click(f.Control(kIdStop));
  EXPECT_EQ(Activity(), L"Files killing interrupted by user !");
  EXPECT_FALSE(IsWindowVisible(f.Control(kIdStop)));
  EXPECT_TRUE(IsWindowEnabled(f.Control(kIdKill)));
  // A tick still due does nothing.
  const DWORD start = GetTickCount();
  // Pumps for about 100 ms to give a leftover timer message its chance. The unsigned difference
  // stays right even if the tick count wraps around to 0 meanwhile.
  PumpUntil([&] { return GetTickCount() - start > 100; });
  EXPECT_EQ(f.env.Content("/d/a"), "keep me");
  EXPECT_EQ(ItemText(f.Control(kIdFileList), 0, 2), L"queued");
}

TEST_F(RunTest, ExitDuringARunAsksAndGoesOnOrCloses) {
  f.env.AddFile("/d/a", "aaaa");
  f.env.AddFile("/d/b", "bbbb");
  ListFiles({L"/d/a"});
  // Yes starts the run, and No refuses the exit.
  f.answers = {IDYES, IDNO};
  Click(f.Control(kIdKill));
  // Runs while the exit question is up and checks that the run is shown as paused meanwhile.
  f.while_asking = [&] { EXPECT_EQ(Activity(), L"Pause"); };
  Click(f.Control(kIdExit));
  f.while_asking = nullptr;
  ASSERT_EQ(f.asked.size(), 2u);
  EXPECT_EQ(f.asked[1].owner, nullptr);
  EXPECT_EQ(f.asked[1].flags, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
  EXPECT_EQ(f.asked[1].caption, L"Files killing is not completed !");
  // After the No, the paused run goes on by itself to its end.
  ASSERT_TRUE(PumpUntil([&] { return Activity() == L"Done."; }));
  EXPECT_FALSE(f.controller->closed());

  SendMessageW(f.window->hwnd(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(MakeDrop({L"/d/b"})), 0);
  ASSERT_TRUE(PumpUntil([&] { return !f.controller->listing(); }));
  // This time both are Yes: the run starts, and the exit is confirmed.
  f.answers = {IDYES, IDYES};
  Click(f.Control(kIdKill));
  Click(f.Control(kIdExit));
  EXPECT_TRUE(f.controller->closed());
  EXPECT_EQ(f.window->hwnd(), nullptr);
  // Nothing was pumped between Kill and Exit, so the second run closed before it reached /d/b.
  EXPECT_EQ(f.env.Content("/d/b"), "bbbb");
}

TEST_F(RunTest, ExitWhenIdleClosesAndRecordsTheWindow) {
  f.env.AddFile("/d/a", "a");
  ListFiles({L"/d/a"});
  // The box and the column width are changed on the controls alone; the settings checked below get
  // them when the window closes.
  CheckDlgButton(f.window->hwnd(), kIdDeleteFiles, BST_CHECKED);
  SendMessageW(f.Control(kIdFileList), LVM_SETCOLUMNWIDTH, 0, 222);
  Click(f.Control(kIdExit));
  // With no run going, Exit closes without a question.
  EXPECT_TRUE(f.asked.empty());
  EXPECT_TRUE(f.controller->closed());
  EXPECT_EQ(f.settings.deleteFiles, 1);
  EXPECT_EQ(f.settings.processReadOnly, 0);
  EXPECT_EQ(f.settings.columnWidths[0], 222);
  // The second column was not touched, so it keeps the width it was made with.
  EXPECT_EQ(f.settings.columnWidths[1], 118);
  // A first start's size: the template's, as the system maps it.
  const DialogBaseUnits base = f.window->Layout().base();
  EXPECT_EQ(f.settings.windowWidth, ReferenceClientWidth(base));
  EXPECT_EQ(f.settings.windowHeight, ReferenceClientHeight(base));
  EXPECT_EQ(f.settings.maximized, 0);
}

}  // namespace
}  // namespace win32_test
}  // namespace quilvarden
