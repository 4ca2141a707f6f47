/*
 * Tests the UTF-8 functions with hand-written bytes and with round trips. The first test runs each
 * case through DecodeUtf8 and IsValidUtf8 together; the second feeds what AppendUtf8 writes back
 * to DecodeUtf8.
 */
#include "core/texts/utf8.h"

#include <cstdint>
#include <string>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

// Each sequence at the start of the bytes: its code point and length, or
// length 0 where it is not well-formed.
TEST(Utf8Test, DecodesOnlyWellFormedSequences) {
  struct Case {
    const char* what;
    // A std::string, since the NUL case holds a zero byte that would end a C string.
    std::string bytes;
    uint32_t code;
    size_t length;
  };
  const Case cases[] = {
      {"ASCII", "a", 'a', 1},
      {"NUL", std::string(1, '\0'), 0, 1},
      {"two bytes", "\xD0\x96", 0x416, 2},
      {"three bytes", "\xE2\x80\xAE", 0x202E, 3},
      {"four bytes, the last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"only the first sequence", "\xD0\x96\xFF", 0x416, 2},
      {"empty", "", 0, 0},
      {"a continuation byte first", "\x96", 0, 0},
      {"overlong two bytes", "\xC0\xAF", 0, 0},
      {"overlong three bytes", "\xE0\x80\xAF", 0, 0},
      {"overlong four bytes", "\xF0\x80\x80\xAF", 0, 0},
      {"a surrogate", "\xED\xA0\x80", 0, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"cut short", "\xE2\x80", 0, 0},
      {"a lead byte where a continuation belongs", "\xE2\x41\x80", 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at a wrong value, so a failure has to write the 0 itself.
    size_t length = 99;
    EXPECT_EQ(DecodeUtf8(c.bytes, &length), c.code) << c.what;
    EXPECT_EQ(length, c.length) << c.what;
    // Valid only if the first sequence is the whole input: 2 of 3 bytes is not, 0 of 0 is.
    EXPECT_EQ(IsValidUtf8(c.bytes), c.length == c.bytes.size()) << c.what;
  }
}

TEST(Utf8Test, EncodesWhatItDecodesAndCountsCharacters) {
  // The codes on both sides of each change in encoded length.
  for (const uint32_t code :
       {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string bytes;
    AppendUtf8(code, &bytes);
    size_t length = 0;
    EXPECT_EQ(DecodeUtf8(bytes, &length), code) << code;
    EXPECT_EQ(length, bytes.size()) << code;
  }
  // Three two-byte letters and four ASCII characters: 10 bytes, 7 characters.
  EXPECT_EQ(CountCodePoints("\xD0\x96\xD1\x83\xD0\xBA.txt"), 7u);
  EXPECT_EQ(CountCodePoints(""), 0u);
}

}  // namespace
}  // namespace quilvarden
