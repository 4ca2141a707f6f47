// Reading the locale settings of the system and the user.

#ifndef QUILVARDEN_PLATFORM_POSIX_LOCALE_CONF_H_
#define QUILVARDEN_PLATFORM_POSIX_LOCALE_CONF_H_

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

// Reads the regular file at `path` if it holds at most 64 KiB. False when it
// is missing, unreadable, not a regular file or larger.
bool ReadSmallTextFile(const std::string& path, std::string* text);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_LOCALE_CONF_H_
