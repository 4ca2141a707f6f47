// The front end's texts and paths as the W functions take them.

#ifndef QUILVARDEN_UI_WIN32_WIDE_H_
#define QUILVARDEN_UI_WIN32_WIDE_H_

#include <string>
#include <string_view>

namespace quilvarden {

// `utf8` (WTF-8, as the core keeps names and texts) as UTF-16. Bytes that
// are no such text are shown as U+FFFD rather than dropped.
std::wstring Wide(std::string_view utf8);

// `wide` as the core keeps it: a lone surrogate keeps its own form, so a
// name never becomes another.
std::string Narrow(std::wstring_view wide);

// Between the system's ANSI code page, in which the settings record keeps
// the funny message, and UTF-16.
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);

// `text` as a cell of `capacity` characters with its NUL shows it: whole
// when it fits, else its beginning and its end around "…", so a long path
// still shows its file name. Never splits a surrogate pair.
std::wstring FitCell(std::wstring_view text, size_t capacity);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_WIDE_H_
