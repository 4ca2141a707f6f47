/*
 * Checks that arguments become absolute by joining text alone, and that a whole command line is
 * split, filtered and converted to UTF-8. The current folder is passed in as a string, so the
 * results do not depend on where the tests run.
 */
#include "ui/win32/command_line.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

TEST(CommandLineTest, ArgumentsBecomeAbsoluteWithNothingElseChanged) {
  const std::wstring here = L"C:\\work\\here";
  const struct {
    const wchar_t* argument;
    const wchar_t* absolute;
  } kCases[] = {
      {L"C:\\x\\y", L"C:\\x\\y"},
      {L"d:/x", L"d:/x"},
      {L"\\\\server\\share\\f", L"\\\\server\\share\\f"},
      {L"\\\\?\\C:\\long", L"\\\\?\\C:\\long"},
      {L"\\top", L"C:\\top"},
      {L"name.", L"C:\\work\\here\\name."},
      {L"..\\up ", L"C:\\work\\here\\..\\up "},
      {L"D:rel", L"D:rel"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(AbsoluteArgument(c.argument, here), c.absolute) << c.argument;
  }
  // The root of a drive already ends in a separator, so no second one may be added.
  EXPECT_EQ(AbsoluteArgument(L"f", L"C:\\"), L"C:\\f");
}

TEST(CommandLineTest, SplitsAsTheSystemDoesAndKeepsWideNames) {
  // The quoted empty argument must vanish, and U+1F600, a surrogate pair in UTF-16, must come out
  // as one UTF-8 sequence.
  const std::vector<std::string> paths = PathArguments(
      L"quilvarden.exe \"C:\\with space\\Жук.txt\" \"\" rel\\\U0001F600",
      L"C:\\cwd");
  const std::vector<std::string> expected = {u8"C:\\with space\\Жук.txt",
                                             u8"C:\\cwd\\rel\\\U0001F600"};
  EXPECT_EQ(paths, expected);
  EXPECT_TRUE(PathArguments(L"quilvarden.exe", L"C:\\cwd").empty());
}

}  // namespace
}  // namespace quilvarden
