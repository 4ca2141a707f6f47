// The option dialogs opened from the main window's menu and worked as a
// user would, from within their modal loops.

#include "ui/win32/option_dialogs.h"

#include <cstring>
#include <string>

#include "core/window/menu_commands.h"
#include "core/window/option_rules.h"
#include "core/window/option_templates.h"
#include "gtest/gtest.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_test_support.h"

namespace quilvarden {
namespace win32_test {
namespace {

// BM_CLICK makes the button notify its dialog before SendMessageW returns, so the effects can be
// checked on the next line.
void Click(HWND dialog, int id) {
  SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// Setting text this way is not held to the edit box's EM_LIMITTEXT limit, but it still sends
// EN_CHANGE. That lets the tests enter text that typing could not.
void SetText(HWND dialog, int id, const std::wstring& text) {
  SetDlgItemTextW(dialog, id, text.c_str());
}

std::wstring Text(HWND dialog, int id) {
  return WindowText(GetDlgItem(dialog, id));
}

// Opens the dialog of `command` from the menu and runs `steps` in it;
// returns once the dialog has ended.
void RunDialog(Fixture& f, int command, std::function<void(HWND)> steps) {
  // The steps have to be registered first: the SendMessageW below does not return until the modal
  // dialog has ended.
  WhenDialogOpens(f.window->hwnd(), std::move(steps));
  SendMessageW(f.window->hwnd(), WM_COMMAND, command, 0);
}

// The parameter selects the language, and with it the dialog template and the expected captions.
class PassesDialogTest : public ::testing::TestWithParam<Language> {};

TEST_P(PassesDialogTest, AcceptsOnlyACountThatMakesPasses) {
  const Language language = GetParam();
  Fixture f(FirstStartRecord(language));
  ASSERT_TRUE(f.window->Create());
  const OptionDialogTemplate& t = PassesDialogTemplate(language);
  // Set inside the steps and checked after them; without it the test could pass although no dialog
  // had opened and no expectation had run.
  bool ran = false;
  RunDialog(f, kCommandPasses, [&](HWND d) {
    ran = true;
    EXPECT_EQ(WindowText(d), Wide(t.caption));
    EXPECT_EQ(Text(d, kOptionIdLabel), Wide(t.Find(kOptionIdLabel)->text));
    EXPECT_EQ(Text(d, kOptionIdSet), Wide(t.Find(kOptionIdSet)->text));
    EXPECT_EQ(Text(d, kOptionIdEdit), L"1");
    // Refused: the box stays open, the count stays.
    for (const wchar_t* refused : {L"", L"0", L"2147483648", L"4294967296"}) {
      // The refused texts are no number, zero, 2147483648 (one more than a signed 32-bit count can
      // hold) and 4294967296 (one more than 32 bits can hold).
      SetText(d, kOptionIdEdit, refused);
      Click(d, kOptionIdSet);
      EXPECT_TRUE(IsWindow(d)) << refused;
      // 1 is the count the record started with.
      EXPECT_EQ(f.settings.passes, 1) << refused;
    }
    // Enter and Escape end nothing.
    SendMessageW(d, WM_COMMAND, IDOK, 0);
    // These are the commands a dialog gets for Escape and, above, for Enter.
    SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(IsWindow(d));
    // A pasted text that is not all digits is taken back.
    SetText(d, kOptionIdEdit, L"35");
    // The 35 set just before was accepted and saved, so that is the text that comes back.
    SetText(d, kOptionIdEdit, L"3x5");
    EXPECT_EQ(Text(d, kOptionIdEdit), L"35");
    // Leading zeros are allowed in the box and do not change the value: 0012 is stored as 12.
    SetText(d, kOptionIdEdit, L"0012");
    // This click ends the dialog, so it has to be the last step that uses the handle.
    Click(d, kOptionIdSet);
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(f.settings.passes, 12);
}

TEST_P(PassesDialogTest,
       ShowsANegativeCountUnsignedAndTheCloseBoxStoresNothing) {
  const Language language = GetParam();
  SettingsRecord record = FirstStartRecord(language);
  // As an unsigned 32-bit number, -1 is 4294967295, the text expected in the box.
  record.passes = -1;
  Fixture f(record);
  ASSERT_TRUE(f.window->Create());
  RunDialog(f, kCommandPasses, [&](HWND d) {
    EXPECT_EQ(Text(d, kOptionIdEdit), L"4294967295");
    // 7 is a count that Set would accept, so an unchanged -1 afterwards shows that closing does
    // not store.
    SetText(d, kOptionIdEdit, L"7");
    SendMessageW(d, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(f.settings.passes, -1);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, PassesDialogTest,
                         ::testing::Values(Language::kEnglish,
                                           Language::kRussian));

class MessageDialogTest : public ::testing::TestWithParam<Language> {
 protected:
  MessageDialogTest() : f(FirstStartRecord(GetParam())) {
    // Gives each test a stored message to begin with, before the test creates the window and opens
    // the dialog.
    ApplyMessageSet(false, kDefaultFunnyMessage, &f.settings);
  }
  Fixture f;
};

TEST_P(MessageDialogTest, NoMessageKeepsTheTextAndGreysIt) {
  ASSERT_TRUE(f.window->Create());
  const OptionDialogTemplate& t = MessageDialogTemplate(GetParam());
  RunDialog(f, kCommandFunnyMessage, [&](HWND d) {
    EXPECT_EQ(WindowText(d), Wide(t.caption));
    EXPECT_EQ(Text(d, kOptionIdNoMessage),
              Wide(t.Find(kOptionIdNoMessage)->text));
    EXPECT_EQ(Text(d, kOptionIdEdit), Wide(kDefaultFunnyMessage));
    EXPECT_EQ(IsDlgButtonChecked(d, kOptionIdNoMessage),
              static_cast<UINT>(BST_UNCHECKED));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kOptionIdEdit)));
    Click(d, kOptionIdNoMessage);
    // These are the same three controls that EnableTextControls switches.
    for (int id : {kOptionIdLabel, kOptionIdEdit, kOptionIdDefaultText}) {
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
    }
    Click(d, kOptionIdSet);
  });
  // A length of 0 records that no message is wanted, while the text itself stays in the buffer for
  // the next opening.
  EXPECT_EQ(f.settings.funnyMessageLength, 0);
  EXPECT_STREQ(f.settings.funnyMessage.data(), kDefaultFunnyMessage);

  // Reopened: the old text, greyed, the box checked. Unchecked and set, the
  // text is stored again with its full length.
  RunDialog(f, kCommandFunnyMessage, [&](HWND d) {
    EXPECT_EQ(Text(d, kOptionIdEdit), Wide(kDefaultFunnyMessage));
    EXPECT_EQ(IsDlgButtonChecked(d, kOptionIdNoMessage),
              static_cast<UINT>(BST_CHECKED));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kOptionIdEdit)));
    // Unchecking takes effect at once: the edit box is usable again before Set is clicked.
    Click(d, kOptionIdNoMessage);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kOptionIdEdit)));
    Click(d, kOptionIdSet);
  });
  // The length has gone from 0 back to 50, the full size of the default text.
  EXPECT_EQ(f.settings.funnyMessageLength, 50);
}

