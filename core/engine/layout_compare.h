// What a file's layout before the first pass and after the last one say
// about where the passes landed.

#ifndef QUILVARDEN_CORE_ENGINE_LAYOUT_COMPARE_H_
#define QUILVARDEN_CORE_ENGINE_LAYOUT_COMPARE_H_

#include <cstdint>

#include "core/engine/device_facts.h"
#include "core/env.h"

namespace quilvarden {

// Compares the layout `before` the first pass with the layout `after` the
// last pass and its sync, over the file's first `size` bytes (what the
// passes wrote).
//
// kInPlace: every byte of `before` in that range still lies at the same
// address, or the content was resident in the file's record both times,
// or there was no data on the device to overwrite. kMoved: some did not;
// `moved_bytes` counts them. kCannotTell: an extent of either layout over
// that range has no address that can be compared (kExtentNoAddress), or
// one layout is resident and the other is not. `shared` is set when an
// extent of either layout is shared with another file or a snapshot,
// whatever the placement. `device_read` is left kNotAsked.
DeviceFacts CompareLayouts(const FileLayout& before, const FileLayout& after,
                           uint64_t size);

// Whether some extent of `layout` is shared with another file or a
// snapshot.
bool LayoutShared(const FileLayout& layout);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_LAYOUT_COMPARE_H_
