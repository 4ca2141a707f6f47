// Text at the Win32 boundary: the core's UTF-8 paths and texts become the
// UTF-16 that the W functions take, and back, without any name becoming
// another; absolute paths get the \\?\ prefix that turns off the Win32 path
// rewriting.

#ifndef QUILVARDEN_PLATFORM_WIN32_WIDE_TEXT_H_
#define QUILVARDEN_PLATFORM_WIN32_WIDE_TEXT_H_

#include <string>
#include <string_view>

namespace quilvarden {

static_assert(sizeof(wchar_t) == 2, "Win32 wide text is UTF-16");

// Converts WTF-8 (UTF-8 that may also hold lone surrogates, encoded as
// three-byte sequences ED A0..BF xx) to UTF-16. Returns false, leaving
// `wide` empty, for bytes that are no such text: a stray or missing
// continuation byte, an overlong form, a code point past U+10FFFF, or a
// surrogate pair written as two three-byte sequences (which would name the
// same UTF-16 as the four-byte form). A NUL is kept as a NUL.
bool Utf8ToWide(std::string_view utf8, std::wstring* wide);

// Converts UTF-16 to WTF-8: a surrogate pair becomes one four-byte sequence,
// a lone surrogate its three-byte form. Never fails, and
// Utf8ToWide(WideToUtf8(w)) gives w back for every w.
std::string WideToUtf8(std::wstring_view wide);

// The form of `path` that the W file functions take literally, so that
// names with trailing dots or spaces, and paths of more than 260 characters,
// reach exactly the entry named:
//   C:\dir\f         -> \\?\C:\dir\f
//   \\server\share\f -> \\?\UNC\server\share\f
// '/' is read as '\' (Win32 treats them alike; neither may be part of a
// name). A path that already starts with \\?\ or \\.\ (written with
// backslashes) is returned as it is,
// and so is one that is not absolute (relative, "C:f" or "\f"): it cannot
// be prefixed.
std::wstring ExtendedLengthPath(std::wstring_view path);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_WIN32_WIDE_TEXT_H_
