// The walker's own thread: what it finds reaches the window's thread in
// walk order, one posted batch at a time; a cancelled walk hands nothing
// more on and is let go of once its file system answers; a window that does
// not take what was found holds the walk back.

#include "core/engine/drop_walker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "test_support/fake_env.h"
#include "test_support/row_summary.h"
#include "test_support/slow_env.h"

namespace quilvarden {
namespace {

using ::testing::ElementsAreArray;

// The window's thread's queue: tasks wait until the test runs them.
class WindowQueue : public UiPost {
 public:
  void Post(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(mu_);
    tasks_.push_back(std::move(task));
    most_ = std::max(most_, tasks_.size());
    ready_.notify_all();
  }
  // Runs the next task; false when none came within ten seconds.
  bool RunOne() {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mu_);
      if (!ready_.wait_for(lock, std::chrono::seconds(10),
                           [this] { return !tasks_.empty(); })) {
        return false;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
    return true;
  }
  size_t waiting() {
    std::lock_guard<std::mutex> lock(mu_);
    return tasks_.size();
  }
  size_t most() {
    std::lock_guard<std::mutex> lock(mu_);
    return most_;
  }

 private:
  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  size_t most_ = 0;
};

// What reached `deliver`: every batch, and whether the last came.
struct Received {
  std::vector<size_t> batch_sizes;
  FileList list;
  DropReport report;
  bool last = false;