TEST_P(MessageDialogTest, SetStoresTheTextCutToFiftyBytes) {
  ASSERT_TRUE(f.window->Create());
  RunDialog(f, kCommandFunnyMessage, [&](HWND d) {
    // An empty text is refused; blanks are text.
    SetText(d, kOptionIdEdit, L"");
    // The dialog must survive this click, because the next steps work in the same window.
    Click(d, kOptionIdSet);
    EXPECT_TRUE(IsWindow(d));
    // Sixty characters get into the box despite its limit of fifty, so the cut seen below is made
    // by FitAnsi when Set is clicked.
    SetText(d, kOptionIdEdit, std::wstring(60, L'x'));
    Click(d, kOptionIdSet);
  });
  EXPECT_EQ(f.settings.funnyMessageLength, 50);
  EXPECT_EQ(std::string(f.settings.funnyMessage.data()), std::string(50, 'x'));

  RunDialog(f, kCommandFunnyMessage, [&](HWND d) {
    SetText(d, kOptionIdEdit, L"   ");
    Click(d, kOptionIdSet);
  });
  // Three blanks are kept as three bytes; nothing trims them.
  EXPECT_EQ(f.settings.funnyMessageLength, 3);
  EXPECT_STREQ(f.settings.funnyMessage.data(), "   ");
}

