// The progress line: units, bars, and a line that never passes the
// terminal's width whatever the path holds.

#include "core/cli/progress_line.h"

#include <string>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

size_t Width(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return n;
}

TEST(ProgressLineTest, BytesInTheUnitThatKeepsThemShort) {
  EXPECT_EQ(ShortBytes(Language::kEnglish, 0), "0 B");
  EXPECT_EQ(ShortBytes(Language::kEnglish, 1023), "1023 B");
  EXPECT_EQ(ShortBytes(Language::kEnglish, 1536), "1.5 KiB");
  EXPECT_EQ(ShortBytes(Language::kEnglish, 3ull << 30), "3.0 GiB");
  EXPECT_EQ(ShortBytes(Language::kEnglish, UINT64_MAX), "16.0 EiB");
  EXPECT_EQ(ShortBytes(Language::kRussian, 1536), "1,5 КиБ");
}

TEST(ProgressLineTest, BarsFillByTheShareDone) {
  EXPECT_EQ(Bar(0, 0, 4), "[    ]   0%");
  EXPECT_EQ(Bar(1, 2, 4), "[##  ]  50%");
  EXPECT_EQ(Bar(5, 2, 4), "[####] 100%");  // never past full
  EXPECT_EQ(Bar(UINT64_MAX - 1, UINT64_MAX, 10), "[######### ]  99%");
}

TEST(ProgressLineTest, TheLineFitsAndKeepsTheFileName) {
  ProgressState state;
  const std::string path = "/home/user/" + std::string(200, 'x') + "/name.txt";
  state.path = path;
  state.file_done = 50;
  state.file_size = 100;
  state.run_done = 50;
  state.run_total = 200;
  state.bytes_per_second = 1 << 20;
  for (size_t columns : {20, 60, 79, 120, 300}) {
    const std::string line =
        FormatProgressLine(Language::kEnglish, state, columns);
    EXPECT_LE(Width(line), columns) << line;
    if (columns >= 79) {  // an 80-column terminal, less its last column
      EXPECT_NE(line.find("name.txt"), std::string::npos) << line;
      EXPECT_NE(line.find("1.0 MiB/s"), std::string::npos) << line;
    }
  }
  // A name cannot move the cursor or write over the line.
  const std::string hostile = "/d/a\rb\x1b[2Jc\n";
  state.path = hostile;
  const std::string line = FormatProgressLine(Language::kEnglish, state, 200);
  EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
}

}  // namespace
}  // namespace quilvarden