  DropWalker::Deliver Take() {
    return [this](WalkBatch batch, bool is_last) {
      EXPECT_FALSE(last) << "nothing after the last batch";
      batch_sizes.push_back(batch.files().size());
      AppendFound(list, std::move(batch), Language::kEnglish, &report);
      last = is_last;
    };
  }
};

// Folders of files enough for several batches.
void MakeWideTree(FakeEnv& env, int folders, int files) {
  for (int folder = 0; folder < folders; ++folder) {
    for (int file = 0; file < files; ++file) {
      env.AddFile("/w/d" + std::to_string(folder) + "/f" + std::to_string(file),
                  "x");
    }
  }
  env.AddSymlink("/w/link", "/w/d0");
}

bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(ThreadDropWalkerTest, PartsArriveInWalkOrderOnePostedAtATime) {
  FakeEnv env;
  MakeWideTree(env, 3, 5000);
  FileList direct;
  const DropReport expected =
      AcceptDrop(env, direct, {"/w", "/nowhere"}, Language::kEnglish);

  WindowQueue window;
  ThreadDropWalker walker(env, window);
  Received received;
  walker.Start({"/w", "/nowhere"}, received.Take());
  while (!received.last) ASSERT_TRUE(window.RunOne());

  EXPECT_THAT(RowPaths(received.list), ElementsAreArray(RowPaths(direct)));
  EXPECT_EQ(received.report.added, expected.added);
  EXPECT_EQ(received.report.links, 1u);
  EXPECT_EQ(received.report.missing, 1u);
  for (size_t size : received.batch_sizes) {
    EXPECT_LE(size, DropWalker::kDeliveryFiles);
  }
  EXPECT_EQ(window.most(), 1u) << "posted batches never pile up";
  EXPECT_TRUE(WaitFor([&] { return !walker.busy(); }));
}

// A walk cancelled inside a call that does not return: nothing more of it
// is handed on, not even the batch already posted; once the call returns,
// the walker lets go, and the next walk runs as any other.
TEST(ThreadDropWalkerTest, ACancelledWalkHandsNothingOnAndIsLetGoOf) {
  FakeEnv fake;
  MakeWideTree(fake, 2, 3);
  SlowEnv env(fake, std::chrono::milliseconds(0));
  WindowQueue window;
  ThreadDropWalker walker(env, window);
  Received received;
  env.HoldFolders();
  walker.Start({"/nowhere", "/w"}, received.Take());
  ASSERT_TRUE(env.WaitForHeldFolderCall());
  ASSERT_EQ(window.waiting(), 1u) << "the missing item, on its way";
  const uint64_t steps = walker.Progress().steps;

  bool let_go = false;
  EXPECT_TRUE(walker.Cancel([&] { let_go = true; }));
  EXPECT_TRUE(walker.busy());
  ASSERT_TRUE(window.RunOne());
  EXPECT_TRUE(received.batch_sizes.empty());
  EXPECT_EQ(walker.Progress().steps, steps) << "it waits inside the call";

  env.ReleaseFolders();
  ASSERT_TRUE(window.RunOne());
  EXPECT_TRUE(let_go);
  EXPECT_FALSE(walker.busy());
  EXPECT_EQ(window.waiting(), 0u);
  EXPECT_TRUE(received.batch_sizes.empty());

  Received again;
  walker.Start({"/w"}, again.Take());
  while (!again.last) ASSERT_TRUE(window.RunOne());
  EXPECT_EQ(again.list.size(), 6u);
  ASSERT_TRUE(WaitFor([&] { return !walker.busy(); }));
  EXPECT_FALSE(walker.Cancel([] { ADD_FAILURE() << "nothing to let go of"; }));
}

// Later finds are gathered before they are posted, so as not to wake the
// window for every folder; what was found before a call that does not
// return reaches the window as soon as it asks (at its next poll).
TEST(ThreadDropWalkerTest, WhatWasFoundBeforeAStallReachesTheWindowOnAsking) {
  FakeEnv fake;
  fake.AddFile("/first", "1");
  fake.AddFile("/w1/f", "2");
  fake.AddFile("/w2/g", "3");
  SlowEnv env(fake, std::chrono::milliseconds(0));
  WindowQueue window;
  ThreadDropWalker walker(env, window);
  Received received;
  env.HoldFolders();
  walker.Start({"/first", "/w1", "/w2"}, received.Take());
  ASSERT_TRUE(env.WaitForHeldFolderCall());  // the listing of /w1
  ASSERT_TRUE(window.RunOne());
  EXPECT_THAT(RowPaths(received.list), ElementsAreArray({"/first"}));
  env.AllowFolderCalls(1);
  ASSERT_TRUE(env.WaitForHeldFolderCall(1));  // the listing of /w2
  EXPECT_EQ(window.waiting(), 0u) << "/w1/f is gathered";
  walker.Flush();
  ASSERT_TRUE(window.RunOne());
  EXPECT_THAT(RowPaths(received.list), ElementsAreArray({"/first", "/w1/f"}));
  EXPECT_FALSE(received.last);
  env.ReleaseFolders();
  while (!received.last) ASSERT_TRUE(window.RunOne());
  EXPECT_EQ(received.list.size(), 3u);
}

// While the window's thread does not take what was found, the walk stops
// once more than its budget of files waits, and says it waits for the
// window; it goes on as the window takes them, and a walker that goes
// meanwhile does not wait for the window.
TEST(ThreadDropWalkerTest, AWindowThatDoesNotTakeHoldsTheWalkBack) {
  FakeEnv env;
  MakeWideTree(env, 6, 10);
  WindowQueue window;
  Received received;
  {
    ThreadDropWalker walker(env, window, /*waiting_files=*/15);
    walker.Start({"/w"}, received.Take());
    ASSERT_TRUE(WaitFor([&] { return walker.Progress().waiting_for_window; }));
    const uint64_t steps = walker.Progress().steps;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(walker.Progress().steps, steps);
    EXPECT_LT(steps, 8u) << "the walk did not run to its end";
    while (!received.last) ASSERT_TRUE(window.RunOne());
    EXPECT_EQ(received.list.size(), 60u);

    Received stopped;
    walker.Start({"/w"}, stopped.Take());
    ASSERT_TRUE(WaitFor([&] { return walker.Progress().waiting_for_window; }));
  }
}

}  // namespace
}  // namespace quilvarden
