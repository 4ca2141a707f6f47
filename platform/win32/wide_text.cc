/*
 * Converts between byte strings and UTF-16 wide strings and puts Windows paths into
 * extended-length form. Utf8ToWide takes one code at a time from DecodeOne and refuses malformed
 * input as a whole, while WideToUtf8 has no failure result. Surrogates without a partner are let
 * through in both directions, since Windows file names may contain them.
 */
#include "platform/win32/wide_text.h"

#include <cstdint>

#include "core/texts/utf8.h"

namespace quilvarden {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// Decodes the sequence at `utf8[*pos]` into `*code` and moves `*pos` past
// it. Returns false for bytes that start no valid WTF-8 sequence.
bool DecodeOne(std::string_view utf8, size_t* pos, uint32_t* code) {
  const unsigned char lead = static_cast<unsigned char>(utf8[*pos]);
  size_t length;
  uint32_t value;
  uint32_t minimum;
  if (lead < 0x80) {
    *code = lead;
    ++*pos;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    return false;  // a continuation byte, C0, C1 or F5..FF
  }
  // Checked before the continuation bytes are read; `*pos` has not moved on any failure.
  if (utf8.size() - *pos < length) return false;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(utf8[*pos + k]);
    if (!IsContinuation(c)) return false;
    // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (c & 0x3F);
  }
  // The minimum refuses overlong forms, such as E0 80 AF for '/', and the upper limit catches F4
  // 90 and above.
  if (value < minimum || value > 0x10FFFF) return false;
  *code = value;
  *pos += length;
  return true;
}

}  // namespace

bool Utf8ToWide(std::string_view utf8, std::wstring* wide) {
  // Output is built in `out` and moved at the end, so a false return leaves `*wide` empty and not
  // half filled.
  wide->clear();
  std::wstring out;
  out.reserve(utf8.size());
  bool after_high = false;  // the last unit written is a lone high surrogate
  size_t pos = 0;
  while (pos < utf8.size()) {
    uint32_t code;
    if (!DecodeOne(utf8, &pos, &code)) return false;
    if (code >= 0x10000) {
      // For U+1F600 this leaves 0xF600, whose upper and lower ten bits 0x3D and 0x200 give the
      // pair D83D DE00.
      code -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
      after_high = false;
      continue;
    }
    // A pair as two three-byte halves is the four-byte form spelled another
    // way; taking it would let two byte strings name one file.
    if (after_high && IsLowSurrogate(code)) return false;
    after_high = IsHighSurrogate(code);
    out.push_back(static_cast<wchar_t>(code));
  }
  *wide = std::move(out);
  return true;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (size_t k = 0; k < wide.size(); ++k) {
    const uint32_t unit = static_cast<uint16_t>(wide[k]);
    // A high surrogate at the very end has no next unit to read and goes to the else branch.
    if (IsHighSurrogate(unit) && k + 1 < wide.size() &&
        IsLowSurrogate(static_cast<uint16_t>(wide[k + 1]))) {
      const uint32_t low = static_cast<uint16_t>(wide[k + 1]);
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), &out);
      // The low half is already used; without this it would be written a second time.
      ++k;
    } else {
      AppendUtf8(unit, &out);
    }
  }
  return out;
}

std::wstring ExtendedLengthPath(std::wstring_view path) {
  // Must come before the network test, which "\\?\" would also pass. It also makes a second call
  // on a result harmless.
  if (path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' &&
      (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\') {
    return std::wstring(path);
  }
  std::wstring out;
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' &&
      IsSeparator(path[2])) {
    out = L"\\\\?\\";
    out.append(path);
  } else if (path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
             !IsSeparator(path[2])) {
    // "\\server\share" becomes "\\?\UNC\server\share"; the two leading separators are dropped.
    out = L"\\\\?\\UNC\\";
    out.append(path.substr(2));
  } else {
    // Relative paths and forms such as "C:x" depend on a current folder, which the prefix does not
    // allow, so they stay as given.
    return std::wstring(path);
  }
  // Windows does not turn '/' into '\' behind this prefix, so it is done here. "." and ".."
  // components are not resolved.
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
  }
  return out;
}

}  // namespace quilvarden
