// Links and mounts below a drop, made on real files: what only a POSIX
// system shows. Windows has no bind mounts, and Wine shows a symlink as the
// entry it leads to; the in-memory Env covers the core's side of both (see
// drop_identity_test.cc).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "platform/posix/posix_env.h"
#include "test_support/real_files.h"
#include "test_support/row_summary.h"

namespace quilvarden {
namespace {

using ::testing::ElementsAre;

// Real files: a bind mount inside a dropped tree (same device: only the
// kernel's mount mark tells it), made where this process may mount.
TEST(DropIdentityFilesTest, ABindMountInsideATreeIsLeftOut) {
  TempFolder temp;
  const std::string tree = temp.Sub("tree");
  const std::string source = temp.Sub("source");
  ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((tree + "/mnt").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(source.c_str(), 0755), 0);
  ASSERT_TRUE(WriteTextFile(tree + "/kept", "k"));
  ASSERT_TRUE(WriteTextFile(source + "/precious", "p"));
  if (mount(source.c_str(), (tree + "/mnt").c_str(), nullptr, MS_BIND,
            nullptr) != 0) {
    GTEST_SKIP() << "this process may not mount (no CAP_SYS_ADMIN), so the "
                    "bind-mount case cannot be made here";
  }
  PosixEnv env{PosixEnvOptions()};
  FileList list;
  const DropReport report = AcceptDrop(env, list, {tree}, Language::kEnglish);
  umount2((tree + "/mnt").c_str(), MNT_DETACH);
  EXPECT_THAT(RowPaths(list), ElementsAre(tree + "/kept"));
  EXPECT_EQ(report.mounts, 1u);
}

TEST(DropIdentityFilesTest, ASymlinkBelowTheDropIsNeverWalked) {
  TempFolder temp;
  const std::string tree = temp.Sub("tree");
  ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(temp.Sub("outside").c_str(), 0755), 0);
  ASSERT_TRUE(WriteTextFile(temp.Sub("outside/secret"), "s"));
  ASSERT_TRUE(MakeSymlink(temp.Sub("outside"), tree + "/sub"));
  // The user's own part may be a link: a dropped link to the tree is not
  // walked (it is a link), but a path through one is.
  ASSERT_TRUE(MakeSymlink(tree, temp.Sub("alias")));
  ASSERT_TRUE(WriteTextFile(tree + "/f", "f"));
  PosixEnv env{PosixEnvOptions()};
  FileList list;
  const DropReport report =
      AcceptDrop(env, list, {tree, temp.Sub("alias/")}, Language::kEnglish);
  EXPECT_THAT(RowPaths(list), ElementsAre(tree + "/f"));
  EXPECT_EQ(report.links, 2u);
}

}  // namespace
}  // namespace quilvarden