TEST_P(MessageDialogTest, DefaultTextAndTheCloseBoxChangeNothingStored) {
  ApplyMessageSet(false, "short", &f.settings);
  ASSERT_TRUE(f.window->Create());
  // A copy taken before the dialog opens, to compare with the record after it has closed.
  const SettingsRecord before = f.settings;
  RunDialog(f, kCommandFunnyMessage, [&](HWND d) {
    EXPECT_EQ(Text(d, kOptionIdEdit), L"short");
    // The button replaces "short" in the edit box only.
    Click(d, kOptionIdDefaultText);
    EXPECT_EQ(Text(d, kOptionIdEdit), Wide(kDefaultFunnyMessage));
    Click(d, kOptionIdNoMessage);
    // Enter must not work as Set, even with a changed text and the no-message box checked.
    SendMessageW(d, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(d));
    SendMessageW(d, WM_CLOSE, 0, 0);
  });
  // Comparing the encoded records covers every encoded field, not just the message.
  EXPECT_EQ(EncodeSettings(f.settings), EncodeSettings(before));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MessageDialogTest,
                         ::testing::Values(Language::kEnglish,
                                           Language::kRussian));

TEST(MessageDialogAnsiTest, TheRecordKeepsTheMessageInTheAnsiCodePage) {
  // Run under a Russian locale, where the ANSI code page is 1251.
  if (GetACP() != 1251) GTEST_SKIP() << "code page " << GetACP();
  Fixture f(FirstStartRecord(Language::kRussian));
  // Gives the record a stored message that differs from the one set below.
  ApplyMessageSet(false, kDefaultFunnyMessage, &f.settings);
  ASSERT_TRUE(f.window->Create());
  RunDialog(f, kCommandFunnyMessage, [&](HWND d) {
    SetText(d, kOptionIdEdit, L"Привет");
    Click(d, kOptionIdSet);
  });
  // Six letters take one byte each in this code page; in UTF-8 they would take twelve.
  EXPECT_EQ(f.settings.funnyMessageLength, 6);
  EXPECT_STREQ(f.settings.funnyMessage.data(), "\xCF\xF0\xE8\xE2\xE5\xF2");
  RunDialog(f, kCommandFunnyMessage, [&](HWND d) {
    // Reopening checks the other direction, from the stored bytes back to the same letters.
    EXPECT_EQ(Text(d, kOptionIdEdit), L"Привет");
    SendMessageW(d, WM_CLOSE, 0, 0);
  });
  // Fifty-one Cyrillic letters are fifty bytes in 1251.
  EXPECT_EQ(FitAnsi(std::wstring(51, L'Ж'), 50), std::string(50, '\xC6'));
}

TEST(FitAnsiTest, CutsWholeCharactersOnly) {
  // Under the limit, the text comes back whole.
  EXPECT_EQ(FitAnsi(L"abc", 50), "abc");
  // Two characters are dropped, one at a time, to get from six bytes to four.
  EXPECT_EQ(FitAnsi(L"abcdef", 4), "abcd");
  // An empty text has nothing to drop and gives an empty result.
  EXPECT_EQ(FitAnsi(L"", 4), "");
}

}  // namespace
}  // namespace win32_test
}  // namespace quilvarden
