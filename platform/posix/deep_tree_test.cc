// A real tree ten thousand folders deep, far past PATH_MAX: dropped onto
// the window's controller, it is walked on the walker's thread, its rows
// keep their whole paths, and its files are destroyed, the deepest too.
//
// POSIX systems only: the tree is made and looked at through descriptors,
// which no path call could reach.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/engine/fill_pool.h"
#include "core/engine/kill_worker.h"
#include "core/filelist/file_list.h"
#include "core/settings/extra_options.h"
#include "core/settings/settings_record.h"
#include "core/texts/string_table.h"
#include "core/window/layout.h"
#include "gtest/gtest.h"
#include "platform/posix/posix_env.h"
#include "test_support/fake_main_view.h"
#include "test_support/real_files.h"

namespace quilvarden {
namespace {

constexpr int kDepth = 10000;

// Below `top`, `depth` folders "d" one in the other, each holding the file
// "f" with its level as content (1 for the first folder); made through
// descriptors, one folder open at a time.
bool MakeChain(const std::string& top, int depth) {
  if (mkdir(top.c_str(), 0755) != 0) return false;
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 1; level <= depth && fd >= 0; ++level) {
    if (mkdirat(fd, "d", 0755) != 0) break;
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
    if (fd < 0) return false;
    const int file = openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string content = std::to_string(level);
    const bool written =
        file >= 0 && write(file, content.data(), content.size()) ==
                         static_cast<ssize_t>(content.size());
    if (file >= 0) close(file);
    if (!written) {
      close(fd);
      return false;
    }
    if (level == depth) {
      close(fd);
      return true;
    }
  }
  if (fd >= 0) close(fd);
  return false;
}

// The names in the chain's folder of `level`, sorted.
std::vector<std::string> NamesAt(const std::string& top, int level) {
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int at = 1; at <= level && fd >= 0; ++at) {
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  std::vector<std::string> names;
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return names;
  }
  while (const struct dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// How many of the chain's folders still hold "f".
int FilesLeft(const std::string& top, int depth) {
  int left = 0;
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 1; level <= depth && fd >= 0; ++level) {
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
    struct stat st;
    if (fd >= 0 && fstatat(fd, "f", &st, AT_SYMLINK_NOFOLLOW) == 0) ++left;
  }
  if (fd >= 0) close(fd);
  return left;
}

TEST(DeepTreeTest, TenThousandLevelsAreListedAndDestroyed) {
  TempFolder temp;
  const std::string top = temp.Sub("chain");
  ASSERT_TRUE(MakeChain(top, kDepth));

  PosixEnvOptions options;
  options.config_folder = temp.Sub(".config");
  options.runtime_folder = temp.Sub(".run");
  PosixEnv env(options);
  SettingsRecord settings;
  settings.language = Language::kEnglish;
  settings.passes = 1;
  Texts texts(Language::kEnglish);
  FileList files;
  FillPool fill(env);
  fill.BuildFillPool();
  ExtraOptions extra = LoadExtraOptions(env);
  InlineKillWorker worker(env, fill);
  FakeMainView view;
  MainController controller(env, settings, texts, files, fill, extra, &worker);
  controller.Attach(view, nullptr);
  view.controller = &controller;

  controller.ListPaths({top}, false);
  ASSERT_TRUE(view.FinishListing(controller));
  EXPECT_TRUE(view.asked.empty());
  ASSERT_EQ(files.size(), static_cast<size_t>(kDepth));
  std::string deepest = top;
  for (int level = 0; level < kDepth; ++level) deepest += "/d";
  deepest += "/f";
  ASSERT_GT(deepest.size(), static_cast<size_t>(PATH_MAX));
  EXPECT_EQ(files.row(0).path, top + "/d/f");
  EXPECT_EQ(files.row(kDepth - 1).path, deepest) << "the whole path, exact";
  EXPECT_EQ(files.row(kDepth - 1).origin.root_length, top.size() + 1);
  EXPECT_EQ(files.totals().total_size, 38894u) << "1 to 10000 in digits";

  // Each file is reached again from the dropped folder, one folder at a
  // time: the first, the middle and the deepest are destroyed.
  for (size_t index = kDepth - 2; index >= 1; --index) {
    if (index != kDepth / 2 - 1) controller.RemoveRow(index);
  }
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files.row(2).path, deepest);
  view.checked[kIdDeleteFiles] = true;
  view.answers.push_back(true);
  controller.Command(kIdKill);
  ASSERT_TRUE(controller.run().running());
  for (int tick = 0; tick < 10 && controller.run().running(); ++tick) {
    ASSERT_TRUE(view.Fire(ViewTimer::kRunTick));
  }
  EXPECT_FALSE(controller.run().running());
  EXPECT_EQ(files.size(), 0u) << "every row destroyed and deleted";
  EXPECT_EQ(FilesLeft(top, kDepth), kDepth - 3);
  using Names = std::vector<std::string>;
  EXPECT_EQ(NamesAt(top, 1), Names{"d"});
  EXPECT_EQ(NamesAt(top, kDepth / 2), Names{"d"});
  EXPECT_EQ(NamesAt(top, kDepth), Names{});
  EXPECT_EQ(NamesAt(top, kDepth - 1), (Names{"d", "f"}));
}

}  // namespace
}  // namespace quilvarden
