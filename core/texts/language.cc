/*
 * Maps stored bytes, locale names and system identifiers to a language; unknown stored bytes give
 * Russian, whereas unknown locale names give the English identifier.
 */
#include "core/texts/language.h"

namespace quilvarden {

Language LanguageFromByte(uint8_t byte) {
  return byte == LanguageByte(Language::kEnglish) ? Language::kEnglish
                                                  : Language::kRussian;
}

uint16_t LangIdFromLocaleName(std::string_view locale_name) {
  // language[_territory][.codeset][@modifier]
  const std::string_view base =
      locale_name.substr(0, locale_name.find_first_of(".@"));
  // Without an underscore this is npos, and the substr below then takes the whole base, as for
  // "ru".
  const size_t underscore = base.find('_');
  const std::string_view language = base.substr(0, underscore);
  if (language != "ru") return kLangIdEnglish;
  // The npos test must come first, since npos + 1 wraps to 0 and would compare the language part
  // as a territory. The match is case-sensitive.
  if (underscore != std::string_view::npos &&
      base.substr(underscore + 1) == "RU") {
    return kLangIdRussianRussia;
  }
  return kLangIdRussianOther;
}

Language FirstStartLanguage(uint16_t system_lang_id, uint16_t user_lang_id) {
  return system_lang_id == kLangIdRussianRussia ||
                 user_lang_id == kLangIdRussianRussia
             ? Language::kRussian
             : Language::kEnglish;
}

}  // namespace quilvarden
