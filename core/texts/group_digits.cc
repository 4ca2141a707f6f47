/*
 * Puts blanks between groups of three digits, with FormatCount turning a number into digits first.
 */
#include "core/texts/group_digits.h"

namespace quilvarden {

std::string GroupDigits(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A blank goes in where the digits left are a multiple of three: in "1234" before index 1. The
    // test for i > 0 keeps "123" from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(' ');
    out.push_back(digits[i]);
  }
  return out;
}

std::string FormatCount(uint64_t value) {
  return GroupDigits(std::to_string(value));
}

}  // namespace quilvarden
