// What one file's kill step found out about where its passes landed on the
// device, as far as the system lets it be measured.

#ifndef QUILVARDEN_CORE_ENGINE_DEVICE_FACTS_H_
#define QUILVARDEN_CORE_ENGINE_DEVICE_FACTS_H_

#include <cstdint>

namespace quilvarden {

// Whether the passes were written over the blocks that held the file's
// content before the first pass.
enum class Placement : uint8_t {
  // Nothing to say: the passes were not all written (or not attempted).
  kNotLooked,
  // Every block of the file's layout before the first pass was still the
  // file's after the last pass and its sync: the passes overwrote them.
  kInPlace,
  // Some of the old layout was no longer the file's after the last pass:
  // the old content there may remain on the device.
  kMoved,
  // The file system could not say where the file's bytes are.
  kCannotTell,
};

// What reading the device under the file system answered.
enum class DeviceRead : uint8_t {
  kNotAsked,    // "Verify after writing" off, or the passes not all written
  kMatched,     // the device holds the last pass where the old content was
  kDiffered,    // the device did not hold the last pass there
  kUnreadable,  // the device could not be read (no right, or no device
                // offsets for this file system)
};

struct DeviceFacts {
  Placement placement = Placement::kNotLooked;
  // Bytes of the old layout that the passes did not overwrite in place.
  uint64_t moved_bytes = 0;
  // Some of the file's blocks are shared with another file or a snapshot:
  // other copies of them remain whatever is written.
  bool shared = false;
  DeviceRead device_read = DeviceRead::kNotAsked;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_DEVICE_FACTS_H_
