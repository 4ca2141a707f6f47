// What a drop lists when entries below it are links, mounts or folders that
// change while it is walked, and how dropped paths are tidied, on the
// in-memory Env. drop_identity_posix_test.cc makes the links and mounts on
// real files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "test_support/env_printers.h"
#include "test_support/fake_env.h"
#include "test_support/row_summary.h"

namespace quilvarden {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(TidyDroppedPathTest, DotsAndRepeatedSlashesGoDotDotOnlyWhenTheSame) {
  FakeEnv env;
  env.AddFile("/tmp/x/-style", "");
  env.AddFile("/tmp/x/dir/in.txt", "");
  env.AddFile("/a/b/f", "");
  env.AddFile("/a/f", "");
  env.AddSymlink("/l", "/a/b");
  struct {
    const char* dropped;
    const char* tidy;
  } const cases[] = {
      {"/tmp/x/./-style", "/tmp/x/-style"},
      {"//tmp///x/-style/", "/tmp/x/-style"},
      {"/tmp/x/dir/../dir/in.txt", "/tmp/x/dir/in.txt"},
      {"/./", "/"},
      {"/", "/"},
      {"./-style", "-style"},
      {".", "."},
      // Through a symlink ".." is the link target's parent: it stays.
      {"/l/../f", "/l/../f"},
      // Nothing to compare with: it stays as dropped, dots aside.
      {"/missing/../tmp/./x", "/missing/../tmp/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TidyDroppedPath(env, c.dropped), c.tidy) << c.dropped;
  }
}

TEST(TidyDroppedPathTest, OneFileDroppedUnderTwoSpellingsIsOneRow) {
  FakeEnv env;
  env.AddFile("/tmp/x/-style", "12");
  env.AddFile("/tmp/x/dir/in.txt", "345");
  FileList list;
  AcceptDrop(env, list, {"/tmp/x/-style"}, Language::kEnglish);
  const DropReport report =
      AcceptDrop(env, list, {"/tmp/x/./-style", "/tmp/x/dir/../dir/in.txt"},
                 Language::kEnglish);
  EXPECT_THAT(RowPaths(list),
              ElementsAre("/tmp/x/-style", "/tmp/x/dir/in.txt"));
  EXPECT_EQ(report.added, 1u);
  EXPECT_EQ(list.totals().total_size, 5u);
}

TEST(DropIdentityTest, RowsRecordTheirFileAndTheirRoot) {
  FakeEnv env;
  env.AddFile("/t/sub/f", "x");
  env.AddFile("/loose/g", "y");
  env.AddHardLink("/loose/g2", "/loose/g");
  FileList list;
  AcceptDrop(env, list, {"/t", "/loose/g"}, Language::kEnglish);
  ASSERT_THAT(RowPaths(list), ElementsAre("/t/sub/f", "/loose/g"));
  const FileLocation walked = LocationOf(list.row(0));
  EXPECT_EQ(walked.root, "/t/");
  EXPECT_EQ(walked.below, "sub/f");
  EXPECT_EQ(walked.id, env.IdOf("/t/sub/f"));
  EXPECT_EQ(list.row(0).origin.link_count, 1u);
  const FileLocation dropped = LocationOf(list.row(1));
  EXPECT_EQ(dropped.root, "/loose/");
  EXPECT_EQ(dropped.below, "g");
  EXPECT_EQ(list.row(1).origin.link_count, 2u);
  EXPECT_EQ(list.LinkedRowCount(), 1u);
}

TEST(DropIdentityTest, MountPointsInsideATreeAreCountedAndLeftOut) {
  FakeEnv env;
  env.AddFile("/chroot/etc/passwd", "p");
  env.AddMount("/chroot/sys");
  env.AddFile("/chroot/sys/kernel/attr", "4096 bytes of sysfs");
  FileList list;
  const DropReport report =
      AcceptDrop(env, list, {"/chroot"}, Language::kEnglish);
  EXPECT_THAT(RowPaths(list), ElementsAre("/chroot/etc/passwd"));
  EXPECT_EQ(report.mounts, 1u);
  EXPECT_TRUE(report.AnyLeftOut());
  // Dropped directly, a mount is the user's choice.
  const DropReport direct =
      AcceptDrop(env, list, {"/chroot/sys"}, Language::kEnglish);
  EXPECT_EQ(direct.mounts, 0u);
  EXPECT_THAT(RowPaths(list),
              ElementsAre("/chroot/etc/passwd", "/chroot/sys/kernel/attr"));
}

TEST(DropIdentityTest, AFolderFlippedDuringTheWalkListsNothingOfTheOther) {
  // Another user swaps sub with a folder outside the tree
  // (RENAME_EXCHANGE): between the listing of /t and the walk into /t/sub,
  // sub is not the folder listed and is left out; once the walk holds sub,
  // it lists the folder it holds, wherever that is now.
  const struct {
    FakeOp moment;
    std::vector<std::string> rows;
    size_t unreadable;
  } cases[] = {
      {FakeOp::kOpenFolder, {"/t/top"}, 1},
      {FakeOp::kListFolder, {"/t/top", "/t/sub/mine"}, 0},
  };
  for (const auto& c : cases) {
    FakeEnv env;
    env.AddFile("/t/sub/mine", "m");
    env.AddFile("/t/top", "t");
    env.AddFile("/outside/secret", "s");
    env.SetHook([&](FakeOp op, const std::string& path) {
      if (op == c.moment && path == "/t/sub") {
        env.Exchange("/t/sub", "/outside");
      }
    });
    FileList list;
    const DropReport report = AcceptDrop(env, list, {"/t"}, Language::kEnglish);
    EXPECT_THAT(RowPaths(list), ElementsAreArray(c.rows))
        << FakeOpName(c.moment);
    EXPECT_EQ(report.unreadable, c.unreadable) << FakeOpName(c.moment);
  }
}

TEST(DropIdentityTest, ADroppedFolderSwappedForALinkIsNotWalked) {
  FakeEnv env;
  env.AddFile("/t/f", "x");
  env.AddFile("/root/secret", "s");
  env.SetHook([&](FakeOp op, const std::string& path) {
    if (op == FakeOp::kOpenTree && path == "/t") {
      env.Move("/t", "/t.old");
      env.AddSymlink("/t", "/root");
    }
  });
  FileList list;
  const DropReport report = AcceptDrop(env, list, {"/t"}, Language::kEnglish);
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(report.unreadable, 1u);
}

}  // namespace
}  // namespace quilvarden
