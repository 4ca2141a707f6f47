#include "core/window/binary64.h"

#include <cmath>

namespace quilvarden {
namespace {

constexpr int kMantissaBits = 53;

int BitLength(uint64_t v) {
  int n = 0;
  while (v != 0) {
    ++n;
    v >>= 1;
  }
  return n;
}

}  // namespace

Binary64::Binary64(uint32_t v) { *this = Round(v, 0, false); }

Binary64 Binary64::Round(uint64_t wide, int exponent, bool inexact) {
  if (wide == 0) return Binary64();
  const int length = BitLength(wide);
  if (length <= kMantissaBits) {
    // Exact: only the inexact case needs guard bits, and it brings them.
    const int shift = kMantissaBits - length;
    return Binary64(wide << shift, exponent - shift);
  }
  const int shift = length - kMantissaBits;
  uint64_t kept = wide >> shift;
  const uint64_t rest = wide & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (inexact || (kept & 1) != 0))) {
    ++kept;
  }
  exponent += shift;
  if (kept == (uint64_t{1} << kMantissaBits)) {
    kept >>= 1;
    ++exponent;
  }
  return Binary64(kept, exponent);
}

Binary64 operator/(Binary64 a, Binary64 b) {
  if (a.mantissa_ == 0) return Binary64();
  // Long division to 55 bits after the point: with both mantissas in
  // [2^52, 2^53) the quotient has 55 or 56 significant bits.
  constexpr int kFractionBits = 55;
  uint64_t quotient = a.mantissa_ / b.mantissa_;
  uint64_t remainder = a.mantissa_ % b.mantissa_;
  for (int k = 0; k < kFractionBits; ++k) {
    remainder <<= 1;
    quotient <<= 1;
    if (remainder >= b.mantissa_) {
      remainder -= b.mantissa_;
      quotient |= 1;
    }
  }
  return Binary64::Round(quotient, a.exponent_ - b.exponent_ - kFractionBits,
                         remainder != 0);
}

Binary64 operator*(Binary64 a, Binary64 b) {
  if (a.mantissa_ == 0 || b.mantissa_ == 0) return Binary64();
  // The 106-bit product in two 64-bit halves, from 32-bit pieces.
  const uint64_t a1 = a.mantissa_ >> 32, a0 = a.mantissa_ & 0xFFFFFFFFu;
  const uint64_t b1 = b.mantissa_ >> 32, b0 = b.mantissa_ & 0xFFFFFFFFu;
  const uint64_t low = a0 * b0;
  const uint64_t middle = a1 * b0 + a0 * b1 + (low >> 32);  // < 2^54
  uint64_t lo = (middle << 32) | (low & 0xFFFFFFFFu);
  uint64_t hi = a1 * b1 + (middle >> 32);
  int exponent = a.exponent_ + b.exponent_;
  // Folds the bits that do not fit into 64 into an inexact mark; 64 bits
  // remain, more than rounding needs.
  const int shift = BitLength(hi);
  bool inexact = false;
  if (shift > 0) {
    inexact = (lo & ((uint64_t{1} << shift) - 1)) != 0;
    lo = (hi << (64 - shift)) | (lo >> shift);
    hi = 0;
    exponent += shift;
  }
  return Binary64::Round(lo, exponent, inexact);
}

Binary64 operator-(Binary64 a, Binary64 b) {
  if (b.mantissa_ == 0) return a;
  // With a >= b, a's exponent is at least b's. Ten guard bits below a's
  // mantissa: b is exact there when the exponents are close; otherwise b's
  // lost bits make the difference inexact, and it keeps 61 or more bits.
  constexpr int kGuard = 10;
  const uint64_t wide_a = a.mantissa_ << kGuard;
  const int gap = a.exponent_ - b.exponent_;
  uint64_t wide_b;
  bool inexact = false;
  if (gap <= kGuard) {
    wide_b = b.mantissa_ << (kGuard - gap);
  } else if (gap - kGuard >= 64) {
    wide_b = 0;
    inexact = true;
  } else {
    const int shift = gap - kGuard;
    wide_b = b.mantissa_ >> shift;
    inexact = (b.mantissa_ & ((uint64_t{1} << shift) - 1)) != 0;
  }
  // The exact difference lies strictly between (wide_a - wide_b - 1) and
  // (wide_a - wide_b) when b lost bits.
  const uint64_t difference = wide_a - wide_b - (inexact ? 1 : 0);
  return Binary64::Round(difference, a.exponent_ - kGuard, inexact);
}

int Binary64::Trunc() const {
  if (mantissa_ == 0 || exponent_ <= -64) return 0;
  if (exponent_ >= 0) return static_cast<int>(mantissa_ << exponent_);
  return static_cast<int>(mantissa_ >> -exponent_);
}

double Binary64::ToDouble() const {
  return std::ldexp(static_cast<double>(mantissa_), exponent_);
}

}  // namespace quilvarden
