// The worker thread over real files: STOP while a large file is written
// slowly, and the outcome handed back to the thread that runs the run.

#include "core/engine/kill_worker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/engine/kill_run.h"
#include "gtest/gtest.h"
#include "test_support/fake_run_view.h"
#include "test_support/listed_location.h"
#include "test_support/real_folder.h"
#include "test_support/slow_env.h"

namespace quilvarden {
namespace {

TEST(KillWorkerFilesTest, StopDuringASlowLargeFileEndsItsWritingAtOnce) {
  RealFolder folder;
  ASSERT_FALSE(folder.path().empty());
  SlowEnv env(folder.env(), std::chrono::milliseconds(20));

  constexpr uint64_t kSize = uint64_t{320} << 20;  // 20 chunks per pass
  const std::string tail = "the tail is never reached";
  const std::string big = folder.At("big");
  const std::string next = folder.At("next");
  ASSERT_TRUE(folder.MakeSparse(big, kSize, tail));
  ASSERT_TRUE(folder.WriteFile(next, "next file"));

  SettingsRecord settings;
  settings.language = Language::kEnglish;
  settings.passes = 3;
  FileList files;
  for (const std::string& path : {big, next}) {
    FileInfo info;
    ASSERT_EQ(env.GetInfo(path, &info), FsStatus::kOk);
    files.AddFileRow(path, info.attributes, info.size, settings.language,
                     OriginOf(env, path));
  }
  FillPool fill(env);
  fill.BuildFillPool();
  FakeRunView view;
  view.delete_box = true;
  PostedTasks queue;
  {
    ThreadKillWorker worker(env, fill, queue);
    KillRun run(env, settings, files, fill, view, &worker);
    ASSERT_TRUE(run.StartKillRun());
    run.KillTimerTick();
    ASSERT_TRUE(run.in_flight());

    const bool writing = env.WaitForWrites(2);
    run.StopKillRun();
    const int writes_at_stop = env.writes();
    EXPECT_TRUE(run.in_flight());  // stopping: the worker still has the file
    EXPECT_TRUE(run.running());
    queue.RunOne();  // the outcome, handed back
    ASSERT_TRUE(writing) << "no write in a minute; the row's status is "
                         << static_cast<int>(files.row(0).status);
    EXPECT_FALSE(run.in_flight());
    EXPECT_FALSE(run.running());
    // At most the chunk under way when STOP came was still written.
    EXPECT_LE(env.writes() - writes_at_stop, 1);
    EXPECT_LT(env.writes(), 20);

    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.row(0).status, RowStatus::kStopped);
    EXPECT_EQ(files.row(0).path, big);
    EXPECT_EQ(files.row(1).status, RowStatus::kQueued);
    EXPECT_FALSE(view.armed.has_value());
  }
  // The file keeps its name; its start is overwritten, its tail is not.
  EXPECT_TRUE(folder.Exists(big));
  EXPECT_NE(folder.ReadAt(big, 0, 4096), std::string(4096, '\0'));
  EXPECT_EQ(folder.ReadAt(big, kSize - tail.size(), tail.size()), tail);
  // No later file was started.
  EXPECT_EQ(folder.ReadFile(next), std::optional<std::string>("next file"));
}

TEST(KillWorkerFilesTest, ARunOnTheThreadDestroysEveryFileInOrder) {
  RealFolder folder;
  ASSERT_FALSE(folder.path().empty());
  Env& env = folder.env();
  SettingsRecord settings;
  settings.language = Language::kEnglish;
  settings.passes = 2;
  FileList files;
  for (const char* name : {"a", "b", "c"}) {
    const std::string path = folder.At(name);
    ASSERT_TRUE(folder.WriteFile(path, std::string(70000, *name)));
    files.AddFileRow(path, 0, 70000, settings.language, OriginOf(env, path));
  }
  // What a filled file shows on this file system.
  const RowStatus filled = FilledStatusAt(env, folder.At("a"));
  FillPool fill(env);
  fill.BuildFillPool();
  FakeRunView view;
  PostedTasks queue;
  ThreadKillWorker worker(env, fill, queue);
  KillRun run(env, settings, files, fill, view, &worker);
  ASSERT_TRUE(run.StartKillRun());
  for (int guard = 0; guard < 100 && run.running(); ++guard) {
    if (view.armed) {
      run.KillTimerTick();
    } else {
      queue.RunOne();
    }
  }
  EXPECT_EQ(view.activity, Activity::kDone);
  ASSERT_EQ(files.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(files.row(i).status, filled);
    EXPECT_EQ(files.row(i).path,
              RenameTarget(folder.At("a"), i + 1, env.path_style()));
    EXPECT_EQ(folder.ReadFile(files.row(i).path)->size(), 70000u);
  }
  EXPECT_EQ(view.total_done, 210000u);
}

TEST(JobControlTest, APausedJobWaitsUntilResumedOrStopped) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped while paused" : "resumed");
    JobControl control;
    control.Reset();
    control.SetPaused(true);
    std::mutex mu;
    std::condition_variable changed;
    bool answered = false;
    bool answer = false;
    std::thread job([&] {
      const bool keep_going = control.KeepGoing();
      std::lock_guard<std::mutex> lock(mu);
      answered = true;
      answer = keep_going;
      changed.notify_all();
    });
    {
      std::unique_lock<std::mutex> lock(mu);
      // Still waiting after a while; the job cannot have passed the pause.
      EXPECT_FALSE(changed.wait_for(lock, std::chrono::milliseconds(50),
                                    [&] { return answered; }));
    }
    if (stop) {
      control.Stop();
    } else {
      control.SetPaused(false);
    }
    job.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, !stop);
  }
}

TEST(JobControlTest, ProgressCountsPassesAndEveryWordMovesTheActivity) {
  JobControl control;
  control.Reset();
  const uint64_t start = control.Progress().activity;
  control.Told(0, 100);
  control.Told(40, 100);
  EXPECT_TRUE(control.KeepGoing());
  control.Told(0, 100);
  const JobProgress p = control.Progress();
  EXPECT_EQ(p.pass, 2);
  EXPECT_EQ(p.done, 0u);
  EXPECT_EQ(p.size, 100u);
  EXPECT_EQ(p.activity, start + 4);
  // A new job starts from nothing, without a stop or pause left over.
  control.Stop();
  control.Reset();
  EXPECT_EQ(control.Progress().pass, 0);
  EXPECT_TRUE(control.KeepGoing());
}

}  // namespace
}  // namespace quilvarden
