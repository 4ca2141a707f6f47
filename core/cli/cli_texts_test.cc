// The console program's texts: paths shown safely in each path style, the
// answers that mean yes, the language chosen from the locale, and both
// languages complete.

#include "core/cli/cli_texts.h"

#include <string>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

TEST(CliTextsTest, PathsShowTheirSeparatorsOnceAndTheirNamesEscaped) {
  // In Windows style the backslash is a separator and must appear once, not doubled.
  EXPECT_EQ(ShownPath("C:\\dir\\f.txt", PathStyle::kWindows), "C:\\dir\\f.txt");
  // In POSIX style the backslash is part of a name, so it is escaped; this is how the two styles
  // differ.
  EXPECT_EQ(ShownPath("/a/b\\c", PathStyle::kPosix), "/a/b\\\\c");
  // An escape sequence, a line end and a byte that is not valid UTF-8 must all come out as
  // printable text.
  EXPECT_EQ(ShownPath("/a/\x1b[2J\n/\xff", PathStyle::kPosix),
            "/a/\\x1b[2J\\n/\\xff");
  EXPECT_EQ(ShownPath("C:\\a\rb", PathStyle::kWindows), "C:\\a\\rb");
}

TEST(CliTextsTest, AnswersThatMeanYes) {
  for (const char* yes : {"y", "Y", " yes ", "YES\r", "\xd0\xb4", "\xd0\x94",
                          "\xd0\xb4\xd0\xb0", "\xd0\x94\xd0\xb0"}) {
    EXPECT_TRUE(IsYesAnswer(yes)) << yes;
  }
  // "da" is in Latin letters and so is not the Russian word, and a blank inside "y es" is not
  // trimmed away.
  for (const char* no : {"", "n", "no", "yy", "ye", "da", "y es", "\xd0\xbd"}) {
    EXPECT_FALSE(IsYesAnswer(no)) << no;
  }
}

TEST(CliTextsTest, RussianForEveryRussianLocaleEnglishOtherwise) {
  EXPECT_EQ(CliLanguage(0x0419), Language::kRussian);
  EXPECT_EQ(CliLanguage(0x0819), Language::kRussian);
  EXPECT_EQ(CliLanguage(0x0409), Language::kEnglish);
  EXPECT_EQ(CliLanguage(0x0407), Language::kEnglish);
}

TEST(CliTextsTest, EveryTextInBothLanguagesWithTheSameArguments) {
  for (int i = 0; i < static_cast<int>(CliText::kCount); ++i) {
    const auto id = static_cast<CliText>(i);
    const std::string_view en = CliTextOf(Language::kEnglish, id);
    const std::string_view ru = CliTextOf(Language::kRussian, id);
    SCOPED_TRACE(std::string(en));
    EXPECT_FALSE(en.empty());
    EXPECT_FALSE(ru.empty());
    // Demands that the two conditions differ, so the texts must be equal for kVersion and
    // different for every other id. A text left untranslated fails here.
    EXPECT_NE(en == ru, id != CliText::kVersion);
    for (const char* mark : {"%1", "%2"}) {
      // Each mark must be in both texts or in neither; otherwise one language would drop an
      // argument or show a bare mark.
      EXPECT_EQ(en.find(mark) == std::string_view::npos,
                ru.find(mark) == std::string_view::npos);
    }
  }
  EXPECT_EQ(Fill("%1 of %2, %3", {"a", "b"}), "a of b, %3");
}

}  // namespace
}  // namespace quilvarden
