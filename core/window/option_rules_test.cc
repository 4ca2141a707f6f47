#include "core/window/option_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace quilvarden {
namespace {

SettingsRecord RecordWithMessage(std::string_view text, uint8_t length) {
  SettingsRecord r;
  std::memcpy(r.funnyMessage.data(), text.data(), text.size());
  r.funnyMessageLength = length;
  return r;
}

std::string FieldText(const SettingsRecord& r) {
  return std::string(r.funnyMessage.data());
}

TEST(PassesRules, EditTextShowsStoredCountUnsigned) {
  struct Case {
    int32_t passes;
    const char* shown;
  } cases[] = {
      {1, "1"},
      {0, "0"},
      {2147483647, "2147483647"},
      {-1, "4294967295"},
      {-2147483647 - 1, "2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PassesEditText(c.passes), c.shown) << c.passes;
  }
}

TEST(PassesRules, SetAcceptsOnlyWholeCountsThatMakePasses) {
  struct Case {
    const char* text;
    bool accepted;
    int32_t stored;  // when accepted
  } cases[] = {
      {"1", true, 1},
      {"35", true, 35},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"0000000001", true, 1},
      {"", false, 0},
      {"0", false, 0},
      {"0000000000", false, 0},
      // Would be stored as a negative count that makes no pass.
      {"2147483648", false, 0},
      {"4294967295", false, 0},
      // Past 32 bits, and far past 64 bits: no wrap-around.
      {"4294967296", false, 0},
      {"4294967297", false, 0},
      {"99999999999999999999999", false, 0},
      {"18446744073709551617", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"+5", false, 0},
      {"-1", false, 0},
      {"1e3", false, 0},
      {"0x10", false, 0},
      {"3.0", false, 0},
      {"\xd9\xa3", false, 0},      // ARABIC-INDIC DIGIT THREE
      {"\xef\xbc\x95", false, 0},  // FULLWIDTH DIGIT FIVE
  };
  for (const Case& c : cases) {
    SettingsRecord r;
    r.passes = 3;
    EXPECT_EQ(ApplyPassesSet(c.text, &r), c.accepted) << '"' << c.text << '"';
    EXPECT_EQ(r.passes, c.accepted ? c.stored : 3) << '"' << c.text << '"';
  }
}

TEST(PassesRules, EditBoxHoldsAtMostTenDigits) {
  EXPECT_TRUE(IsPassesEditText(""));
  EXPECT_TRUE(IsPassesEditText("0123456789"));
  EXPECT_TRUE(IsPassesEditText("4294967296"));  // typable, refused on "Set"
  EXPECT_FALSE(IsPassesEditText("01234567890"));
  for (const char* text : {"12a", "-1", "+1", " ", "1 2", "\xd9\xa3"}) {
    EXPECT_FALSE(IsPassesEditText(text)) << text;
  }
}

TEST(MessageRules, TruncateUtf8EndsOnCharacterBoundary) {
  const std::string a49(49, 'a');
  struct Case {
    std::string text;
    size_t limit;
    std::string kept;
  } cases[] = {
      {"", 50, ""},
      {std::string(50, 'a'), 50, std::string(50, 'a')},
      {std::string(51, 'a'), 50, std::string(50, 'a')},
      {a49 + "\xd0\xb4", 50, a49},                      // 2-byte letter
      {a49 + "\xe2\x82\xac", 50, a49},                  // 3-byte euro sign
      {"a" + a49 + "\xf0\x9f\x98\x80", 50, "a" + a49},  // 50 + 4 bytes
      {std::string(47, 'a') + "\xf0\x9f\x98\x80", 50, std::string(47, 'a')},
      {std::string(46, 'a') + "\xf0\x9f\x98\x80"
                              "b",
       50, std::string(46, 'a') + "\xf0\x9f\x98\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TruncateUtf8(c.text, c.limit), c.kept) << c.text;
  }
  std::string cyrillic;
  for (int i = 0; i < 26; ++i) cyrillic += "\xd0\xb4";
  EXPECT_EQ(TruncateUtf8(cyrillic, 50), cyrillic.substr(0, 50));
  EXPECT_EQ(TruncateUtf8(cyrillic, 49), cyrillic.substr(0, 48));
}

TEST(MessageRules, FitEditKeepsWhatFitsOfTheInsertedRun) {
  struct Case {
    const char* name;
    std::string previous, edited;
    size_t cursor, limit;
    std::string text;
    size_t fitted_cursor;
  } cases[] = {
      {"fits unchanged", "ab", "abc", 3, 4, "abc", 3},
      {"typed past the limit is refused", "abcd", "abcde", 5, 4, "abcd", 4},
      {"typed in the middle past the limit", "abcd", "abXcd", 3, 4, "abcd", 2},
      {"paste in the middle keeps both sides", "ab", "aXYZb", 4, 4, "aXYb", 3},
      {"paste over a selection", "abcd", "aWXYZd", 5, 4, "aWXd", 3},
      // The cursor tells where the paste ended even when the pasted text
      // repeats the text around it.
      {"repeated text", "xy", "xyxqy", 4, 4, "xyxy", 3},
      {"two-byte letter that does not fit whole", "abc",
       "a\xd0\xb4\xd0\xb6"
       "bc",
       5, 4, "abc", 1},
      {"one of two letters fits", "ab",
       "a\xd0\xb4\xd0\xb6"
       "b",
       5, 4,
       "a\xd0\xb4"
       "b",
       3},
      {"four-byte character needs four bytes", "a", "a\xf0\x9f\x98\x80", 5, 4,
       "a", 1},
      // A replaced letter shares its lead byte with the new one.
      {"shared lead byte", "\xd0\xb4x", "\xd0\xb5\xd1\x8ex", 4, 3, "\xd0\xb5x",
       2},
      // Not an insertion (the text was replaced whole): cut at the end.
      {"whole text replaced", "", "abcdef", 0, 4, "abcd", 0},
      {"text replaced by a longer one", "zz", "\xd0\xb4\xd0\xb6\xd0\xb7", 6, 5,
       "\xd0\xb4\xd0\xb6", 4},
  };
  for (const Case& c : cases) {
    const FittedEdit fitted =
        FitMessageEdit(c.previous, c.edited, c.cursor, c.limit);
    EXPECT_EQ(fitted.text, c.text) << c.name;
    EXPECT_EQ(fitted.cursor, c.fitted_cursor) << c.name;
  }
}

// Every insertion of a mixed-width text at every place of a mixed-width
// text, over a selection of 0 or 1 characters, against the plain model:
// old head + the longest whole-character start of the insertion that fits +
// old tail.
TEST(MessageRules, FitEditMatchesModelForEveryInsertion) {
  const std::vector<std::string> chars = {"a", "\xd0\xb4", "\xe2\x82\xac",
                                          "\xf0\x9f\x98\x80", "b"};
  const std::vector<std::string> insert = {
      "\xd0\xb6", "x", "\xf0\x9f\x98\x81", "\xe2\x82\xac", "y", "\xd0\xb4"};
  for (size_t limit = 1; limit <= 14; ++limit) {
    for (size_t count = 0; count <= chars.size(); ++count) {
      std::string previous;
      std::vector<size_t> bounds = {0};
      for (size_t i = 0; i < count; ++i) {
        previous += chars[i];
        bounds.push_back(previous.size());
      }
      if (previous.size() > limit) continue;
      for (size_t at = 0; at < bounds.size(); ++at) {
        for (size_t selected = 0;
             selected <= 1 && at + selected < bounds.size(); ++selected) {
          const std::string head = previous.substr(0, bounds[at]);
          const std::string tail = previous.substr(bounds[at + selected]);
          std::string all;
          for (const std::string& s : insert) all += s;
          const std::string edited = head + all + tail;
          std::string kept;
          for (const std::string& s : insert) {
            if (head.size() + kept.size() + s.size() + tail.size() > limit) {
              break;
            }
            kept += s;
          }
          const FittedEdit fitted =
              FitMessageEdit(previous, edited, head.size() + all.size(), limit);
          ASSERT_EQ(fitted.text, head + kept + tail)
              << "limit " << limit << " previous " << previous << " at " << at;
          ASSERT_EQ(fitted.cursor, head.size() + kept.size());
        }
      }
    }
  }
}

TEST(MessageRules, InitialStateShowsStoredTextWhateverTheLength) {
  {
    const MessageDialogState s =
        InitialMessageState(RecordWithMessage(kDefaultFunnyMessage, 50));
    EXPECT_EQ(s.text, kDefaultFunnyMessage);
    EXPECT_FALSE(s.no_message);
    EXPECT_TRUE(s.text_controls_enabled);
  }
  {
    // Switched off: the old text shows, greyed, with the box checked.
    const MessageDialogState s =
        InitialMessageState(RecordWithMessage("old text", 0));
    EXPECT_EQ(s.text, "old text");
    EXPECT_TRUE(s.no_message);
    EXPECT_FALSE(s.text_controls_enabled);
  }
  {
    // A stored field without a NUL shows its first 50 bytes only.
    const MessageDialogState s =
        InitialMessageState(RecordWithMessage(std::string(51, 'q'), 51));
    EXPECT_EQ(s.text, std::string(50, 'q'));
  }
  {
    // A stored text whose 50th byte starts a letter loses the whole letter.
    const MessageDialogState s = InitialMessageState(
        RecordWithMessage(std::string(49, 'q') + "\xd0\xb4", 51));
    EXPECT_EQ(s.text, std::string(49, 'q'));
  }
}

TEST(MessageRules, SetStoresTextAndByteLength) {
  std::string cyrillic25;
  for (int i = 0; i < 25; ++i) cyrillic25 += "\xd0\xb4";
  struct Case {
    std::string text;
    std::string stored;
  } cases[] = {
      {"hi", "hi"},
      {"   ", "   "},  // blanks are text
      {std::string(50, 'z'), std::string(50, 'z')},
      {std::string(51, 'z'), std::string(50, 'z')},
      {cyrillic25, cyrillic25},
      {cyrillic25 + "\xd0\xb4", cyrillic25},
      {std::string("ab\0cd", 5), "ab"},  // the field's text ends at a NUL
  };
  for (const Case& c : cases) {
    SettingsRecord r = RecordWithMessage(kDefaultFunnyMessage, 50);
    ASSERT_TRUE(ApplyMessageSet(false, c.text, &r)) << c.text;
    EXPECT_EQ(FieldText(r), c.stored);
    EXPECT_EQ(r.funnyMessageLength, c.stored.size());
    // Nothing of the longer old text is left behind the new one.
    for (size_t i = c.stored.size(); i < r.funnyMessage.size(); ++i) {
      ASSERT_EQ(r.funnyMessage[i], '\0') << c.text << " byte " << i;
    }
  }
}

TEST(MessageRules, SetRefusesAnEmptyText) {
  for (const std::string& text : {std::string(), std::string("\0x", 2)}) {
    SettingsRecord r = RecordWithMessage("keep", 4);
    EXPECT_FALSE(ApplyMessageSet(false, text, &r));
    EXPECT_EQ(FieldText(r), "keep");
    EXPECT_EQ(r.funnyMessageLength, 4);
  }
}

TEST(MessageRules, NoMessageKeepsTheTextAndTurnsItOn) {
  SettingsRecord r = RecordWithMessage("stay", 4);
  // Whatever the box holds, even nothing, the stored text stays.
  EXPECT_TRUE(ApplyMessageSet(true, "", &r));
  EXPECT_EQ(FieldText(r), "stay");
  EXPECT_EQ(r.funnyMessageLength, 0);
  const MessageDialogState reopened = InitialMessageState(r);
  EXPECT_EQ(reopened.text, "stay");
  EXPECT_TRUE(reopened.no_message);
  // Unchecking and "Set" stores the box's text again with its full length.
  EXPECT_TRUE(ApplyMessageSet(false, reopened.text, &r));
  EXPECT_EQ(r.funnyMessageLength, 4);
}

}  // namespace
}  // namespace quilvarden
