#include "core/filelist/path_table.h"

#include <cstdint>
#include <list>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "gtest/gtest.h"
#include "test_support/crc_test_paths.h"

namespace quilvarden {
namespace {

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
  EXPECT_EQ(table.Insert(first), PathTable::InsertResult::kInserted);
  EXPECT_FALSE(table.Contains(pair.second));
  EXPECT_EQ(table.Insert(second), PathTable::InsertResult::kInserted);
  EXPECT_EQ(table.Insert(Keep(pair.second)),
            PathTable::InsertResult::kAlreadyHeld);
  EXPECT_EQ(table.size(), 2u);

  // Forgetting one leaves its twin held.
  table.Remove(first);
  EXPECT_FALSE(table.Contains(pair.first));
  EXPECT_TRUE(table.Contains(pair.second));
}

TEST_F(PathTableTest, PathWithCrcZeroIsAnOrdinaryPath) {
  const std::string zero = WithCrc32("/srv/files/report", 0);
  ASSERT_EQ(HashPath(zero), 0u);

  PathTable table;
  EXPECT_FALSE(table.Contains(zero));
  EXPECT_EQ(table.Insert(Keep("/srv/files/other")),
            PathTable::InsertResult::kInserted);
  EXPECT_FALSE(table.Contains(zero));
  const std::string* held = Keep(zero);
  EXPECT_EQ(table.Insert(held), PathTable::InsertResult::kInserted);
  EXPECT_TRUE(table.Contains(zero));
  EXPECT_EQ(table.Insert(Keep(zero)), PathTable::InsertResult::kAlreadyHeld);
  table.Remove(held);
  EXPECT_FALSE(table.Contains(zero));
  EXPECT_TRUE(table.Contains("/srv/files/other"));
}

TEST_F(PathTableTest, FullTableRefusesUntilAPathIsRemoved) {
  PathTable table(3);
  const std::string* a = Keep("/a");
  ASSERT_EQ(table.Insert(a), PathTable::InsertResult::kInserted);
  ASSERT_EQ(table.Insert(Keep("/b")), PathTable::InsertResult::kInserted);
  ASSERT_EQ(table.Insert(Keep("/c")), PathTable::InsertResult::kInserted);
  EXPECT_EQ(table.Insert(Keep("/d")), PathTable::InsertResult::kFull);
  // A held path is still told apart from a new one when full.
  EXPECT_EQ(table.Insert(Keep("/a")), PathTable::InsertResult::kAlreadyHeld);
  EXPECT_FALSE(table.Contains("/d"));
  EXPECT_EQ(table.size(), 3u);

  table.Remove(a);
  EXPECT_EQ(table.Insert(Keep("/d")), PathTable::InsertResult::kInserted);
  EXPECT_TRUE(table.Contains("/d"));

  table.ClearTable();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.Insert(Keep("/a")), PathTable::InsertResult::kInserted);
}

TEST_F(PathTableTest, RemoveOfAStringNotHeldChangesNothing) {
  PathTable table;
  const std::string* held = Keep("/x/y");
  ASSERT_EQ(table.Insert(held), PathTable::InsertResult::kInserted);
  // Same bytes, another string: not the one held.
  table.Remove(Keep("/x/y"));
  table.Remove(Keep("/x/z"));
  EXPECT_TRUE(table.Contains("/x/y"));
  EXPECT_EQ(table.size(), 1u);
}

TEST_F(PathTableTest, ReplaceFilesThePathUnderItsNewBytes) {
  PathTable table;
  std::string* renamed = const_cast<std::string*>(Keep("/d/secret.txt"));
  const std::string* other = Keep("/d/00000001");
  ASSERT_EQ(table.Insert(renamed), PathTable::InsertResult::kInserted);
  ASSERT_EQ(table.Insert(other), PathTable::InsertResult::kInserted);

  table.Replace(renamed, "/d/00000002");
  EXPECT_EQ(*renamed, "/d/00000002");
  EXPECT_FALSE(table.Contains("/d/secret.txt"));
  EXPECT_TRUE(table.Contains("/d/00000002"));
  EXPECT_EQ(table.size(), 2u);

  // Onto bytes another held string has: both stay held, each by itself.
  table.Replace(renamed, "/d/00000001");
  EXPECT_EQ(table.size(), 2u);
  table.Remove(other);
  EXPECT_TRUE(table.Contains("/d/00000001"));
  table.Remove(renamed);
  EXPECT_FALSE(table.Contains("/d/00000001"));
  EXPECT_EQ(table.size(), 0u);
}

// Strings with equal CRC-32s share a home slot and lie in one probe run;
// removing from the middle of such runs, through wrap-around and growth,
// must never hide a string that is still held.
TEST_F(PathTableTest, RandomStepsMatchAReferenceThroughGrowthAndRemovals) {
  std::vector<std::string> pool;
  for (uint32_t group = 0; group < 40; ++group) {
    for (int twin = 0; twin < 6; ++twin) {
      pool.push_back(WithCrc32(
          "/c/" + std::to_string(group) + "-" + std::to_string(twin) + "-",
          0xC0FFEE00u + group));
    }
  }
  for (int i = 0; i < 2000; ++i) pool.push_back("/p/" + std::to_string(i));

  std::mt19937 random(16);
  PathTable table;
  // Held strings by address, and how many held strings have each text.
  std::vector<std::string*> held;
  std::map<std::string, int> count;
  for (int step = 0; step < 30000; ++step) {
    const uint32_t kind = random() % 10;
    const std::string& text = pool[random() % pool.size()];
    if (kind < 5) {
      std::string* mine = const_cast<std::string*>(Keep(text));
      const PathTable::InsertResult result = table.Insert(mine);
      if (count[text] > 0) {
        ASSERT_EQ(result, PathTable::InsertResult::kAlreadyHeld) << text;
      } else {
        ASSERT_EQ(result, PathTable::InsertResult::kInserted) << text;
        held.push_back(mine);
        ++count[text];
      }
    } else if (kind < 8 && !held.empty()) {
      const size_t k = random() % held.size();
      --count[*held[k]];
      table.Remove(held[k]);
      held[k] = held.back();
      held.pop_back();
    } else if (!held.empty()) {
      // A rename: the new bytes are taken even when already held.
      std::string* renamed = held[random() % held.size()];
      --count[*renamed];
      table.Replace(renamed, text);
      ++count[text];
    }
    ASSERT_EQ(table.size(), held.size());
    if (step % 97 == 0) {
      for (const std::string& probe : pool) {
        ASSERT_EQ(table.Contains(probe), count[probe] > 0)
            << probe << " at step " << step;
      }
    }
  }
  // Every held string can be removed by its own address.
  for (std::string* mine : held) table.Remove(mine);
  EXPECT_EQ(table.size(), 0u);
  for (const std::string& probe : pool) EXPECT_FALSE(table.Contains(probe));
}

}  // namespace
}  // namespace quilvarden
