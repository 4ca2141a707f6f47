/*
 * Checks the text built from a DropReport: which reasons get a line, how their counts are written
 * and in what order they come.
 */
#include <string>

#include "core/filelist/drop_intake.h"
#include "core/settings/settings_record.h"
#include "core/texts/string_table.h"
#include "gtest/gtest.h"

namespace quilvarden {
namespace {

TEST(NotListedTextTest, OneLinePerReasonWithItsCountInBothLanguages) {
  DropReport report;
  report.links = 1;
  report.mounts = 12345;
  for (const Language language : {Language::kEnglish, Language::kRussian}) {
    SCOPED_TRACE(static_cast<int>(language));
    // The counts left unset must add no line, since the whole text is compared. 12345 must come
    // out grouped as "12 345" in both languages, and no newline may follow the last line.
    const std::string want =
        std::string(TextOf(language, OwnText::kNotListedIntro)) + "\n\n" +
        std::string(TextOf(language, OwnText::kNotListedLinks)) + "1\n" +
        std::string(TextOf(language, OwnText::kNotListedMounts)) + "12 345";
    EXPECT_EQ(NotListedText(report, language), want);
  }
  // Every reason, in the fixed order.
  DropReport all;
  all.links = 1;
  all.special = 2;
  all.unreadable = 3;
  all.missing = 4;
  all.mounts = 5;
  const std::string text = NotListedText(all, Language::kEnglish);
  size_t at = 0;
  for (const OwnText reason :
       {OwnText::kNotListedLinks, OwnText::kNotListedSpecial,
        OwnText::kNotListedUnreadable, OwnText::kNotListedMissing,
        OwnText::kNotListedMounts}) {
    const size_t found =
        text.find(std::string(TextOf(Language::kEnglish, reason)), at);
    ASSERT_NE(found, std::string::npos);
    // Searching on from just past the last hit makes the order count: a reason found only earlier
    // in the text fails.
    at = found + 1;
  }
}

}  // namespace
}  // namespace quilvarden
