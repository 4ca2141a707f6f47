// UTF-8 as the program's texts and names are read and written: strict
// decoding (no overlong form, no surrogate, nothing past U+10FFFF, nothing
// cut short), counting characters and encoding one.

#ifndef QUILVARDEN_CORE_TEXTS_UTF8_H_
#define QUILVARDEN_CORE_TEXTS_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quilvarden {

// The code point of the well-formed sequence at the start of `text`, and
// its length in bytes in `*length`; `*length` is 0 (and the result 0) when
// `text` is empty or does not begin with one.
uint32_t DecodeUtf8(std::string_view text, size_t* length);

// Whether the whole of `bytes` is well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The characters of well-formed `text`: its bytes that do not continue a
// sequence (no 10xxxxxx byte).
size_t CountCodePoints(std::string_view text);

// Appends `code` (at most U+10FFFF) to `*out` in UTF-8; a surrogate is
// written as its three bytes, as WTF-8 keeps it.
void AppendUtf8(uint32_t code, std::string* out);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_TEXTS_UTF8_H_
