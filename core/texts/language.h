// The program's languages, their identifiers and the first-start choice of
// language.

#ifndef QUILVARDEN_CORE_TEXTS_LANGUAGE_H_
#define QUILVARDEN_CORE_TEXTS_LANGUAGE_H_

#include <cstdint>
#include <string_view>

namespace quilvarden {

// A language the program shows its texts in. The value is the byte the
// settings record stores for it, and it is also where the language's IDs
// begin in the string table: slot i of the language is string ID
// value + 1 + i. No other value is ever held.
enum class Language : uint8_t { kRussian = 0, kEnglish = 40 };

// The language a stored byte names: 40 is English, every other byte Russian.
Language LanguageFromByte(uint8_t byte);

// The byte the settings record stores for `language`.
constexpr uint8_t LanguageByte(Language language) {
  return static_cast<uint8_t>(language);
}

// The string ID of slot 0 of `language`: slot i is ID FirstStringId + i.
constexpr int FirstStringId(Language language) {
  return static_cast<int>(language) + 1;
}

constexpr uint16_t kLangIdRussianRussia = 0x0419;
constexpr uint16_t kLangIdRussianOther = 0x0819;
constexpr uint16_t kLangIdEnglish = 0x0409;

// The identifier of a POSIX locale name such as "ru_RU.UTF-8", "ru_RU@euro",
// "ru_UA.KOI8-U", "en_US.UTF-8", "C" or "": 0x0419 when language and
// territory are ru_RU (any codeset and modifier), 0x0819 for Russian of another
// territory or of none ("ru"), 0x0409 for everything else.
uint16_t LangIdFromLocaleName(std::string_view locale_name);

// The language of a new record: Russian when either identifier is 0x0419,
// else English.
Language FirstStartLanguage(uint16_t system_lang_id, uint16_t user_lang_id);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_TEXTS_LANGUAGE_H_
