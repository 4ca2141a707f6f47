// Byte counts on a progress bar whose range is a signed 32-bit int (a Qt
// bar's int range, a common-controls bar's PBM_SETRANGE32).

#ifndef QUILVARDEN_CORE_WINDOW_PROGRESS_SCALE_H_
#define QUILVARDEN_CORE_WINDOW_PROGRESS_SCALE_H_

#include <cstdint>

namespace quilvarden {

struct BarRange {
  int maximum = 1;
  int value = 0;
};

// The bar's maximum and value for `done` of `total` bytes. Counts that fit
// an int are shown as they are; larger ones are shifted right together until
// the total fits, so the value reaches the maximum exactly when done reaches
// total. `done` above `total` shows a full bar. A total of 0 gives the range
// 0 to 1 at 0, never the bar's busy indicator.
BarRange ScaleProgress(uint64_t done, uint64_t total);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_WINDOW_PROGRESS_SCALE_H_
