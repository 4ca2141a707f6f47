// The pseudo-random fill written over files.

#ifndef QUILVARDEN_CORE_ENGINE_FILL_POOL_H_
#define QUILVARDEN_CORE_ENGINE_FILL_POOL_H_

#include <cstddef>
#include <cstdint>

namespace quilvarden {

// FillPool and PassBuffer with their generator. (Interface to be completed
// by the engine's implementation: RandBelow, BuildFillPool,
// RefreshPassBuffer, the odd-word mask set from the tick count at start-up,
// and read access to the 64 KiB pass buffer.)
class FillPool {
 public:
  static constexpr size_t kBlockBytes = 65536;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_FILL_POOL_H_
