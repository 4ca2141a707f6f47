// Drops of real folder trees through the system's own Env, and the walk
// order and queue rules through the in-memory Env.

#include "core/filelist/drop_intake.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/filelist/file_list.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/real_folder.h"
#include "test_support/row_summary.h"
#ifndef _WIN32
#include "platform/posix/posix_env.h"
#include "test_support/real_files.h"
#endif

namespace quilvarden {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Five times 1024 * 1024 * 1024, which is past the 4294967296 values that 32 bits can hold: a size
// cut to 32 bits on its way into a row would show as 1073741824 and fail the case.
constexpr uint64_t kFiveGiB = 5368709120u;

// One listed row as the tests compare it.
struct Row {
  std::string path;
  uint64_t size;
  bool hidden;
  bool operator==(const Row& other) const {
    return path == other.path && size == other.size && hidden == other.hidden;
  }
  // Orders by path alone, while == compares all three fields. That is enough for sorting both
  // sides before they are compared, because a case names each path once.
  bool operator<(const Row& other) const { return path < other.path; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// PrintToString escapes bytes that would garble a failure message, such as the line break in one
// of the cases below.
void PrintTo(const Row& row, std::ostream* out) {
  *out << "{\"" << ::testing::PrintToString(row.path) << "\", " << row.size
       << (row.hidden ? ", hidden}" : "}");
}

// What a drop did: the rows in list order, the report and the totals.
struct Outcome {
  std::vector<Row> rows;
  DropReport report;
  ListTotals totals;
};

// Copies what the tests compare out of the list, so that an Outcome outlives the FileList it came
// from; in DropThrough that list ends with the call.
Outcome Summarise(const FileList& list, const DropReport& report) {
  Outcome outcome;
  for (size_t i = 0; i < list.size(); ++i) {
    const FileRow& row = list.row(i);
    outcome.rows.push_back(
        {row.path, row.size, (row.attributes & kAttrHidden) != 0});
  }
  outcome.report = report;
  outcome.totals = list.totals();
  return outcome;
}

// Starts from an empty list on each call, so the totals describe this one drop and no row of an
// earlier drop can count as a duplicate.
Outcome DropThrough(Env& env, const std::vector<std::string>& paths) {
  FileList list;
  const DropReport report = AcceptDrop(env, list, paths, Language::kEnglish);
  return Summarise(list, report);
}

// --- Carrying an Outcome out of a child process, as an ordinary user. ---
#ifndef _WIN32

void PutNumber(std::string* out, uint64_t value) {
  // Appends the eight bytes in the machine's own order. That works because the child that writes
  // them and the parent that reads them run on the same machine.
  out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The inverse of PutNumber. With fewer than eight bytes left it yields 0 and still moves `at` on,
// so further reads past the end yield 0 as well.
uint64_t TakeNumber(const std::string& in, size_t* at) {
  uint64_t value = 0;
  if (*at + sizeof value <= in.size()) {
    std::copy(in.data() + *at, in.data() + *at + sizeof value,
              reinterpret_cast<char*>(&value));
  }
  *at += sizeof value;
  return value;
}

// Writes ten numbers and then the rows, with no tags or field names. Decode relies on the position
// alone, so a field added, removed or moved here needs the same change there.
std::string Encode(const Outcome& outcome) {
  std::string out;
  const DropReport& r = outcome.report;
  // The casts give the braced list a single element type, which the loop needs to deduce it; the
  // bool and the size_t counts would not match otherwise.
  for (uint64_t v :
       {uint64_t{r.added}, uint64_t{r.table_full}, uint64_t{r.links},
        uint64_t{r.special}, uint64_t{r.unreadable}, uint64_t{r.missing},
        uint64_t{outcome.totals.row_count},
        uint64_t{outcome.totals.read_only_count}, outcome.totals.total_size,
        uint64_t{outcome.rows.size()}}) {
    PutNumber(&out, v);
  }
  for (const Row& row : outcome.rows) {
    // The length goes first because a path may hold any byte, line breaks included, so no
    // separator could mark its end. A row "/t/f" of size 2 takes 8 + 4 + 8 + 8 = 28 bytes.
    PutNumber(&out, row.path.size());
    out.append(row.path);
    PutNumber(&out, row.size);
    PutNumber(&out, row.hidden);
  }
  return out;
}

// Reads the fields in the order Encode wrote them. Empty input gives an Outcome of zeros: the ten
// reads yield 0, so the row count is 0 and the loop does not run.
Outcome Decode(const std::string& in) {
  Outcome outcome;
  size_t at = 0;
  DropReport& r = outcome.report;
  r.added = TakeNumber(in, &at);
  r.table_full = TakeNumber(in, &at) != 0;
  r.links = TakeNumber(in, &at);
  r.special = TakeNumber(in, &at);
  r.unreadable = TakeNumber(in, &at);
  r.missing = TakeNumber(in, &at);
  outcome.totals.row_count = TakeNumber(in, &at);
  outcome.totals.read_only_count = TakeNumber(in, &at);
  outcome.totals.total_size = TakeNumber(in, &at);
  const uint64_t rows = TakeNumber(in, &at);
  // The second condition ends the loop once the input is used up, even when the row count promises
  // more.
  for (uint64_t i = 0; i < rows && at < in.size(); ++i) {
    Row row;
    const uint64_t length = TakeNumber(in, &at);
    row.path = in.substr(at, length);
    at += length;
    row.size = TakeNumber(in, &at);
    row.hidden = TakeNumber(in, &at) != 0;
    outcome.rows.push_back(row);
  }
  return outcome;
}

// Runs the drop as an ordinary user, so that folder permissions hold: as
// root, in a forked child that gives up root for uid and gid 65534.
Outcome DropAsOrdinaryUser(const std::vector<std::string>& paths) {
  // Only a string comes back from the child, and the list it fills stays in its own memory, so the
  // Outcome is encoded there and decoded here. The PosixEnv is made inside the lambda and so
  // belongs to the child.
  const std::optional<std::string> data = RunUnprivilegedForOutput([&paths] {
    PosixEnv env{PosixEnvOptions()};
    return Encode(DropThrough(env, paths));
  });
  // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value. After a
  // failure the caller goes on with the all-zero Outcome of an empty string.
  EXPECT_TRUE(data.has_value()) << "the unprivileged child failed";
  return Decode(data.value_or(""));
}
#endif  // _WIN32

// A fresh folder on the system's disk (one that uid 65534 can read, on
// POSIX), removed with everything in it, unreadable folders included.
class TempTree {
 public:
  // The full path of `relative` ('/' between its components); "" is the
  // root itself.
  std::string At(const std::string& relative) const {
    return root_.At(relative);
  }
  Env& env() { return root_.env(); }

  // A failed ASSERT in this and the other helpers leaves just the helper: the test is marked as
  // failed, but the case's build function goes on with its next step.
  void Folder(const std::string& relative) {
    ASSERT_TRUE(root_.MakeFolders(At(relative))) << relative;
  }
  void File(const std::string& relative, const std::string& content) {
    ASSERT_TRUE(root_.WriteFile(At(relative), content)) << relative;
  }
  void Sparse(const std::string& relative, uint64_t size) {
    ASSERT_TRUE(root_.MakeSparse(At(relative), size, "")) << relative;
  }
  // Hidden as the system tells it: on POSIX by the name alone.
  void Hide(const std::string& relative) {
    ASSERT_TRUE(root_.Hide(At(relative))) << relative;
  }
#ifndef _WIN32
  // Takes the link first and the target second, the other way round from MakeSymlink. The target
  // does not go through At, so ".." stays relative to the link's folder; a case that wants a full
  // path calls At itself.
  void Link(const std::string& relative, const std::string& target) {
    ASSERT_TRUE(MakeSymlink(target, At(relative))) << relative;
  }
  void Fifo(const std::string& relative) {
    ASSERT_TRUE(MakeFifo(At(relative), 0644));
  }
  // Neither listable nor searchable by an ordinary user.
  void Lock(const std::string& relative) { SetMode(At(relative), 0); }
#endif

 private:
  RealFolder root_;
};

// One tree to build, what to drop from it and what must come out. The paths are relative because
// the tree's root is not known until the test runs.
struct WalkCase {
  const char* name;
  std::function<void(TempTree&)> build;
  std::vector<std::string> drop;  // relative to the tree's root
  std::vector<Row> rows;          // paths relative to the root, any order
  DropReport left_out;            // links, special, unreadable, missing
  // Needed where a case relies on folder permissions, which root passes by. Windows builds do not
  // read it.
  bool as_ordinary_user = false;
};

// Without this GoogleTest would print a failing parameter as raw bytes, since WalkCase has no
// other printer.
void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

class WalkRealTreeTest : public ::testing::TestWithParam<WalkCase> {};

// Builds the case's tree, drops its items and compares rows, counts and totals. The expected count
// and total size are worked out from the case's rows, so a file listed twice shows up in three
// places: the rows, `added` and the totals.
TEST_P(WalkRealTreeTest, ListsExactlyTheRegularFiles) {
  const WalkCase& c = GetParam();
  TempTree tree;
  c.build(tree);
  std::vector<std::string> drop;
  for (const std::string& item : c.drop) drop.push_back(tree.At(item));

#ifndef _WIN32
  Outcome outcome = c.as_ordinary_user ? DropAsOrdinaryUser(drop)
                                       : DropThrough(tree.env(), drop);
#else
  Outcome outcome = DropThrough(tree.env(), drop);
#endif

  std::vector<Row> expected;
  uint64_t expected_size = 0;
  for (const Row& row : c.rows) {
    expected.push_back({tree.At(row.path), row.size, row.hidden});
    expected_size += row.size;
  }
  // A real folder may list its entries in any order, so both sides are sorted first. The order of
  // the walk is checked by the WalkOrderTest tests on the in-memory Env.
  std::sort(expected.begin(), expected.end());
  std::sort(outcome.rows.begin(), outcome.rows.end());
  EXPECT_EQ(outcome.rows, expected);
  EXPECT_EQ(outcome.report.added, expected.size());
  EXPECT_FALSE(outcome.report.table_full);
  EXPECT_EQ(outcome.report.links, c.left_out.links);
  EXPECT_EQ(outcome.report.special, c.left_out.special);
  EXPECT_EQ(outcome.report.unreadable, c.left_out.unreadable);
  EXPECT_EQ(outcome.report.missing, c.left_out.missing);
  EXPECT_EQ(outcome.totals.row_count, expected.size());
  EXPECT_EQ(outcome.totals.total_size, expected_size);
}

// Fills the four counts that the real-tree test compares, in the order links, special, unreadable,
// missing. The other fields keep their defaults.
DropReport LeftOut(size_t links, size_t special, size_t unreadable,
                   size_t missing) {
  DropReport report;
  report.links = links;
  report.special = special;
  report.unreadable = unreadable;
  report.missing = missing;
  return report;
}

// Has to stay above kWalkCases, whose initialiser uses it: within one source file such objects are
// built from top to bottom.
const std::string kLongName(200, 'n');

const WalkCase kWalkCases[] = {
    {"NestedFolders",
     [](TempTree& t) {
       t.Folder("x/sub/deeper");
       t.File("x/a.txt", "abc");
       t.File("x/sub/b.txt", "hello");
       t.File("x/sub/deeper/empty", "");
     },
     {"x"},
     {{"x/a.txt", 3, false},
      {"x/sub/b.txt", 5, false},
      {"x/sub/deeper/empty", 0, false}},
     LeftOut(0, 0, 0, 0)},
    {"HiddenEntriesAreListed",
     [](TempTree& t) {
       t.Folder("x/.ssh");
       t.Folder("x/.git/objects");
       t.File("x/.env", "KEY=1");
       // Hidden is a property of the entry itself and does not pass down from its folder: .env is
       // expected hidden, while id_ed25519 is not, although it lies in .ssh.
       t.Hide("x/.env");
       t.File("x/.ssh/id_ed25519", "secret");
       t.File("x/.git/objects/ab", "zz");
     },
     {"x"},
     {{"x/.env", 5, true},
      {"x/.ssh/id_ed25519", 6, false},
      {"x/.git/objects/ab", 2, false}},
     LeftOut(0, 0, 0, 0)},
    {"EmptyFolder",
     [](TempTree& t) { t.Folder("x"); },
     {"x"},
     {},
     LeftOut(0, 0, 0, 0)},
    {"SparseFileOfFiveGiB",
     [](TempTree& t) {
       t.Folder("x");
       // Sparse, so the file reports its full size without the test having to write 5 GiB. It is
       // also dropped both by itself and through its folder, and must still give one row.
       t.Sparse("x/big", kFiveGiB);
       t.File("x/small", "1");
     },
     {"x", "x/big"},
     {{"x/big", kFiveGiB, false}, {"x/small", 1, false}},
     LeftOut(0, 0, 0, 0)},
    {"LongPathsAreNotShortened",
     [](TempTree& t) {
       // Each name has 200 bytes, within the usual limit of 255 for one name, but the relative
       // path comes to 2 + 200 + 1 + 200 + 1 + 200 = 604, well past the 260 characters of the
       // classic Windows path limit.
       t.Folder("x/" + kLongName + "/" + kLongName);
       t.File("x/" + kLongName + "/" + kLongName + "/" + kLongName, "long");
     },
     {"x"},
     {{"x/" + kLongName + "/" + kLongName + "/" + kLongName, 4, false}},
     LeftOut(0, 0, 0, 0)},
    {"DuplicatesAreListedOnce",
     [](TempTree& t) {
       // The five drops below lead to x/sub/f five times and to x/g twice, yet two rows of 5 bytes
       // in total are expected. Repeats are not counted as left out either.
       t.Folder("x/sub");
       t.File("x/sub/f", "four");
       t.File("x/g", "g");
     },
     // The same file twice, a file with its folder, the folder twice.
     {"x/sub/f", "x/sub/f", "x", "x/", "x/sub"},
     {{"x/sub/f", 4, false}, {"x/g", 1, false}},
     LeftOut(0, 0, 0, 0)},
    {"MissingDroppedItems",
     [](TempTree& t) { t.File("f", "f"); },
     {"gone", "gone/", "f/inner", "f"},
     {{"f", 1, false}},
     LeftOut(0, 0, 0, 3)},
    {"NamesBeyondAsciiKeepTheirBytes",
     [](TempTree& t) {
       t.Folder("x/\xD0\xB4 dir");
       t.File("x/\xE2\x82\xAC", "1");
       // The percent sign is there because it would be altered if a path were ever used as a
       // printf-style format.
       t.File("x/\xD0\xB4 dir/100% \xD0\xB4", "22");
     },
     {"x"},
     {{"x/\xE2\x82\xAC", 1, false}, {"x/\xD0\xB4 dir/100% \xD0\xB4", 2, false}},
     LeftOut(0, 0, 0, 0)},
#ifndef _WIN32
    // Windows has no FIFOs and no bytes beyond text in names; Wine shows
    // a symlink as the entry it leads to and has no ordinary user to
    // refuse a folder to. The in-memory Env covers the core's side.
    {"SymlinksToOutsideAreNeverFollowed",
     [](TempTree& t) {
       t.Folder("outside/dir");
       t.File("outside/secret", "s");
       t.File("outside/dir/inner", "i");
       t.Folder("x");
       t.File("x/own", "o");
       // Links are counted each time they are met, not once per link: the walk of x meets to_file
       // and to_dir, and the three links dropped directly add three more, which makes 5.
       t.Link("x/to_file", t.At("outside/secret"));
       t.Link("x/to_dir", t.At("outside/dir"));
     },
     // The links dropped themselves, bare and with a trailing slash (which
     // would resolve the link), are not followed either.
     {"x", "x/to_dir", "x/to_dir/", "x/to_file"},
     {{"x/own", 1, false}},
     LeftOut(5, 0, 0, 0)},
    {"SymlinkLoops",
     [](TempTree& t) {
       t.Folder("x/sub");
       t.File("x/sub/f", "f");
       // Followed, this link would lead from x/sub back to x and the walk would go round for ever.
       // The next one names itself and can't be resolved at all.
       t.Link("x/sub/up", "..");
       t.Link("x/self", "self");
     },
     {"x"},
     {{"x/sub/f", 1, false}},
     LeftOut(2, 0, 0, 0)},
    {"FifoIsNeverOpened",
     [](TempTree& t) {
       t.Folder("x");
       // Opening a FIFO for reading normally blocks until a writer comes, so a walk that opened it
       // would hang here. It is counted twice, once inside x and once dropped directly.
       t.Fifo("x/pipe");
       t.File("x/f", "f");
     },
     {"x", "x/pipe"},
     {{"x/f", 1, false}},
     LeftOut(0, 2, 0, 0)},
    {"UnreadableSubfolderIsCounted",
     [](TempTree& t) {
       t.Folder("x/open");
       t.Folder("x/locked");
       t.File("x/open/f", "ff");
       t.File("x/locked/g", "g");
       // Locking comes last, because an ordinary user could not create g in the folder afterwards.
       // The locked folder counts as one unreadable item, and the file in it is not counted on
       // top.
       t.Lock("x/locked");
     },
     {"x"},
     {{"x/open/f", 2, false}},
     LeftOut(0, 0, 1, 0),
     true},
    {"ItemInUnreadableFolderIsCountedMissing",
     [](TempTree& t) {
       t.Folder("x/locked");
       t.File("x/locked/g", "g");
       // The two drops fail for different reasons. x/locked itself can be found through x, but its
       // listing is refused, so it is unreadable; finding g needs search permission on x/locked,
       // so g counts as missing.
       t.Lock("x/locked");
     },
     {"x/locked", "x/locked/g"},
     {},
     LeftOut(0, 0, 1, 1),
     true},
    {"OddNamesKeepTheirBytes",
     [](TempTree& t) {
       // The space after \xFF matters to the compiler too: a hex escape takes in all the hex
       // digits that follow, and the "d" of "dir" is one.
       t.Folder("x/\xFF dir");
       t.File("x/\xFF", "1");
       t.File("x/line\nbreak", "22");
       t.File("x/\xFF dir/100% \xD0\xB4", "333");
     },
     {"x"},
     {{"x/\xFF", 1, false},
      {"x/line\nbreak", 2, false},
      {"x/\xFF dir/100% \xD0\xB4", 3, false}},
     LeftOut(0, 0, 0, 0)},
#endif  // _WIN32
};

INSTANTIATE_TEST_SUITE_P(Cases, WalkRealTreeTest,
                         ::testing::ValuesIn(kWalkCases),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                           // The name becomes part of the test's name, so it has to be unique
                           // among the cases and made of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// --- The in-memory Env: order rules, queue growth, full table. ---

class CountingObserver : public FileListObserver {
 public:
  // Keeps the announced range as {first, count}, so a test can tell one batch of 8 rows from 8
  // batches of one.
  void RowsInserted(size_t first, size_t count) override {
    batches.push_back({first, count});
  }
  void RowChanged(size_t) override {}
  void RowRemoved(size_t) override {}
  void RowsCleared() override {}
  std::vector<std::pair<size_t, size_t>> batches;
};

// Listing /X puts P, Q and R in slots 0, 1 and 2. P is taken from slot 0, which frees it, so P1
// goes into 0 and P2 into the new slot 3. The walk then takes P1, Q, R and P2, and turns to /loose
// after /X is done.
TEST(WalkOrderTest, NewFolderTakesLowestFreeSlotWalkTakesLowestOccupied) {
  FakeEnv env;
  env.AddFile("/X/x1", "1");
  env.AddFolder("/X/P");
  env.AddFile("/X/x2", "2");
  env.AddFolder("/X/Q");
  env.AddFolder("/X/R");
  env.AddFile("/X/P/p", "p");
  env.AddFolder("/X/P/P1");
  env.AddFolder("/X/P/P2");
  env.AddFile("/X/P/P1/p1", "p1");
  env.AddFile("/X/P/P2/p2", "p2");
  env.AddFile("/X/Q/q", "q");
  env.AddFile("/X/R/r", "r");
  env.AddFile("/loose", "loose");
  FileList list;
  CountingObserver observer;
  list.SetObserver(&observer);
  // Clears what was recorded up to here, so that the loop at the end judges the drop alone.
  env.ClearEvents();

  const DropReport report =
      AcceptDrop(env, list, {"/X", "/loose"}, Language::kEnglish);

  EXPECT_THAT(RowPaths(list),
              ElementsAre("/X/x1", "/X/x2", "/X/P/p", "/X/P/P1/p1", "/X/Q/q",
                          "/X/R/r", "/X/P/P2/p2", "/loose"));
  EXPECT_EQ(report.added, 8u);
  EXPECT_FALSE(report.AnyLeftOut());
  // One batch for the whole drop.
  EXPECT_THAT(observer.batches,
              ElementsAre(std::make_pair(size_t{0}, size_t{8})));
  // Sizes come from the listing: no file is opened.
  for (const FakeEvent& event : env.events()) {
    EXPECT_TRUE(
        event.op == FakeOp::kGetInfo || event.op == FakeOp::kListFolder ||
        event.op == FakeOp::kOpenTree || event.op == FakeOp::kOpenFolder)
        << event.path;
  }
}

TEST(WalkOrderTest, QueueGrowsPastAnyNumberOfWaitingFolders) {
  // 300 folders wait at once; the first of them adds two more, which take
  // the freed slot 0 and a new slot past all the others.
  FakeEnv env;
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    char name[16];
    snprintf(name, sizeof name, "S%03d", i);
    env.AddFile(std::string("/W/") + name + "/f", "f");
  }
  // With S000 to S299 in slots 0 to 299, taking S000 frees slot 0 for T0, and T1 gets slot 300. T0
  // is therefore walked right after S000 and T1 after S299, which is the order built in
  // `expected`.
  env.AddFile("/W/S000/T0/t", "t");
  env.AddFile("/W/S000/T1/t", "t");
  expected.push_back("/W/S000/f");
  expected.push_back("/W/S000/T0/t");
  for (int i = 1; i < 300; ++i) {
    char name[16];
    snprintf(name, sizeof name, "S%03d", i);
    expected.push_back(std::string("/W/") + name + "/f");
  }
  expected.push_back("/W/S000/T1/t");
  FileList list;

  const DropReport report = AcceptDrop(env, list, {"/W"}, Language::kEnglish);

  EXPECT_THAT(RowPaths(list), ElementsAreArray(expected));
  EXPECT_EQ(report.added, expected.size());
}

// Joining a folder and a name must neither double the slash, as in "//a" for the root, nor keep
// the repeated ones of "/d//".
TEST(WalkOrderTest, FolderPathsEndWithOneSlash) {
  FakeEnv env;
  env.AddFile("/a", "1");
  env.AddFile("/d/b", "22");
  FileList list;
  AcceptDrop(env, list, {"/"}, Language::kEnglish);
  EXPECT_THAT(RowPaths(list), ElementsAre("/a", "/d/b"));

  // A second list, because /d/b is already a row of the first and would be taken for a duplicate
  // there.
  FileList again;
  AcceptDrop(env, again, {"/d//"}, Language::kEnglish);
  EXPECT_THAT(RowPaths(again), ElementsAre("/d/b"));
}

TEST(WalkOrderTest, FullTableStopsTheDropAtOnceAndKeepsEarlierRows) {
  FakeEnv env;
  env.AddFile("/F/a", "1");
  env.AddFolder("/F/sub");
  env.AddFile("/F/b", "22");
  env.AddFile("/F/c", "333");
  env.AddFile("/F/sub/d", "4");
  env.AddFile("/G/e", "5");
  env.AddFile("/h", "6");
  // Room for two paths: /F/a and /F/b fill it and /F/c is the first to be refused. The drop ends
  // there, so neither the waiting folder sub nor /G and /h give rows.
  FileList list(2);
  CountingObserver observer;
  list.SetObserver(&observer);

  DropReport report =
      AcceptDrop(env, list, {"/F", "/G", "/h"}, Language::kEnglish);

  EXPECT_TRUE(report.table_full);
  EXPECT_EQ(report.added, 2u);
  EXPECT_THAT(RowPaths(list), ElementsAre("/F/a", "/F/b"));
  EXPECT_EQ(list.totals().total_size, 3u);
  // AcceptDrop flushes after it leaves its loop, so the view hears of the two rows although the
  // drop was cut short.
  EXPECT_THAT(observer.batches,
              ElementsAre(std::make_pair(size_t{0}, size_t{2})));

  // The next drop starts afresh: once there is room, the rest is taken.
  list.RemoveRow(0);
  // Index 0 again, because the second row moved up when the first was removed.
  list.RemoveRow(0);
  report = AcceptDrop(env, list, {"/G", "/h"}, Language::kEnglish);
  EXPECT_FALSE(report.table_full);
  EXPECT_THAT(RowPaths(list), ElementsAre("/G/e", "/h"));
}

TEST(WalkOrderTest, UnreadableFolderInTheQueueIsSkippedAndCounted) {
  FakeEnv env;
  env.AddFile("/U/a/f", "1");
  env.AddFile("/U/b/g", "2");
  env.AddFile("/U/c/h", "3");
  // Refuses the listing of /U/b alone. Its neighbours wait in the queue before and after it, so
  // the rows show that the walk neither stops at the failure nor loses the folder behind it.
  env.FailOp(FakeOp::kListFolder, "/U/b", FsStatus::kAccessDenied);
  FileList list;
  const DropReport report = AcceptDrop(env, list, {"/U"}, Language::kEnglish);
  EXPECT_THAT(RowPaths(list), ElementsAre("/U/a/f", "/U/c/h"));
  EXPECT_EQ(report.unreadable, 1u);
}

}  // namespace
}  // namespace quilvarden
