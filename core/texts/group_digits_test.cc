/*
 * Checks the grouping on digit strings around the group borders and on numbers up to the largest
 * 64-bit value.
 */
#include "core/texts/group_digits.h"

#include <cstdint>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

TEST(GroupDigitsTest, GroupsOfThreeFromTheRight) {
  struct Case {
    const char* digits;
    const char* expected;
  };
  // Lengths of exactly three and six would reveal a stray leading blank, and the empty string must
  // stay empty.
  const Case cases[] = {
      {"", ""},
      {"0", "0"},
      {"12", "12"},
      {"123", "123"},
      {"1234", "1 234"},
      {"123456", "123 456"},
      {"1234567", "1 234 567"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GroupDigits(c.digits), c.expected) << c.digits;
  }
}

TEST(GroupDigitsTest, FormatCountCoversTheWholeUnsignedRange) {
  EXPECT_EQ(FormatCount(0), "0");
  // 2^32 would come out as 0 if the value were cut to 32 bits.
  EXPECT_EQ(FormatCount(4294967296u), "4 294 967 296");
  EXPECT_EQ(FormatCount(UINT64_MAX), "18 446 744 073 709 551 615");
}

}  // namespace
}  // namespace quilvarden
