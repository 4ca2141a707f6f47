#include "platform/posix/read_loop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "test_support/real_files.h"

namespace quilvarden {
namespace {

// Whole regular files up to the bound; nothing else, and nothing larger.
// A FIFO nobody writes to is refused at once rather than waited on.
TEST(ReadRegularFileTest, WholeRegularFilesUpToTheBoundOnly) {
  TempFolder temp;
  const std::string big(200000, 'b');  // several reads' worth
  ASSERT_TRUE(WriteTextFile(temp.Sub("big"), big));
  ASSERT_TRUE(WriteTextFile(temp.Sub("empty"), ""));
  ASSERT_EQ(mkfifo(temp.Sub("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(temp.Sub("folder").c_str(), 0700), 0);
  ASSERT_EQ(symlink("big", temp.Sub("link").c_str()), 0);

  const struct {
    const char* name;
    size_t max_bytes;
    LastLink last;
    bool ok;
    size_t size;
  } kCases[] = {
      {"big", big.size(), LastLink::kFollow, true, big.size()},
      {"big", big.size() - 1, LastLink::kFollow, false, 0},
      {"empty", 0, LastLink::kFollow, true, 0},
      {"fifo", 100, LastLink::kFollow, false, 0},
      {"folder", 100, LastLink::kFollow, false, 0},
      {"missing", 100, LastLink::kFollow, false, 0},
      {"link", big.size(), LastLink::kFollow, true, big.size()},
      {"link", big.size(), LastLink::kRefuse, false, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " max " + std::to_string(c.max_bytes));
    std::string bytes = "left over";
    EXPECT_EQ(ReadRegularFile(temp.Sub(c.name), c.max_bytes, &bytes, c.last),
              c.ok);
    EXPECT_EQ(bytes.size(), c.size);
    if (c.size > 0) {
      EXPECT_EQ(bytes, big);
    }
  }
}

}  // namespace
}  // namespace quilvarden
