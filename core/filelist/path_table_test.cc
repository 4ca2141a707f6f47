#include "core/filelist/path_table.h"

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "core/filelist/crc_test_paths.h"
#include "gtest/gtest.h"

namespace quilvarden {
namespace {

TEST(HashPathTest, KnownCheckValues) {
  struct Case {
    std::string input;
    uint32_t crc;
  };
  const Case cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HashPath(c.input), c.crc) << c.input;
  }
  // Bytes count as they are: case and separators are not folded.
  EXPECT_NE(HashPath("/tmp/A"), HashPath("/tmp/a"));
  EXPECT_NE(HashPath("/tmp/a"), HashPath("/tmp//a"));
}

TEST(HashPathTest, TableIsTheReflectedPolynomialTable) {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    ASSERT_EQ(kCrc32Table[n], c) << "entry " << n;
  }
}

// Strings held by a table must keep their address: std::list never moves
// its elements.
class PathTableTest : public ::testing::Test {
 protected:
  const std::string* Keep(std::string path) {
    kept_.push_back(std::move(path));
    return &kept_.back();
  }
  std::list<std::string> kept_;
};

TEST_F(PathTableTest, CollidingPathsAreBothHeld) {
  const CrcPair pair = FindCrcCollision("/home/user/data/file-");
  ASSERT_NE(pair.first, pair.second);
  ASSERT_EQ(HashPath(pair.first), HashPath(pair.second));

  PathTable table;
  const std::string* first = Keep(pair.first);
  const std::string* second = Keep(pair.second);
  EXPECT_EQ(table.InsertHash(first), PathTable::InsertResult::kInserted);
  EXPECT_FALSE(table.FindHash(pair.second));
  EXPECT_EQ(table.InsertHash(second), PathTable::InsertResult::kInserted);
  EXPECT_EQ(table.InsertHash(Keep(pair.second)),
            PathTable::InsertResult::kAlreadyHeld);
  EXPECT_EQ(table.size(), 2u);

  // Forgetting one leaves its twin held.
  table.RemoveHash(first);
  EXPECT_FALSE(table.FindHash(pair.first));
  EXPECT_TRUE(table.FindHash(pair.second));
}

TEST_F(PathTableTest, PathWithCrcZeroIsAnOrdinaryPath) {
  const std::string zero = WithCrc32("/srv/files/report", 0);
  ASSERT_EQ(HashPath(zero), 0u);

  PathTable table;
  EXPECT_FALSE(table.FindHash(zero));
  EXPECT_EQ(table.InsertHash(Keep("/srv/files/other")),
            PathTable::InsertResult::kInserted);
  EXPECT_FALSE(table.FindHash(zero));
  const std::string* held = Keep(zero);
  EXPECT_EQ(table.InsertHash(held), PathTable::InsertResult::kInserted);
  EXPECT_TRUE(table.FindHash(zero));
  EXPECT_EQ(table.InsertHash(Keep(zero)),
            PathTable::InsertResult::kAlreadyHeld);
  table.RemoveHash(held);
  EXPECT_FALSE(table.FindHash(zero));
  EXPECT_TRUE(table.FindHash("/srv/files/other"));
}

TEST_F(PathTableTest, FullTableRefusesUntilAPathIsRemoved) {
  PathTable table(3);
  const std::string* a = Keep("/a");
  ASSERT_EQ(table.InsertHash(a), PathTable::InsertResult::kInserted);
  ASSERT_EQ(table.InsertHash(Keep("/b")), PathTable::InsertResult::kInserted);
  ASSERT_EQ(table.InsertHash(Keep("/c")), PathTable::InsertResult::kInserted);
  EXPECT_EQ(table.InsertHash(Keep("/d")), PathTable::InsertResult::kFull);
  // A held path is still told apart from a new one when full.
  EXPECT_EQ(table.InsertHash(Keep("/a")),
            PathTable::InsertResult::kAlreadyHeld);
  EXPECT_FALSE(table.FindHash("/d"));
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.high_water(), 3u);

  table.RemoveHash(a);
  EXPECT_EQ(table.high_water(), 3u);
  EXPECT_EQ(table.InsertHash(Keep("/d")), PathTable::InsertResult::kInserted);
  EXPECT_TRUE(table.FindHash("/d"));
  EXPECT_EQ(table.high_water(), 3u);  // never above the capacity

  table.ClearTable();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.high_water(), 0u);
  EXPECT_EQ(table.InsertHash(Keep("/a")), PathTable::InsertResult::kInserted);
}

TEST_F(PathTableTest, RemoveOfAStringNotHeldChangesNothing) {
  PathTable table;
  const std::string* held = Keep("/x/y");
  ASSERT_EQ(table.InsertHash(held), PathTable::InsertResult::kInserted);
  // Same bytes, another string: not the one held.
  table.RemoveHash(Keep("/x/y"));
  table.RemoveHash(Keep("/x/z"));
  EXPECT_TRUE(table.FindHash("/x/y"));
  EXPECT_EQ(table.size(), 1u);
}

TEST_F(PathTableTest, ReplaceFilesThePathUnderItsNewBytes) {
  PathTable table;
  std::string* renamed = const_cast<std::string*>(Keep("/d/secret.txt"));
  const std::string* other = Keep("/d/00000001");
  ASSERT_EQ(table.InsertHash(renamed), PathTable::InsertResult::kInserted);
  ASSERT_EQ(table.InsertHash(other), PathTable::InsertResult::kInserted);

  table.ReplaceHash(renamed, "/d/00000002");
  EXPECT_EQ(*renamed, "/d/00000002");
  EXPECT_FALSE(table.FindHash("/d/secret.txt"));
  EXPECT_TRUE(table.FindHash("/d/00000002"));
  EXPECT_EQ(table.size(), 2u);

  // Onto bytes another held string has: both stay held, each by itself.
  table.ReplaceHash(renamed, "/d/00000001");
  EXPECT_EQ(table.size(), 2u);
  table.RemoveHash(other);
  EXPECT_TRUE(table.FindHash("/d/00000001"));
  table.RemoveHash(renamed);
  EXPECT_FALSE(table.FindHash("/d/00000001"));
  EXPECT_EQ(table.size(), 0u);
}

TEST_F(PathTableTest, ResetHighWaterNeverFallsBelowWhatIsHeld) {
  PathTable table;
  const std::string* a = Keep("/a");
  const std::string* b = Keep("/b");
  table.InsertHash(a);
  table.InsertHash(b);
  table.RemoveHash(a);
  EXPECT_EQ(table.high_water(), 2u);
  table.ResetHighWater();
  EXPECT_EQ(table.high_water(), 1u);
  table.RemoveHash(b);
  table.ResetHighWater();
  EXPECT_EQ(table.high_water(), 0u);
}

}  // namespace
}  // namespace quilvarden
