// Language identifiers and the first-start choice of language.

#ifndef QUILVARDEN_CORE_SHELL_LANGUAGE_H_
#define QUILVARDEN_CORE_SHELL_LANGUAGE_H_

#include <cstdint>
#include <string_view>

namespace quilvarden {

constexpr uint16_t kLangIdRussianRussia = 0x0419;
constexpr uint16_t kLangIdRussianOther = 0x0819;
constexpr uint16_t kLangIdEnglish = 0x0409;

// The identifier of a POSIX locale name such as "ru_RU.UTF-8", "ru_RU@euro",
// "ru_UA.KOI8-U", "en_US.UTF-8", "C" or "": 0x0419 when language and
// territory are ru_RU (any codeset and modifier), 0x0819 for Russian of another
// territory or of none ("ru"), 0x0409 for everything else.
uint16_t LangIdFromLocaleName(std::string_view locale_name);

// The `language` field of a new record: Russian (0) when either identifier
// is 0x0419, else English (40).
uint8_t FirstStartLanguage(uint16_t system_lang_id, uint16_t user_lang_id);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_SHELL_LANGUAGE_H_
