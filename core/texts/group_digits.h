// Decimal numbers as the program shows them.

#ifndef QUILVARDEN_CORE_TEXTS_GROUP_DIGITS_H_
#define QUILVARDEN_CORE_TEXTS_GROUP_DIGITS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quilvarden {

// Writes a string of decimal digits in groups of three counted from the
// right, one blank between groups: "1234567" -> "1 234 567", "123" -> "123".
std::string GroupDigits(std::string_view digits);

// GroupDigits of the decimal form of `value`.
std::string FormatCount(uint64_t value);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_TEXTS_GROUP_DIGITS_H_
