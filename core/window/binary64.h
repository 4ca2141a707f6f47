// Double-precision arithmetic done exactly in integers: each operation gives
// the IEEE 754 binary64 result, rounded to nearest with ties to even, bit
// for bit, whatever floating-point unit the program runs on (an x87 unit
// rounds differently through its 80-bit registers). The About picture's
// colours are defined by such double arithmetic followed by truncation.
//
// Only what those formulas need: non-negative finite values in the normal
// range, division, multiplication, subtraction of a smaller value, and
// truncation toward zero.

#ifndef QUILVARDEN_CORE_WINDOW_BINARY64_H_
#define QUILVARDEN_CORE_WINDOW_BINARY64_H_

#include <cstdint>

namespace quilvarden {

class Binary64 {
 public:
  // Zero.
  Binary64() = default;
  // The integer `v`, exactly.
  explicit Binary64(uint32_t v);

  // The correctly rounded quotient; `b` must not be zero.
  friend Binary64 operator/(Binary64 a, Binary64 b);
  // The correctly rounded product.
  friend Binary64 operator*(Binary64 a, Binary64 b);
  // The correctly rounded difference; `a` must not be less than `b`.
  friend Binary64 operator-(Binary64 a, Binary64 b);

  // The value truncated toward zero; it must be less than 2^31.
  int Trunc() const;

  // The value as a double (exact: the value is a binary64).
  double ToDouble() const;

 private:
  Binary64(uint64_t mantissa, int exponent)
      : mantissa_(mantissa), exponent_(exponent) {}

  // Rounds the exact value (wide + a fraction in (0, 1) when `inexact`)
  // x 2^exponent to 53 significant bits. When `inexact`, `wide` must have
  // at least 55 significant bits.
  static Binary64 Round(uint64_t wide, int exponent, bool inexact);

  // value = mantissa_ x 2^exponent_, with 2^52 <= mantissa_ < 2^53, or
  // mantissa_ = 0 for zero.
  uint64_t mantissa_ = 0;
  int exponent_ = 0;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_BINARY64_H_
