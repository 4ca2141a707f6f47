/*
 * Checks the two steps that lead to a new record's language, each with a table of cases: a locale
 * name becomes an identifier, and a pair of identifiers becomes a language. Every case is compared
 * on its own, so one failure does not hide the rest.
 */
#include "core/texts/language.h"

#include <cstdint>
#include <string>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

TEST(LangIdFromLocaleNameTest, OnlyRussianOfRussiaIs0419) {
  struct Case {
    const char* name;
    uint16_t expected;
  };
  // "ru_RUS" and "rus_RU" rule out matching by prefix: the first is still Russian, of another
  // territory, and the second is not "ru" at all.
  const Case cases[] = {
      {"ru_RU.UTF-8", kLangIdRussianRussia},
      {"ru_RU", kLangIdRussianRussia},
      {"ru_RU@euro", kLangIdRussianRussia},
      {"ru_RU.KOI8-R@modifier", kLangIdRussianRussia},
      {"ru_UA.KOI8-U", kLangIdRussianOther},
      {"ru_UA", kLangIdRussianOther},
      {"ru", kLangIdRussianOther},
      {"ru.UTF-8", kLangIdRussianOther},
      {"ru_RUS", kLangIdRussianOther},
      {"en_US.UTF-8", kLangIdEnglish},
      {"en_RU.UTF-8", kLangIdEnglish},
      {"rus_RU", kLangIdEnglish},
      {"uk_UA.UTF-8", kLangIdEnglish},
      {"C", kLangIdEnglish},
      {"C.UTF-8", kLangIdEnglish},
      {"POSIX", kLangIdEnglish},
      {"", kLangIdEnglish},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LangIdFromLocaleName(c.name), c.expected) << '"' << c.name << '"';
  }
}

TEST(FirstStartLanguageTest, EitherRussiaIdentifierGivesRussian) {
  struct Case {
    uint16_t system_id;
    uint16_t user_id;
    Language expected;
  };
  // 0x0819 in both places still gives English: only 0x0419 counts.
  const Case cases[] = {
      {0x0409, 0x0419, Language::kRussian},
      {0x0419, 0x0409, Language::kRussian},
      {0x0419, 0x0419, Language::kRussian},
      {0x0819, 0x0819, Language::kEnglish},
      {0x0409, 0x0409, Language::kEnglish},
      {0x0019, 0x0019, Language::kEnglish},  // neutral Russian is not Russia's
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstStartLanguage(c.system_id, c.user_id), c.expected)
        << std::hex << c.system_id << " " << c.user_id;
  }
}

}  // namespace
}  // namespace quilvarden
