#include "core/base/crc32.h"

#include <cstdint>
#include <random>
#include <string>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

TEST(Crc32Test, KnownCheckValues) {
  struct Case {
    std::string input;
    uint32_t crc;
  };
  const Case cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Crc32(c.input), c.crc) << c.input;
  }
  // Bytes count as they are: case and separators are not folded.
  EXPECT_NE(Crc32("/tmp/A"), Crc32("/tmp/a"));
  EXPECT_NE(Crc32("/tmp/a"), Crc32("/tmp//a"));
}

TEST(Crc32Test, TableIsTheReflectedPolynomialTable) {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    ASSERT_EQ(kCrc32Table[n], c) << "entry " << n;
  }
}

// The hash of every length and every byte value is the one-byte-a-step
// definition, whatever the grouping of bytes inside Crc32.
TEST(Crc32Test, EveryLengthAndByteMatchesTheBytewiseDefinition) {
  auto bytewise = [](const std::string& s) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : s) {
      crc = kCrc32Table[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
  };
  std::mt19937 random(3);
  for (size_t length = 0; length <= 70; ++length) {
    for (int trial = 0; trial < 20; ++trial) {
      std::string s(length, '\0');
      for (char& c : s) c = static_cast<char>(random() & 0xFF);
      ASSERT_EQ(Crc32(s), bytewise(s)) << "length " << length;
    }
  }
}

}  // namespace
}  // namespace quilvarden
