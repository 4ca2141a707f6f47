/*
 * Exercises the file list through its public calls and checks that the rows, the running totals
 * and the path table stay in agreement. Tests add, rename or remove rows, and several then call
 * ExpectTotalsMatchRows, which recomputes the sums from the rows and looks each path up. A
 * recording observer turns notifications into strings, so their order and indices can be compared
 * as one sequence.
 */
#include "core/filelist/file_list.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/env.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "test_support/crc_test_paths.h"

namespace quilvarden {
namespace {

using ::testing::ElementsAre;

// Records what an observer is told, one string per call.
class RecordingObserver : public FileListObserver {
 public:
  // The text is the first index, a plus sign and the count: "inserted 2+1" means one row at index
  // 2, not a sum.
  void RowsInserted(size_t first, size_t count) override {
    events.push_back("inserted " + std::to_string(first) + "+" +
                     std::to_string(count));
  }
  void RowChanged(size_t index) override {
    events.push_back("changed " + std::to_string(index));
  }
  void RowRemoved(size_t index) override {
    events.push_back("removed " + std::to_string(index));
  }
  void RowsCleared() override { events.push_back("cleared"); }

  std::vector<std::string> events;
};

// The totals must always be the sum of the rows, and every row's path must
// be listed.
void ExpectTotalsMatchRows(const FileList& list) {
  // The sum is built with plain 64-bit addition, which wraps where the list's total saturates, so
  // this check suits only lists whose sizes together fit in 64 bits.
  ListTotals sum;
  for (size_t i = 0; i < list.size(); ++i) {
    const FileRow& row = list.row(i);
    ++sum.row_count;
    sum.total_size += row.size;
    if (row.attributes & kAttrReadOnly) ++sum.read_only_count;
    EXPECT_TRUE(list.IsListed(row.path)) << row.path;
  }
  EXPECT_EQ(list.totals().row_count, sum.row_count);
  EXPECT_EQ(list.totals().read_only_count, sum.read_only_count);
  EXPECT_EQ(list.totals().total_size, sum.total_size);
  // The table counts one entry per row, even when two rows show the same path, so a leftover entry
  // is caught here although every lookup above succeeded.
  EXPECT_EQ(list.table().size(), list.size());
}

TEST(FileListTest, AddFileRowKeepsExactBytesSizesAndTotals) {
  FileList list;
  // A byte that is never valid in UTF-8, a newline and a literal %20 must all come back unchanged,
  // with no decoding or clean-up.
  const std::string odd_name("/tmp/t/\xFF name\nwith newline %20", 31);
  // This needs more than 32 bits: cut to 32 it would become 1 GiB, and the total below would be
  // wrong.
  const uint64_t five_gib = 5368709120u;
  EXPECT_EQ(list.AddFileRow(odd_name, 0, five_gib, Language::kEnglish),
            AddResult::kAdded);
  EXPECT_EQ(list.AddFileRow("/tmp/t/ro", kAttrReadOnly | kAttrHidden, 0,
                            Language::kRussian),
            AddResult::kAdded);
  // The same bytes again: refused, nothing changes.
  EXPECT_EQ(list.AddFileRow(odd_name, kAttrReadOnly, 7, Language::kEnglish),
            AddResult::kAlreadyListed);
  // Differing only in case or separators: other bytes, another file.
  EXPECT_EQ(list.AddFileRow("/tmp/T/ro", 0, 1, Language::kEnglish),
            AddResult::kAdded);
  EXPECT_EQ(list.AddFileRow("/tmp/t//ro", 0, 1, Language::kEnglish),
            AddResult::kAdded);

  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.row(0).path, odd_name);
  EXPECT_EQ(list.row(0).size, five_gib);
  EXPECT_EQ(list.row(0).status, RowStatus::kQueued);
  EXPECT_EQ(list.row(0).status_language, Language::kEnglish);
  EXPECT_EQ(list.row(1).attributes, kAttrReadOnly | kAttrHidden);
  EXPECT_EQ(list.row(1).status_language, Language::kRussian);
  // The accepted sizes are 5 GiB, 0, 1 and 1. The refused duplicate offered size 7 and the
  // read-only bit, so either count would be higher if a refusal touched the totals.
  EXPECT_EQ(list.totals().total_size, five_gib + 2);
  EXPECT_EQ(list.totals().read_only_count, 1u);
  ExpectTotalsMatchRows(list);
}

TEST(FileListTest, PathsWithEqualCrcAreBothListed) {
  // Paths that share a checksum must still be separate rows, so equality has to be decided on the
  // bytes. The third path tries a checksum of zero, which must not be taken for an unused entry.
  const CrcPair pair = FindCrcCollision("/home/user/photos/IMG_");
  const std::string zero = WithCrc32("/home/user/photos/zero", 0);
  FileList list;
  EXPECT_EQ(list.AddFileRow(pair.first, 0, 10, Language::kEnglish),
            AddResult::kAdded);
  EXPECT_EQ(list.AddFileRow(pair.second, 0, 20, Language::kEnglish),
            AddResult::kAdded);
  EXPECT_EQ(list.AddFileRow(zero, 0, 30, Language::kEnglish),
            AddResult::kAdded);
  EXPECT_EQ(list.AddFileRow(pair.second, 0, 20, Language::kEnglish),
            AddResult::kAlreadyListed);
  EXPECT_EQ(list.AddFileRow(zero, 0, 30, Language::kEnglish),
            AddResult::kAlreadyListed);
  EXPECT_EQ(list.totals().total_size, 60u);

  // Only the first of the colliding pair may leave the table; a removal that matched on the
  // checksum alone could take out the second one instead.
  list.RemoveRow(0);
  EXPECT_FALSE(list.IsListed(pair.first));
  EXPECT_TRUE(list.IsListed(pair.second));
  EXPECT_EQ(list.AddFileRow(pair.first, 0, 10, Language::kEnglish),
            AddResult::kAdded);
  ExpectTotalsMatchRows(list);
}

TEST(FileListTest, FullTableEndsAddingAndChangesNothing) {
  FileList list(2);
  ASSERT_EQ(list.AddFileRow("/a", kAttrReadOnly, 1, Language::kEnglish),
            AddResult::kAdded);
  ASSERT_EQ(list.AddFileRow("/b", 0, 2, Language::kEnglish), AddResult::kAdded);
  EXPECT_EQ(list.AddFileRow("/c", kAttrReadOnly, 4, Language::kEnglish),
            AddResult::kTableFull);
  // A path already listed is reported as such even when the table is full, so the duplicate check
  // has to come before the capacity check.
  EXPECT_EQ(list.AddFileRow("/a", 0, 1, Language::kEnglish),
            AddResult::kAlreadyListed);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_FALSE(list.IsListed("/c"));
  EXPECT_EQ(list.totals().total_size, 3u);
  EXPECT_EQ(list.totals().read_only_count, 1u);

  // A removal makes room again.
  list.RemoveRow(0);
  EXPECT_EQ(list.AddFileRow("/c", kAttrReadOnly, 4, Language::kEnglish),
            AddResult::kAdded);
  ExpectTotalsMatchRows(list);
}

TEST(FileListTest, RemoveRowSubtractsTheRowsOwnSizeAndReadOnlyBit) {
  FileList list;
  list.AddFileRow("/r/a", 0, 1234567, Language::kEnglish);
  list.AddFileRow("/r/b", kAttrReadOnly, 5368709120u, Language::kEnglish);
  list.AddFileRow("/r/c", kAttrReadOnly | kAttrHidden, 0, Language::kEnglish);
  list.AddFileRow("/r/d", 0, 99, Language::kEnglish);

  struct Step {
    size_t index;
    std::vector<std::string> left;
  };
  // Each index refers to the list as the previous step left it: after "/r/b" goes, index 2 is
  // "/r/d".
  const Step steps[] = {
      {1, {"/r/a", "/r/c", "/r/d"}},  // a read-only row of 5 GiB
      {2, {"/r/a", "/r/c"}},          // the last row
      {9, {"/r/a", "/r/c"}},          // past the end: nothing
      {0, {"/r/c"}},                  // the first row
      {0, {}},
  };
  for (const Step& step : steps) {
    list.RemoveRow(step.index);
    std::vector<std::string> left;
    for (size_t i = 0; i < list.size(); ++i) left.push_back(list.row(i).path);
    EXPECT_EQ(left, step.left) << "after removing " << step.index;
    ExpectTotalsMatchRows(list);
  }
  EXPECT_EQ(list.totals().total_size, 0u);
  EXPECT_EQ(list.totals().read_only_count, 0u);
  // Every removed path can be listed again.
  for (const char* path : {"/r/a", "/r/b", "/r/c", "/r/d"}) {
    EXPECT_EQ(list.AddFileRow(path, 0, 1, Language::kEnglish),
              AddResult::kAdded);
  }
}

TEST(FileListTest, TotalSizeSaturatesAndComesBackExactly) {
  // With 2^63 - 1 per row, two rows sum to 2^64 - 2, which just fits, while three pass 2^64 and
  // wrap the low 64 bits once.
  constexpr uint64_t kHuge = (uint64_t{1} << 63) - 1;
  FileList list;
  for (const char* p : {"/x", "/y", "/z"}) {
    ASSERT_EQ(list.AddFileRow(p, 0, kHuge, Language::kRussian),
              AddResult::kAdded);
  }
  // Three of them do not fit: the total shows the largest count, not a
  // wrapped one.
  EXPECT_EQ(list.totals().total_size, UINT64_MAX);
  // The exact sum is kept, so removals bring it back to the true value.
  list.RemoveRow(0);
  // The expected value is UINT64_MAX - 1, one below the saturated figure, so a total that stayed
  // saturated or was reduced from UINT64_MAX would fail.
  EXPECT_EQ(list.totals().total_size, 2 * kHuge);
  ASSERT_EQ(list.AddFileRow("/w", 0, UINT64_MAX, Language::kRussian),
            AddResult::kAdded);
  EXPECT_EQ(list.totals().total_size, UINT64_MAX);
  // The rows are now "/y", "/z" and "/w". Taking out "/w" first undoes the wrap it caused, then
  // "/y" goes and one row's size remains.
  list.RemoveRow(2);
  list.RemoveRow(0);
  EXPECT_EQ(list.totals().total_size, kHuge);
  list.Clear();
  // A wrap count left over from before Clear would show UINT64_MAX here instead of 5.
  ASSERT_EQ(list.AddFileRow("/v", 0, 5, Language::kRussian), AddResult::kAdded);
  EXPECT_EQ(list.totals().total_size, 5u);
}

// A long run: kept rows at the front, the rest removed at the run's
// position while drops append and renames change paths. The table must
// follow every row through the storage's reshuffles.
TEST(FileListTest, ALongRunOfRemovalsKeepsRowsTableAndTotalsInStep) {
  // The plain vector `want` goes through the same steps as the list and serves as the reference.
  // Of the 4800 steps, 480 rename and 4320 remove, and 48 rows are appended, so 728 rows remain
  // with the position at 480. On the way the gap outgrows the rows, so the row storage is
  // compacted in the middle of the run.
  FileList list;
  std::vector<std::string> want;
  // Sizes equal the number in the name and every seventh number is read-only, so removing the
  // wrong row would upset the totals. The three number ranges, below 5000, from 10000 and from
  // 90000000, never overlap, so no path repeats.
  auto add = [&](int i) {
    const std::string path = "/run/f" + std::to_string(i);
    ASSERT_EQ(list.AddFileRow(path, i % 7 == 0 ? kAttrReadOnly : 0,
                              static_cast<uint64_t>(i), Language::kEnglish),
              AddResult::kAdded);
    want.push_back(path);
  };
  for (int i = 0; i < 5000; ++i) add(i);
  size_t position = 0;
  for (int step = 0; step < 4800; ++step) {
    if (step % 10 == 3) {
      // A file kept under its new name: the position moves on.
      const std::string renamed = "/run/" + std::to_string(90000000 + step);
      list.SetPath(position, renamed);
      want[position] = renamed;
      ++position;
    } else {
      list.RemoveRow(position);
      want.erase(want.begin() + static_cast<std::ptrdiff_t>(position));
    }
    if (step % 100 == 0) add(10000 + step);
  }
  ASSERT_EQ(list.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(list.row(i).path, want[i]) << i;
  }
  ExpectTotalsMatchRows(list);
  // "/run/f0" was removed in the first step, so it can be listed again, while the last path in
  // `want` is still shown by a row.
  EXPECT_FALSE(list.IsListed("/run/f0"));
  EXPECT_EQ(list.AddFileRow("/run/f0", 0, 1, Language::kEnglish),
            AddResult::kAdded);
  EXPECT_EQ(list.AddFileRow(want.back(), 0, 1, Language::kEnglish),
            AddResult::kAlreadyListed);
}

TEST(FileListTest, SetPathMovesTheRowToItsNewName) {
  FileList list;
  list.AddFileRow("/d/secret.txt", 0, 10, Language::kEnglish);
  list.AddFileRow("/d/00000001", 0, 20, Language::kEnglish);
  list.SetPath(0, "/d/00000002");
  EXPECT_EQ(list.row(0).path, "/d/00000002");
  EXPECT_FALSE(list.IsListed("/d/secret.txt"));
  // The new name must block a duplicate just as an added path does, and the old name must be free
  // again.
  EXPECT_EQ(list.AddFileRow("/d/00000002", 0, 1, Language::kEnglish),
            AddResult::kAlreadyListed);
  EXPECT_EQ(list.AddFileRow("/d/secret.txt", 0, 1, Language::kEnglish),
            AddResult::kAdded);
  ExpectTotalsMatchRows(list);
}

TEST(FileListTest, RenameOntoAListedPathKeepsBothRowsInStep) {
  // Row 1 shows a file that has since vanished; the file of row 0 is
  // renamed to that free name.
  FileList list;
  list.AddFileRow("/d/a", 0, 10, Language::kEnglish);
  list.AddFileRow("/d/00000001", 0, 20, Language::kEnglish);
  list.SetPath(0, "/d/00000001");
  EXPECT_EQ(list.size(), 2u);
  // Both rows keep their own table entry under the same bytes. With a single shared entry,
  // removing row 1 would make the path look unlisted while row 0 still shows it.
  EXPECT_EQ(list.table().size(), 2u);

  list.RemoveRow(1);
  EXPECT_TRUE(list.IsListed("/d/00000001"));  // row 0 still shows it
  list.RemoveRow(0);
  EXPECT_FALSE(list.IsListed("/d/00000001"));
  EXPECT_EQ(list.table().size(), 0u);
}

TEST(FileListTest, ObserverHearsAppendsInOneBatchAndOtherChangesInOrder) {
  FileList list;
  RecordingObserver observer;
  list.SetObserver(&observer);

  list.AddFileRow("/o/1", 0, 1, Language::kEnglish);
  list.AddFileRow("/o/2", 0, 1, Language::kEnglish);
  list.AddFileRow("/o/2", 0, 1, Language::kEnglish);  // refused: not told
  EXPECT_TRUE(observer.events.empty());
  list.FlushInserted();
  list.FlushInserted();  // nothing pending: nothing told

  // Each other change first tells of the appends before it.
  list.AddFileRow("/o/3", 0, 1, Language::kEnglish);
  list.SetStatus(0, RowStatus::kProcessing, Language::kRussian);
  list.AddFileRow("/o/4", 0, 1, Language::kEnglish);
  // Row 3 is itself the pending append, so the observer must hear "inserted 3+1" before "changed
  // 3", or it would be told of a row it does not know.
  list.SetPath(3, "/o/00000001");
  list.AddFileRow("/o/5", 0, 1, Language::kEnglish);
  list.RemoveRow(1);
  // The removal left four rows, so this one is again reported at index 4. The count of rows
  // already told must therefore drop with each removal, or this append would be missed.
  list.AddFileRow("/o/6", 0, 1, Language::kEnglish);
  list.FlushInserted();
  list.AddFileRow("/o/7", 0, 1, Language::kEnglish);
  list.Clear();
  list.SetStatus(0, RowStatus::kFilled, Language::kEnglish);  // no row: nothing

  EXPECT_THAT(
      observer.events,
      ElementsAre("inserted 0+2", "inserted 2+1", "changed 0", "inserted 3+1",
                  "changed 3", "inserted 4+1", "removed 1", "inserted 4+1",
                  "inserted 5+1", "cleared"));
}

TEST(FileListTest, RemovalsAndClearReturnToTheStartState) {
  FileList list;
  list.AddFileRow("/c/a", kAttrReadOnly, 5, Language::kEnglish);
  list.AddFileRow("/c/b", 0, 6, Language::kEnglish);
  list.RemoveRow(0);
  list.RemoveRow(0);
  EXPECT_EQ(list.totals().row_count, 0u);
  EXPECT_EQ(list.totals().read_only_count, 0u);
  EXPECT_EQ(list.totals().total_size, 0u);
  EXPECT_EQ(list.table().size(), 0u);

  // The same path and size go in again so that Clear is held to the same end state as removing the
  // rows one by one.
  list.AddFileRow("/c/a", kAttrReadOnly, 5, Language::kEnglish);
  list.Clear();
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.totals().row_count, 0u);
  EXPECT_EQ(list.totals().read_only_count, 0u);
  EXPECT_EQ(list.totals().total_size, 0u);
  EXPECT_EQ(list.table().size(), 0u);
  EXPECT_EQ(list.AddFileRow("/c/a", 0, 5, Language::kEnglish),
            AddResult::kAdded);
}

}  // namespace
}  // namespace quilvarden
