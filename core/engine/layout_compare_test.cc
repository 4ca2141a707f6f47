/*
 * Checks CompareLayouts on hand-built layouts, without touching a real file. One table-driven test
 * covers the placement and the count of moved bytes, and a second covers the shared flag. Extents
 * and Resident build the two kinds of layout that the cases combine.
 */
#include "core/engine/layout_compare.h"

#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

// Each extent is braced as file offset, device address, length, flags.
FileLayout Extents(std::vector<FileExtent> extents) {
  FileLayout layout;
  layout.extents = std::move(extents);
  return layout;
}

// Has no extents, so the resident flag alone decides the result.
FileLayout Resident() {
  FileLayout layout;
  layout.resident = true;
  return layout;
}

// In the swap case the old extents lie 8 MiB and 9 MiB - 4096 from their file offsets, the new
// ones 9 MiB and 8 MiB - 4096. No distance matches, so both 4096-byte pieces count and 8192 is
// expected.
TEST(CompareLayoutsTest, CountsTheOldBytesThatNoLongerLieWhereTheyDid) {
  constexpr uint64_t kMiB = 1 << 20;
  struct {
    const char* name;
    FileLayout before, after;
    // May be smaller than the extents: with 8192 bytes mapped and a size of 4096, the moved second
    // block must not count.
    uint64_t size;
    Placement placement;
    // Stays 0 for kCannotTell as well, since those cases return before any byte is counted.
    uint64_t moved;
  } const cases[] = {
      {"the same extent", Extents({{0, 8 * kMiB, kMiB, 0}}),
       Extents({{0, 8 * kMiB, kMiB, 0}}), kMiB, Placement::kInPlace, 0},
      {"one extent split in two at the same addresses",
       Extents({{0, 8 * kMiB, kMiB, 0}}),
       Extents({{0, 8 * kMiB, kMiB / 2, 0},
                {kMiB / 2, 8 * kMiB + kMiB / 2, kMiB / 2, 0}}),
       kMiB, Placement::kInPlace, 0},
      {"copy on write moved it all", Extents({{0, 8 * kMiB, kMiB, 0}}),
       Extents({{0, 9 * kMiB, kMiB, 0}}), kMiB, Placement::kMoved, kMiB},
      {"the second half moved", Extents({{0, 8 * kMiB, kMiB, 0}}),
       Extents({{0, 8 * kMiB, kMiB / 2, 0}, {kMiB / 2, 3 * kMiB, kMiB / 2, 0}}),
       kMiB, Placement::kMoved, kMiB / 2},
      // Same physical start, but for another file offset: other blocks.
      {"the blocks swapped between offsets",
       Extents({{0, 8 * kMiB, 4096, 0}, {4096, 9 * kMiB, 4096, 0}}),
       Extents({{0, 9 * kMiB, 4096, 0}, {4096, 8 * kMiB, 4096, 0}}), 8192,
       Placement::kMoved, 8192},
      {"cut and grown again: nothing left where it was",
       Extents({{0, 8 * kMiB, kMiB, 0}}),
       Extents({{0, 8 * kMiB, 4096, 0}, {4096, 20 * kMiB, kMiB - 4096, 0}}),
       kMiB, Placement::kMoved, kMiB - 4096},
      {"a hole filled by the passes held nothing",
       Extents({{0, 8 * kMiB, 4096, 0}}),
       Extents({{0, 8 * kMiB, 4096, 0}, {4096, 30 * kMiB, 4096, 0}}), 8192,
       Placement::kInPlace, 0},
      {"a sparse file with no data at all", Extents({}),
       Extents({{0, 30 * kMiB, 4096, 0}}), 4096, Placement::kInPlace, 0},
      {"what lies past the size written is not counted",
       Extents({{0, 8 * kMiB, 8192, 0}}),
       Extents({{0, 8 * kMiB, 4096, 0}, {4096, 9 * kMiB, 4096, 0}}), 4096,
       Placement::kInPlace, 0},
      {"an old extent without an address",
       Extents({{0, 0, 4096, kExtentNoAddress}}),
       Extents({{0, 8 * kMiB, 4096, 0}}), 4096, Placement::kCannotTell, 0},
      {"a new extent without an address", Extents({{0, 8 * kMiB, 4096, 0}}),
       Extents({{0, 0, 4096, kExtentNoAddress}}), 4096, Placement::kCannotTell,
       0},
      {"resident both times", Resident(), Resident(), 600, Placement::kInPlace,
       0},
      {"resident, then given blocks", Resident(),
       Extents({{0, 8 * kMiB, 4096, 0}}), 600, Placement::kCannotTell, 0},
  };
  for (const auto& c : cases) {
    // Names the failing row, as the EXPECT checks below carry on after a failure.
    SCOPED_TRACE(c.name);
    const DeviceFacts facts = CompareLayouts(c.before, c.after, c.size);
    EXPECT_EQ(facts.placement, c.placement);
    EXPECT_EQ(facts.moved_bytes, c.moved);
    // No row sets kExtentShared, so the flag must stay false even on the early returns.
    EXPECT_FALSE(facts.shared);
    EXPECT_EQ(facts.device_read, DeviceRead::kNotAsked);
  }
}

TEST(CompareLayoutsTest, SharedBlocksAreToldWhereverTheyLie) {
  const FileLayout plain = Extents({{0, 4096, 4096, 0}});
  const FileLayout shared = Extents({{0, 4096, 4096, kExtentShared}});
  // The flag on either side alone is enough, so each order is tried.
  EXPECT_TRUE(CompareLayouts(shared, plain, 4096).shared);
  EXPECT_TRUE(CompareLayouts(plain, shared, 4096).shared);
  EXPECT_FALSE(CompareLayouts(plain, plain, 4096).shared);
  // Shared and moved: both are said.
  const DeviceFacts moved =
      CompareLayouts(shared, Extents({{0, 65536, 4096, 0}}), 4096);
  // The address goes from 4096 to 65536 at the same file offset, so the placement is kMoved while
  // the old layout still sets the flag.
  EXPECT_TRUE(moved.shared);
  EXPECT_EQ(moved.placement, Placement::kMoved);
}

}  // namespace
}  // namespace quilvarden
