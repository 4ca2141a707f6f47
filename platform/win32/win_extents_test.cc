// The layout of a file from its cluster runs, and what the volume under the
// tests answers for real files.

#include "platform/win32/win_extents.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "test_support/listed_location.h"
#include "test_support/real_folder.h"

namespace quilvarden {
namespace {

TEST(LayoutOfRunsTest, ClustersBecomeBytesAndHolesAreLeftOut) {
  const std::vector<ClusterRun> runs = {{4, 100}, {6, -1}, {10, 7}};
  const FileLayout layout = LayoutOfRuns(runs, 4096, /*encoded=*/false);
  ASSERT_EQ(layout.extents.size(), 2u);
  EXPECT_TRUE((layout.extents[0] == FileExtent{0, 100 * 4096, 4 * 4096, 0}));
  EXPECT_TRUE(
      (layout.extents[1] == FileExtent{6 * 4096, 7 * 4096, 4 * 4096, 0}));
  EXPECT_FALSE(layout.resident);
  // Compressed or encrypted: no address says where the bytes lie.
  for (const FileExtent& e : LayoutOfRuns(runs, 4096, true).extents) {
    EXPECT_EQ(e.flags, kExtentNoAddress);
  }
  EXPECT_TRUE(LayoutOfRuns({}, 4096, false).extents.empty());
}

// Whatever the volume answers, the answer holds together: a file of
// clusters has runs that cover it, a resident one none; a volume that
// cannot tell says so. What it answered is printed.
TEST(WinExtentsTest, TheVolumeAnswersForARealFile) {
  RealFolder folder;
  ASSERT_FALSE(folder.path().empty());
  for (const size_t size : {size_t{100}, size_t{1} << 20}) {
    SCOPED_TRACE(size);
    const std::string path = folder.At("f" + std::to_string(size));
    ASSERT_TRUE(folder.WriteFile(path, std::string(size, 'M')));
    std::unique_ptr<OverwriteFile> file;
    ASSERT_EQ(OpenListed(folder.env(), path, &file), FsStatus::kOk);
    FileLayout layout;
    const FsStatus status = file->ReadLayout(&layout);
    std::printf("[   INFO   ] %zu bytes: ReadLayout %s, %s, %zu extents\n",
                size, status == FsStatus::kOk ? "kOk" : "cannot tell",
                layout.resident ? "resident" : "not resident",
                layout.extents.size());
    if (status != FsStatus::kOk) {
      EXPECT_FALSE(layout.resident);
      EXPECT_TRUE(layout.extents.empty());
      continue;
    }
    if (layout.resident) {
      EXPECT_TRUE(layout.extents.empty());
      continue;
    }
    uint64_t covered = 0;
    for (const FileExtent& e : layout.extents) covered += e.length;
    EXPECT_GE(covered, size);
  }
}

}  // namespace
}  // namespace quilvarden
