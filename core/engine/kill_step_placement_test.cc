// What the kill step makes of where its passes landed, and of another
// process coming to the file while they are written, through the in-memory
// Env's layouts and its word that another process came.

#include <optional>
#include <string>
#include <vector>

#include "core/engine/kill_run.h"
#include "core/filelist/file_list.h"
#include "core/filelist/row_tip.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/fake_run_world.h"
#include "test_support/listed_location.h"

namespace quilvarden {
namespace {

FileLayout At(uint64_t physical, uint64_t length, uint32_t flags = 0) {
  FileLayout layout;
  layout.extents.push_back(FileExtent{0, physical, length, flags});
  return layout;
}

// Only a file whose old layout was overwritten where it lay leaves the list
// as destroyed. One whose passes landed elsewhere, or of which the file
// system cannot say, is still renamed and deleted as asked, but its row
// stays with a status and tooltip of its own.
TEST(KillStepPlacementTest, OnlyAFileOverwrittenInPlaceLeavesTheList) {
  struct {
    const char* name;
    std::vector<std::optional<FileLayout>> looks;
    bool delete_files;
    RowStatus status;  // kQueued: the row left the list
    Placement placement;
    uint64_t moved;
    bool shared;
  } const cases[] = {
      {"in place, deleted",
       {At(4096, 6)},
       true,
       RowStatus::kQueued,
       Placement::kInPlace,
       0,
       false},
      {"in place, kept",
       {At(4096, 6)},
       false,
       RowStatus::kFilled,
       Placement::kInPlace,
       0,
       false},
      {"moved, deleted",
       {At(4096, 6), At(8192, 6)},
       true,
       RowStatus::kOldContentMayRemain,
       Placement::kMoved,
       6,
       false},
      {"moved, kept",
       {At(4096, 6), At(8192, 6)},
       false,
       RowStatus::kOldContentMayRemain,
       Placement::kMoved,
       6,
       false},
      {"shared, in place",
       {At(4096, 6, kExtentShared)},
       true,
       RowStatus::kQueued,
       Placement::kInPlace,
       0,
       true},
      {"no map before the passes",
       {std::nullopt, At(4096, 6)},
       true,
       RowStatus::kPlacementUnknown,
       Placement::kCannotTell,
       0,
       false},
      {"no map after them",
       {At(4096, 6), std::nullopt},
       true,
       RowStatus::kPlacementUnknown,
       Placement::kCannotTell,
       0,
       false},
      {"no address to compare",
       {At(0, 6, kExtentNoAddress)},
       false,
       RowStatus::kPlacementUnknown,
       Placement::kCannotTell,
       0,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRunWorld world;
    auto& [env, settings, files, fill, view, run] = world;
    settings.passes = 2;
    settings.language = Language::kEnglish;
    view.delete_box = c.delete_files;
    env.AddFile("/d/f", "secret");
    env.SetLayouts("/d/f", c.looks);
    files.AddFileRow("/d/f", 0, 6, Language::kEnglish, OriginOf(env, "/d/f"));
    ASSERT_TRUE(run.StartKillRun());
    for (int guard = 0; view.armed && guard < 100; ++guard) {
      run.KillTimerTick();
    }
    ASSERT_EQ(view.activity, Activity::kDone);
    if (c.status == RowStatus::kQueued) {
      EXPECT_EQ(files.size(), 0u);
      EXPECT_TRUE(env.Names("/d").empty());
      continue;
    }
    ASSERT_EQ(files.size(), 1u);
    const FileRow& row = files.row(0);
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.device.placement, c.placement);
    EXPECT_EQ(row.device.moved_bytes, c.moved);
    EXPECT_EQ(row.device.shared, c.shared);
    // Renamed (and deleted) as asked: the row shows the name last given.
    EXPECT_EQ(row.path, "/d/00000001");
    EXPECT_EQ(env.Exists("/d/00000001"), !c.delete_files);
    const std::string tip = StatusTip(row, HoldersKnown());
    if (c.placement == Placement::kMoved) {
      EXPECT_NE(tip.find("6 bytes of the file's old layout were not "
                         "overwritten"),
                std::string::npos)
          << tip;
    }
    if (c.placement == Placement::kCannotTell) {
      EXPECT_NE(tip.find("could not say where this file's blocks lie"),
                std::string::npos)
          << tip;
    }
  }
}

// Another process that opens, cuts or grows the file while the passes are
// written stops them at the next chunk: the file keeps its name and row and
// is "Used by another process", never destroyed.
TEST(KillStepPlacementTest, AnotherProcessComingDuringThePassesStopsThem) {
  struct {
    const char* name;
    int at_write;  // the write after which the other process comes
  } const cases[] = {{"after the first chunk", 1},
                     {"at the second pass's first chunk", 5},
                     {"after the last pass's tail", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRunWorld world;
    auto& [env, settings, files, fill, view, run] = world;
    settings.passes = 2;
    view.delete_box = true;
    // Each pass: three calls of whole copies, then the tail.
    const uint64_t size = 600 * 65536 + 10;
    env.AddSizedFile("/d/f", size);
    files.AddFileRow("/d/f", 0, size, Language::kEnglish,
                     OriginOf(env, "/d/f"));
    int writes = 0;
    env.SetHook([&](FakeOp op, const std::string& path) {
      if (op == FakeOp::kWrite && path == "/d/f" && ++writes == c.at_write) {
        env.Contend("/d/f");
      }
    });
    ASSERT_TRUE(run.StartKillRun());
    for (int guard = 0; view.armed && guard < 100; ++guard) {
      run.KillTimerTick();
    }
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.row(0).status, RowStatus::kBusy);
    EXPECT_EQ(files.row(0).path, "/d/f");
    EXPECT_TRUE(env.Exists("/d/f"));
    EXPECT_EQ(env.WriteCalls("/d/f"), static_cast<uint64_t>(c.at_write))
        << "nothing more was written once the other process came";
    EXPECT_EQ(env.OpenHandles("/d/f"), 0);
  }
}

}  // namespace
}  // namespace quilvarden
