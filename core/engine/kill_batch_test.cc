// Batches of small files over the in-memory Env: the order of writes and
// flushes, a failed write or flush, a stop in the middle of a batch, and the
// rename counter carried from file to file.

#include "core/engine/kill_batch.h"

#include <deque>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/listed_location.h"

namespace quilvarden {
namespace {

class KillBatchTest : public ::testing::Test {
 protected:
  KillBatchTest() : fill_(env_) {
    env_.OfferFileSystemSync(true);
    fill_.BuildFillPool();
  }

  // Files /d/f0.../d/f<n-1> of 100 bytes each, and a job for each.
  void AddFiles(int n, int passes, bool delete_files) {
    for (int i = 0; i < n; ++i) {
      const std::string path = "/d/f" + std::to_string(i);
      env_.AddFile(path, std::string(100, static_cast<char>('a' + i)));
      KillJob job;
      job.row.path = path;
      job.row.size = 100;
      job.row.origin = OriginOf(env_, path);
      job.passes = passes;
      job.message = "msg";
      job.delete_files = delete_files;
      jobs_.push_back(job);
    }
    env_.ClearEvents();
  }

  // Runs the jobs as one batch; `keep_going` answers as given.
  void Run(const KeepGoing& keep_going = {}) {
    KillJob first = jobs_.front();
    jobs_.pop_front();
    RunKillBatch(
        env_, fill_, first,
        [this](KillJob* job) {
          if (jobs_.empty()) return false;
          *job = jobs_.front();
          jobs_.pop_front();
          return true;
        },
        [this](const KillJobOutcome& outcome) { outcomes_.push_back(outcome); },
        {}, keep_going);
  }

  std::vector<RowStatus> Statuses() const {
    std::vector<RowStatus> statuses;
    for (const KillJobOutcome& outcome : outcomes_) {
      statuses.push_back(outcome.status);
    }
    return statuses;
  }

  FakeEnv env_;
  FillPool fill_;
  std::deque<KillJob> jobs_;
  std::vector<KillJobOutcome> outcomes_;
};

// Every pass of every file is written before the one flush of that pass,
// and no pass is written before the flush of the pass before it; the names
// are changed after the last pass and made durable by one more flush. No
// file is synced on its own.
TEST_F(KillBatchTest, EachPassOfEveryFileIsFlushedOnceBeforeTheNext) {
  AddFiles(3, 2, /*delete_files=*/true);
  Run();
  std::vector<std::string> calls;
  for (const FakeEvent& e : env_.events()) {
    switch (e.op) {
      case FakeOp::kWrite:
        calls.push_back("w" + e.path.substr(e.path.size() - 1));
        break;
      case FakeOp::kFileSystemSync:
        calls.push_back("flush");
        break;
      case FakeOp::kRename:
        calls.push_back("rename");
        break;
      case FakeOp::kDelete:
        calls.push_back("delete");
        break;
      case FakeOp::kSync:
      case FakeOp::kFolderSync:
        calls.push_back("own sync");
        break;
      default:
        break;
    }
  }
  // Each 100-byte pass is the message and the block's first bytes.
  const std::vector<std::string> expected = {
      "w0",     "w0",     "w1",     "w1",     "w2",     "w2",     "flush",
      "w0",     "w0",     "w1",     "w1",     "w2",     "w2",     "flush",
      "rename", "delete", "rename", "delete", "rename", "delete", "flush"};
  EXPECT_EQ(calls, expected);
  ASSERT_EQ(outcomes_.size(), 3u);
  for (const KillJobOutcome& outcome : outcomes_) {
    EXPECT_TRUE(outcome.deleted);
    EXPECT_EQ(outcome.status, RowStatus::kFilled);
  }
  EXPECT_TRUE(env_.Names("/d").empty());
}

// A failed write ends only its own file; a failed flush every file that
// relied on it, which then keep their names.
TEST_F(KillBatchTest, AFailedWriteFailsItsFileAndAFailedFlushTheBatch) {
  struct Case {
    const char* name;
    bool fail_write_of_f1;
    bool fail_flush;
    std::vector<RowStatus> statuses;
    std::vector<std::string> names_left;
  };
  const Case cases[] = {
      {"write",
       true,
       false,
       {RowStatus::kFilled, RowStatus::kWriteError, RowStatus::kFilled},
       {"f1"}},
      {"flush",
       false,
       true,
       {RowStatus::kWriteError, RowStatus::kWriteError, RowStatus::kWriteError},
       {"f0", "f1", "f2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.ClearFaults();
    env_.Remove("/d");
    outcomes_.clear();
    AddFiles(3, 1, /*delete_files=*/true);
    if (c.fail_write_of_f1) {
      WriteFault fault;
      fault.at_call = 1;
      env_.FailWrites("/d/f1", fault);
    }
    if (c.fail_flush) {
      env_.FailOp(FakeOp::kFileSystemSync, "/d/f0", FsStatus::kIoError, 1);
    }
    Run();
    EXPECT_EQ(Statuses(), c.statuses);
    EXPECT_EQ(env_.Names("/d"), c.names_left);
  }
}

// A stop while the batch gathers: the files already taken have their
// first pass written but not flushed and show kStopped under their own
// names; the files not yet taken are left to the caller, untouched.
TEST_F(KillBatchTest, AStopInTheMiddleLeavesTheRestUntaken) {
  AddFiles(5, 2, /*delete_files=*/true);
  int asked = 0;
  // Asked once per 100-byte pass (after the message): the stop comes in
  // file 1's first pass.
  Run([&asked] { return ++asked < 2; });
  EXPECT_EQ(Statuses(),
            (std::vector<RowStatus>{RowStatus::kStopped, RowStatus::kStopped}));
  EXPECT_EQ(jobs_.size(), 3u);
  for (const KillJobOutcome& outcome : outcomes_) EXPECT_FALSE(outcome.renamed);
  for (const FakeEvent& e : env_.events()) {
    EXPECT_NE(e.op, FakeOp::kFileSystemSync);
    EXPECT_NE(e.path, "/d/f2");
  }
  EXPECT_EQ(env_.Content("/d/f2"), std::string(100, 'c'));
  EXPECT_EQ(env_.Names("/d").size(), 5u);
}

// Kept files are renamed in turn, each counter following the one before,
// and the names are shown only once the flush after them succeeded.
TEST_F(KillBatchTest, KeptFilesTakeTheCounterInTurn) {
  AddFiles(3, 1, /*delete_files=*/false);
  jobs_.front().rename_counter = 6;
  Run();
  ASSERT_EQ(outcomes_.size(), 3u);
  for (size_t i = 0; i < outcomes_.size(); ++i) {
    EXPECT_EQ(outcomes_[i].status, RowStatus::kFilled);
    EXPECT_EQ(outcomes_[i].rename_counter, 7 + i);
    EXPECT_EQ(outcomes_[i].new_path, "/d/0000000" + std::to_string(7 + i));
  }
  EXPECT_EQ(env_.Names("/d"),
            (std::vector<std::string>{"00000007", "00000008", "00000009"}));
}

}  // namespace
}  // namespace quilvarden
