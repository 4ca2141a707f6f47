/*
 * Measures how much of a file's old data changed device address between two extent lists.
 * CompareLayouts first settles the cases that need no byte count, which are resident content and
 * extents without an address. It then clips each old extent to the given size and asks
 * StillInPlace how many of its bytes the new list still maps to the same place. The rest adds up
 * as moved.
 */
#include "core/engine/layout_compare.h"

#include <algorithm>

namespace quilvarden {
namespace {

// What of `extent` lies below `size`; false when none of it does.
bool ClipTo(const FileExtent& extent, uint64_t size, uint64_t* begin,
            uint64_t* end) {
  *begin = extent.logical;
  *end = extent.logical + std::min(extent.length, UINT64_MAX - extent.logical);
  *end = std::min(*end, size);
  // An extent starting at or past `size` leaves end at or below begin, as does a zero length, so
  // both give false.
  return *begin < *end;
}

bool AnyNoAddress(const FileLayout& layout, uint64_t size) {
  uint64_t begin = 0, end = 0;
  for (const FileExtent& extent : layout.extents) {
    if ((extent.flags & kExtentNoAddress) != 0 &&
        ClipTo(extent, size, &begin, &end)) {
      return true;
    }
  }
  return false;
}

// Bytes of [begin, end) of an old extent at `old_physical` for its
// `old_logical` that `after` still holds at the same address.
uint64_t StillInPlace(const FileLayout& after, uint64_t begin, uint64_t end,
                      uint64_t old_logical, uint64_t old_physical) {
  uint64_t same = 0;
  for (const FileExtent& extent : after.extents) {
    const uint64_t from = std::max(begin, extent.logical);
    const uint64_t to =
        std::min(end, extent.logical +
                          std::min(extent.length, UINT64_MAX - extent.logical));
    if (from >= to) continue;
    // One address for the same file offset in both: the same blocks.
    if (extent.physical - extent.logical == old_physical - old_logical) {
      same += to - from;
    }
  }
  return same;
}

}  // namespace

bool LayoutShared(const FileLayout& layout) {
  return std::any_of(
      layout.extents.begin(), layout.extents.end(),
      [](const FileExtent& e) { return (e.flags & kExtentShared) != 0; });
}

DeviceFacts CompareLayouts(const FileLayout& before, const FileLayout& after,
                           uint64_t size) {
  DeviceFacts facts;
  // Set before the early returns so each outcome carries it; extents past `size` count too.
  facts.shared = LayoutShared(before) || LayoutShared(after);
  if (before.resident || after.resident) {
    facts.placement = before.resident && after.resident
                          ? Placement::kInPlace
                          : Placement::kCannotTell;
    return facts;
  }
  if (AnyNoAddress(before, size) || AnyNoAddress(after, size)) {
    facts.placement = Placement::kCannotTell;
    return facts;
  }
  uint64_t moved = 0;
  for (const FileExtent& extent : before.extents) {
    uint64_t begin = 0, end = 0;
    if (!ClipTo(extent, size, &begin, &end)) continue;
    const uint64_t same =
        StillInPlace(after, begin, end, extent.logical, extent.physical);
    // The cap keeps the subtraction from wrapping should overlapping new extents count a byte
    // twice.
    moved += (end - begin) - std::min(same, end - begin);
  }
  facts.moved_bytes = moved;
  facts.placement = moved == 0 ? Placement::kInPlace : Placement::kMoved;
  return facts;
}

}  // namespace quilvarden
