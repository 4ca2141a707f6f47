/*
 * Extracts a locale name from the text of a locale file or from a map of environment variables.
 * File text is cut into lines, and a line that assigns LANG, with or without "export ", is reduced
 * to its bare value. Neither public function does I/O or keeps state: the caller supplies the text
 * or the map.
 */
#include "platform/posix/locale_conf.h"

namespace quilvarden {

namespace {

std::string_view TrimBlanks(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return std::string_view();
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// The value of a shell-style assignment's right-hand side: quoted text up to
// its closing quote, or bare text up to the first blank or comment.
std::string ValueOf(std::string_view raw) {
  if (!raw.empty() && (raw[0] == '"' || raw[0] == '\'')) {
    const size_t close = raw.find(raw[0], 1);
    // For `"C" # x`, close is 2 and one character is taken; without a closing quote the rest of
    // the line is.
    return std::string(raw.substr(1, close == std::string_view::npos
                                         ? std::string_view::npos
                                         : close - 1));
  }
  return std::string(raw.substr(0, raw.find_first_of(" \t#")));
}

}  // namespace

std::optional<std::string> LangOfLocaleConf(std::string_view text) {
  std::optional<std::string> lang;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    std::string_view line = TrimBlanks(text.substr(0, newline));
    text = newline == std::string_view::npos ? std::string_view()
                                             : text.substr(newline + 1);
    if (line.substr(0, 7) == "export ") line = TrimBlanks(line.substr(7));
    // The '=' is part of the match, so "LANGUAGE=" does not pass for LANG.
    if (line.substr(0, 5) != "LANG=") continue;
    std::string value = ValueOf(line.substr(5));
    if (value.empty()) {
      // A later empty assignment cancels an earlier value.
      lang.reset();
    } else {
      lang = std::move(value);
    }
  }
  return lang;
}

std::string UserLocaleName(
    const std::map<std::string, std::string>& environment) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto it = environment.find(name);
    if (it != environment.end() && !it->second.empty()) return it->second;
  }
  return std::string();
}

}  // namespace quilvarden
