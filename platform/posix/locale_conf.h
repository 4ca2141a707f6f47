// Reading the locale settings of the system and the user.

#ifndef QUILVARDEN_PLATFORM_POSIX_LOCALE_CONF_H_
#define QUILVARDEN_PLATFORM_POSIX_LOCALE_CONF_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quilvarden {

// The value that the assignments of a locale file (/etc/default/locale,
// /etc/locale.conf: lines "LANG=value", optionally "export LANG=value",
// the value optionally in double or single quotes, '#' comment lines) give
// LANG; the last assignment wins. nullopt when none sets it to a non-empty
// value.
std::optional<std::string> LangOfLocaleConf(std::string_view text);

// The locale that decides the language of messages for a user whose
// environment holds `environment`: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty, else "".
std::string UserLocaleName(
    const std::map<std::string, std::string>& environment);

// The largest locale file that is read; a larger one says nothing.
constexpr size_t kMaxLocaleFileSize = 64 * 1024;

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_LOCALE_CONF_H_
