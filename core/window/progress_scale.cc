/*
 * Clamps done to total before halving both, so value never exceeds maximum: 1 GiB of 4 GiB becomes
 * 2^28 of 2^30.
 */
#include "core/window/progress_scale.h"

#include <limits>

namespace quilvarden {

BarRange ScaleProgress(uint64_t done, uint64_t total) {
  if (total == 0) return BarRange{1, 0};
  if (done > total) done = total;
  constexpr uint64_t kIntMax = std::numeric_limits<int>::max();
  while (total > kIntMax) {
    total >>= 1;
    done >>= 1;
  }
  return BarRange{static_cast<int>(total), static_cast<int>(done)};
}

}  // namespace quilvarden
