// Paths of both styles: roots, folder parts, tidied drops, and drops of
// Windows trees on the in-memory Env, so the Windows cases run on every
// build.

#include "core/path_style.h"

#include <string>
#include <vector>

#include "core/env.h"
#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"

namespace quilvarden {
namespace {

TEST(PathStyleTest, RootAndFolderPartOfEachForm) {
  // `root` and `folder_part` are lengths in chars, after C++ escapes are undone. For
  // \\server\share\d\f the root is 2 + 7 ("server\") + 6 ("share\") = 15, and "d\" takes the
  // folder part to 17. Without a separator after the share, the root ends at 14.
  struct Case {
    PathStyle style;
    std::string path;
    size_t root;
    size_t folder_part;
  } cases[] = {
      {PathStyle::kPosix, "/", 1, 1},
      {PathStyle::kPosix, "/a/b", 1, 3},
      {PathStyle::kPosix, "a/b", 0, 2},
      {PathStyle::kPosix, "b", 0, 0},
      // On POSIX a backslash is part of a name.
      {PathStyle::kPosix, "C:\\d\\f", 0, 0},
      {PathStyle::kWindows, "C:\\", 3, 3},
      {PathStyle::kWindows, "C:\\d\\f.txt", 3, 5},
      {PathStyle::kWindows, "c:/d/f", 3, 5},
      {PathStyle::kWindows, "C:f", 2, 2},
      {PathStyle::kWindows, "\\d\\f", 1, 3},
      {PathStyle::kWindows, "\\\\server\\share\\d\\f", 15, 17},
      {PathStyle::kWindows, "\\\\server\\share", 14, 14},
      {PathStyle::kWindows, "\\\\?\\C:\\d\\f", 7, 9},
      {PathStyle::kWindows, "\\\\?\\UNC\\server\\share\\f", 21, 21},
      {PathStyle::kWindows, "\\\\.\\pipe\\x", 9, 9},
      {PathStyle::kWindows, "d\\f", 0, 2},
      {PathStyle::kWindows, "both.", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RootLength(c.style, c.path), c.root) << c.path;
    // "C:f" has no separator, so the backward scan ends at 0 and the root's length, 2, is returned
    // instead.
    EXPECT_EQ(FolderPartLength(c.style, c.path), c.folder_part) << c.path;
  }
}

TEST(PathStyleTest, TidiedDropsKeepTheRootAndJoinWithTheStylesSeparator) {
  FakeEnv env(PathStyle::kWindows);
  env.AddFolder("C:\\a\\b");
  env.AddFolder("\\\\server\\share\\d");
  struct Case {
    std::string dropped;
    std::string tidy;
  } cases[] = {
      {"C:\\", "C:\\"},
      {"C:\\a\\", "C:\\a"},
      {"C:\\a\\\\b\\.\\", "C:\\a\\b"},
      {"C:/a/b/", "C:/a\\b"},
      {"C:\\a\\b\\..", "C:\\a"},
      {"\\\\server\\share\\d\\", "\\\\server\\share\\d"},
      {"\\\\server\\share\\", "\\\\server\\share\\"},
      {"C:\\a\\both.", "C:\\a\\both."},
      {"C:\\a\\trailing ", "C:\\a\\trailing "},
      {"C:", "C:"},
      {"C:.\\x", "C:x"},
  };
  // The root stays as it was spelt and the components after it are joined anew, so "C:/a/b/"
  // becomes "C:/a\b". "C:.\x" must become "C:x": a separator after the bare drive would turn a
  // drive-relative path into an absolute one.
  for (const Case& c : cases) {
    EXPECT_EQ(TidyDroppedPath(env, c.dropped), c.tidy) << c.dropped;
  }
}

// The rows a drop of `paths` on `env` lists, with each row's own part.
std::vector<std::string> DropRows(FakeEnv& env,
                                  const std::vector<std::string>& paths) {
  FileList list(1000);
  AcceptDrop(env, list, paths, Language::kEnglish);
  std::vector<std::string> rows;
  for (size_t i = 0; i < list.size(); ++i) {
    const FileLocation where = LocationOf(list.row(i));
    // Windows allows no '|' in a file name, so the mark shows exactly where the root ends and the
    // row's own part begins.
    rows.push_back(where.root + "|" + where.below);
  }
  return rows;
}

TEST(PathStyleTest, WindowsDropsListRowsUnderTheirRoot) {
  FakeEnv env(PathStyle::kWindows);
  env.AddFile("C:\\top.txt", "1");
  env.AddFile("C:\\a\\both.", "22");
  env.AddFile("C:\\a\\both", "333");
  env.AddFile("C:\\a\\sub\\deep ", "4");
  env.AddFile("\\\\server\\share\\d\\f", "5");

  // Each call fills a list of its own, so no drop sees the rows of an earlier one. A dropped
  // folder is the root of its rows, while a dropped file has its parent folder as root.
  EXPECT_EQ(DropRows(env, {"C:\\a\\"}),
            (std::vector<std::string>{"C:\\a\\|both.", "C:\\a\\|both",
                                      "C:\\a\\|sub\\deep "}));
  EXPECT_EQ(DropRows(env, {"C:\\a\\both."}),
            (std::vector<std::string>{"C:\\a\\|both."}));
  EXPECT_EQ(DropRows(env, {"\\\\server\\share\\d"}),
            (std::vector<std::string>{"\\\\server\\share\\d\\|f"}));
  const std::vector<std::string> whole = DropRows(env, {"C:\\"});
  // The four files on C: are expected, without the one on the share. The check must stop the test
  // on a mismatch, because whole[3] is read below.
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(whole[0], "C:\\|top.txt");
  EXPECT_EQ(whole[3], "C:\\|a\\sub\\deep ");
}

// Each listed row finds its file again, and only that file: "both." and
// "both" stay two files.
TEST(PathStyleTest, WindowsRowsReachTheirOwnFile) {
  // Ordinary Win32 path handling strips a trailing dot, which would lead both names to "both"; the
  // two contents tell which file was reached.
  FakeEnv env(PathStyle::kWindows);
  env.AddFile("C:\\a\\both.", "dot");
  env.AddFile("C:\\a\\both", "plain");
  FileList list(10);
  AcceptDrop(env, list, {"C:\\a"}, Language::kEnglish);
  ASSERT_EQ(list.size(), 2u);
  for (size_t i = 0; i < list.size(); ++i) {
    std::unique_ptr<OverwriteFile> file;
    ASSERT_EQ(env.OpenForOverwrite(LocationOf(list.row(i)), &file),
              FsStatus::kOk)
        << list.row(i).path;
    const uint8_t x = 'X';
    // One byte at offset 0 marks the file and leaves the rest, so "dot" becomes "Xot" and "plain"
    // becomes "Xlain".
    ASSERT_EQ(file->WriteAt(0, &x, 1), FsStatus::kOk);
    // A backslash is no part of a Windows name.
    EXPECT_EQ(file->RenameNoReplace("sub\\x"), FsStatus::kNotFound);
  }
  // Had both rows opened the same file, the other would still hold its first letter. The refused
  // renames leave both files under their old names, where they are looked up here.
  EXPECT_EQ(env.Content("C:\\a\\both."), "Xot");
  EXPECT_EQ(env.Content("C:\\a\\both"), "Xlain");
}

}  // namespace
}  // namespace quilvarden
