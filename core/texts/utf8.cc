/*
 * Decodes, checks, counts and encodes UTF-8. IsValidUtf8 walks its input by the length DecodeUtf8
 * reports, and that length, not the code, tells a NUL character from a failure. CountCodePoints
 * does no checking, and AppendUtf8 also writes surrogates, which DecodeUtf8 refuses.
 */
#include "core/texts/utf8.h"

namespace quilvarden {

uint32_t DecodeUtf8(std::string_view text, size_t* length) {
  *length = 0;
  if (text.empty()) return 0;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t count = 0;
  uint32_t code = 0;
  uint32_t least = 0;
  if (lead < 0x80) {
    *length = 1;
    return lead;
  } else if (lead >= 0xc2 && lead <= 0xdf) {
    count = 2, code = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    count = 3, code = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    count = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return 0;  // a continuation byte, C0, C1 or F5..FF
  }
  if (text.size() < count) return 0;
  for (size_t i = 1; i < count; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    // Each continuation byte adds six bits: D0 96 starts as 0x10 and becomes 0x10 << 6 | 0x16 =
    // 0x416.
    code = code << 6 | (byte(i) & 0x3f);
  }
  // The lead byte alone does not exclude these: E0 80 AF decodes to 0x2F, below the 0x800 that
  // needs three bytes.
  if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
    return 0;
  }
  *length = count;
  return code;
}

bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    size_t length = 0;
    DecodeUtf8(bytes, &length);
    // Must come before remove_prefix, which would drop nothing and leave the loop running forever.
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

size_t CountCodePoints(std::string_view text) {
  size_t n = 0;
  for (const char c : text) {
    if ((static_cast<uint8_t>(c) & 0xc0) != 0x80) ++n;
  }
  return n;
}

void AppendUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xc0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xe0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else {
    out->push_back(static_cast<char>(0xf0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3f)));
  }
}

}  // namespace quilvarden
