/*
 * Tries the folder check on real entries in a temporary folder, and the joining against the
 * process's own current folder. The accepted folder is used again with another owner and through a
 * link, so those refusals come from that one difference.
 */
#include "platform/posix/instance_socket_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"
#include "test_support/real_files.h"

namespace quilvarden {
namespace {

TEST(InstanceSocketPathTest, TheFolderMustBeOursRealAndPrivate) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const uint32_t me = ::geteuid();
  const std::string good = temp.Sub("good");
  ASSERT_EQ(::mkdir(good.c_str(), 0700), 0);
  EXPECT_EQ(InstanceSocketPath(good), good + "/quilvarden.socket");
  EXPECT_EQ(InstanceSocketPath(good + "/"), good + "/quilvarden.socket");

  const std::string open_to_group = temp.Sub("group");
  ASSERT_EQ(::mkdir(open_to_group.c_str(), 0700), 0);
  // The umask can clear bits from the mode given to mkdir; chmod sets exactly 0710, so the group
  // bit under test is there.
  ASSERT_EQ(::chmod(open_to_group.c_str(), 0710), 0);
  const std::string open_to_all = temp.Sub("all");
  ASSERT_EQ(::mkdir(open_to_all.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(open_to_all.c_str(), 0755), 0);
  const std::string link = temp.Sub("link");
  ASSERT_TRUE(MakeSymlink(good, link));
  const std::string file = temp.Sub("file");
  ASSERT_TRUE(WriteTextFile(file, ""));
  // The owner is a parameter of the check, so me + 1 makes the folder another user's without a
  // chown, which would need root.
  const struct {
    const char* name;
    std::string folder;
    uint32_t owner;
  } cases[] = {
      {"another user's", good, me + 1},
      {"open to the group", open_to_group, me},
      {"open to all", open_to_all, me},
      {"a symlink to a good one", link, me},
      {"a file", file, me},
      {"missing", temp.Sub("missing"), me},
      {"relative", "run", me},
      {"none", "", me},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InstanceSocketPath(c.folder, c.owner), "") << c.name;
  }
}

TEST(InstanceSocketPathTest, RelativeArgumentsBecomeAbsoluteByJoining) {
  char folder[4096];
  ASSERT_NE(::getcwd(folder, sizeof folder), nullptr);
  const std::string cwd = folder;
  // In the root folder cwd already ends in a slash, and adding one would expect "//name" instead
  // of "/name".
  const std::string base = cwd == "/" ? "/" : cwd + "/";
  EXPECT_EQ(AbsoluteArgument("/abs/path"), "/abs/path");
  EXPECT_EQ(AbsoluteArgument("name"), base + "name");
  // Nothing is resolved or re-encoded.
  EXPECT_EQ(AbsoluteArgument("../up/./x\xFF"), base + "../up/./x\xFF");
  // Empty input stays empty and does not turn into the current folder.
  EXPECT_EQ(AbsoluteArgument(""), "");
}

}  // namespace
}  // namespace quilvarden
