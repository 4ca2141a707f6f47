// The walk by held folders: each folder opened once from its parent while
// the budget allows, opened again by identity from the nearest held folder
// when it does not, and the batches a walk hands on.

#include "core/filelist/drop_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filelist/file_list.h"
#include "test_support/fake_env.h"
#include "test_support/row_summary.h"

namespace quilvarden {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Walks `paths` to the end; the files' paths in walk order.
std::vector<std::string> WalkAll(DropWalk& walk, DropReport* left_out) {
  WalkBatch all;
  WalkBatch step;
  while (walk.Step(&step)) all.Append(std::move(step));
  FileList list;
  EXPECT_TRUE(AppendFound(list, std::move(all), Language::kEnglish, left_out));
  return RowPaths(list);
}

// A chain of `depth` folders "d", each holding one file; the file paths a
// walk finds, in order.
std::vector<std::string> MakeChain(FakeEnv& env, int depth) {
  std::vector<std::string> expected;
  std::string path = "/c";
  for (int level = 0; level < depth; ++level) {
    path += "/d";
    env.AddFile(path + "/f", "x");
    expected.push_back(path + "/f");
  }
  return expected;
}

TEST(DropWalkTest, EachFolderOfADeepChainIsOpenedOnceFromItsParent) {
  FakeEnv env;
  const int kDepth = 1000;
  const std::vector<std::string> expected = MakeChain(env, kDepth);
  DropWalk walk(env, {"/c"}, /*held_folders=*/8);
  DropReport left_out;
  EXPECT_THAT(WalkAll(walk, &left_out), ElementsAreArray(expected));
  EXPECT_FALSE(left_out.AnyLeftOut());
  EXPECT_EQ(walk.folder_opens(), static_cast<uint64_t>(kDepth));
  EXPECT_LE(walk.most_held(), 8u);
  EXPECT_EQ(walk.held(), 0u) << "nothing stays held after the walk";
}

// A comb: a spine of folders s, each with a side folder b that holds a
// file, the spine listed first in each folder. The slot order lists the
// whole spine before the side folders, so every spine folder waits with a
// side folder below it: far more than the budget. Each side folder is then
// reached from the nearest spine folder still held, never from the dropped
// folder, and the rows are those of a walk that could hold every folder.
std::string MakeComb(FakeEnv& env, const std::string& top, int depth) {
  std::string spine = top;
  for (int level = 0; level < depth; ++level) spine += "/s";
  env.AddFolder(spine);
  std::string at = top;
  for (int level = 1; level <= depth; ++level) {
    at += "/s";
    env.AddFile(at + "/b/f" + std::to_string(level), "x");
  }
  return spine;
}

TEST(DropWalkTest, FoldersLetGoAreOpenedAgainFromTheNearestHeldOne) {
  FakeEnv env;
  const int kDepth = 400;
  MakeComb(env, "/comb", kDepth);
  DropReport unbounded_left_out;
  DropWalk unbounded(env, {"/comb"}, /*held_folders=*/100000);
  const std::vector<std::string> expected =
      WalkAll(unbounded, &unbounded_left_out);
  ASSERT_EQ(expected.size(), static_cast<size_t>(kDepth));
  EXPECT_GT(unbounded.most_held(), static_cast<size_t>(kDepth));
  EXPECT_EQ(expected[1], "/comb/s/b/f1") << "the spine went first";

  for (size_t budget : {2u, 3u, 16u}) {
    DropWalk walk(env, {"/comb"}, budget);
    DropReport left_out;
    EXPECT_THAT(WalkAll(walk, &left_out), ElementsAreArray(expected)) << budget;
    EXPECT_FALSE(left_out.AnyLeftOut()) << budget;
    EXPECT_LE(walk.most_held(), budget);
    // 2 * kDepth folders, each spine folder opened again at most once.
    EXPECT_LE(walk.folder_opens(), static_cast<uint64_t>(3 * kDepth)) << budget;
  }
}

// A folder let go is found again only as itself: swapped for another
// folder of the same name meanwhile, what waited below it is left out as
// unreadable and nothing of the other folder is listed.
TEST(DropWalkTest, AFolderLetGoAndSwappedIsNotOpenedAgain) {
  FakeEnv env;
  const std::string spine = MakeComb(env, "/t", 6);
  env.AddFile("/elsewhere/x/s/s/s/b/other", "another's");
  bool swapped = false;
  env.SetHook([&](FakeOp op, const std::string& path) {
    // The spine is listed; the third spine folder is no longer held.
    if (op == FakeOp::kListFolder && path == spine && !swapped) {
      swapped = true;
      env.Exchange("/t/s/s/s", "/elsewhere/x");
    }
  });
  DropWalk walk(env, {"/t"}, /*held_folders=*/2);
  DropReport left_out;
  const std::vector<std::string> rows = WalkAll(walk, &left_out);
  ASSERT_TRUE(swapped);
  // The last side folder is reached from the held spine folder above it,
  // which still is the folder listed, wherever it is now.
  EXPECT_THAT(rows, ElementsAre(spine + "/b/f6", "/t/s/b/f1", "/t/s/s/b/f2"));
  EXPECT_EQ(left_out.unreadable, 3u);
}

TEST(DropWalkTest, DroppedItemsAreDescribedOneStepEach) {
  FakeEnv env;
  env.AddFile("/file", "1");
  env.AddFolder("/empty");
  env.AddSymlink("/link", "/file");
  env.AddSpecial("/fifo");
  DropWalk walk(env, {"/file", "/missing", "/empty", "/link", "/fifo"});
  int steps = 0;
  WalkBatch batch;
  while (walk.Step(&batch)) ++steps;
  EXPECT_TRUE(walk.done());
  EXPECT_EQ(steps, 6) << "five items and the empty folder's listing";
  FileList list;
  DropReport report;
  ASSERT_TRUE(AppendFound(list, std::move(batch), Language::kEnglish, &report));
  EXPECT_THAT(RowPaths(list), ElementsAre("/file"));
  EXPECT_EQ(report.added, 1u);
  EXPECT_EQ(report.missing, 1u);
  EXPECT_EQ(report.links, 1u);
  EXPECT_EQ(report.special, 1u);
}

// A batch split into pieces of any size reads, appended again, as the
// batch itself; added to a list, it counts what was left out before the
// file that finds the table full, and nothing after it.
TEST(WalkBatchTest, PiecesReadAsTheWholeAndTheTableStopsTheCount) {
  auto make = [] {
    WalkBatch batch;
    ++batch.LeftOutHere().links;  // before a
    batch.AddFile(FoundFile{"/a", 0, 1, {}});
    batch.AddFile(FoundFile{"/b", 0, 2, {}});
    ++batch.LeftOutHere().special;  // before c
    ++batch.LeftOutHere().special;
    batch.AddFile(FoundFile{"/c", 0, 3, {}});
    ++batch.LeftOutHere().mounts;  // after c
    return batch;
  };
  for (size_t most : {1u, 2u, 3u, 100u}) {
    std::vector<WalkBatch> pieces = make().Split(most);
    EXPECT_EQ(pieces.size(), (3 + most - 1) / most) << most;
    WalkBatch joined;
    for (WalkBatch& piece : pieces) {
      EXPECT_LE(piece.files().size(), most);
      joined.Append(std::move(piece));
    }
    FileList list;
    DropReport report;
    ASSERT_TRUE(
        AppendFound(list, std::move(joined), Language::kEnglish, &report));
    EXPECT_THAT(RowPaths(list), ElementsAre("/a", "/b", "/c")) << most;
    EXPECT_EQ(report.links, 1u) << most;
    EXPECT_EQ(report.special, 2u) << most;
    EXPECT_EQ(report.mounts, 1u) << most;
  }
  const std::vector<WalkBatch> none = WalkBatch().Split(4);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(none[0].empty());

  // Room for two rows: c finds the table full.
  FileList small(2);
  DropReport report;
  EXPECT_FALSE(AppendFound(small, make(), Language::kEnglish, &report));
  EXPECT_TRUE(report.table_full);
  EXPECT_EQ(report.added, 2u);
  EXPECT_EQ(report.links, 1u);
  EXPECT_EQ(report.special, 2u) << "met before c";
  EXPECT_EQ(report.mounts, 0u) << "met after c";
}

}  // namespace
}  // namespace quilvarden
