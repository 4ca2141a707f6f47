// Where the job of one file runs: on a thread of its own, or inline for
// runs that need no window to stay alive.

#ifndef QUILVARDEN_CORE_ENGINE_KILL_WORKER_H_
#define QUILVARDEN_CORE_ENGINE_KILL_WORKER_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "core/engine/fill_pool.h"
#include "core/engine/kill_job.h"
#include "core/env.h"

namespace quilvarden {

// How far the job in flight (or the last one) has come, as it last said.
struct JobProgress {
  uint64_t done = 0;  // bytes of the current pass written
  uint64_t size = 0;  // the file's size at the open
  int pass = 0;       // passes begun, counting the current one
  // Moves on at every word from the job; a value that stays the same means
  // the job waits inside one call to the file system.
  uint64_t activity = 0;
};

// The front end's hand-back to its UI thread. Post may be called from any
// thread; `task` then runs on the UI thread, later, in the order posted. A
// task posted while the front end is being torn down may never run.
class UiPost {
 public:
  virtual ~UiPost() = default;
  virtual void Post(std::function<void()> task) = 0;
};

// The hand-back of a UI thread that has no event loop of its own (a
// headless run, a test): posted tasks wait until that thread runs them.
class PostedTasks : public UiPost {
 public:
  void Post(std::function<void()> task) override;
  // Waits for the next posted task and runs it on the calling thread.
  void RunOne();
  // As RunOne, but waits at most `ms` milliseconds; false when no task came
  // in that time (nothing ran).
  bool RunOneWithin(uint32_t ms);

 private:
  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

// Runs one KillJob at a time for the run control. Every member is called on
// the UI thread; the outcome is handed to `done` on the UI thread too.
class KillWorker {
 public:
  using Done = std::function<void(KillJobOutcome)>;
  virtual ~KillWorker() = default;

  // Starts `job`; only when no job is in flight. A stop or pause left from
  // an earlier job does not carry over.
  virtual void Start(KillJob job, Done done) = 0;
  // The job in flight stops writing at its next checkpoint (between two
  // chunks handed to the kernel or read back) and reports kStopped, unless
  // every pass was already written and synced and no read-back remains.
  virtual void Stop() = 0;
  // While paused, the job in flight waits at its next checkpoint; it goes on
  // where it was when resumed, or ends when stopped.
  virtual void SetPaused(bool paused) = 0;
  virtual JobProgress Progress() const = 0;

  // Hands over a job that follows the one in flight and those queued
  // before it, so the worker goes on to it the moment the job before it
  // ends, without waiting for the UI thread. A queued job continues the
  // rename counter where the job before it left it (its own
  // `rename_counter` is replaced). Queued jobs start one at a time, in the
  // order queued, and never while a stop is requested or the worker is
  // paused. `done` is handed its outcome as for Start. False, with nothing
  // queued, when this worker does not queue (the run control then starts
  // every job itself) or when every job handed over has already ended
  // (their outcomes are on their way).
  virtual bool Queue(KillJob job, Done done) {
    (void)job;
    (void)done;
    return false;
  }
  // Takes back every queued job not yet started, and tells how many: the
  // last that many queued will never start; every job queued before them
  // has started (each one's outcome follows that of the job before it).
  virtual size_t Revoke() { return 0; }
};

// The checkpoint and progress record shared by both workers.
class JobControl {
 public:
  // Told by the job: the pass's progress (see PassProgress).
  void Told(uint64_t done, uint64_t size);
  // Asked by the job between chunks: waits while paused; false once stopped.
  bool KeepGoing();

  // A new job handed over by the UI thread: progress, stop and pause start
  // afresh.
  void Reset();
  // A queued job follows the one before it: progress starts afresh, a stop
  // or pause asked meanwhile holds.
  void ResetProgress();
  // Neither stopped nor paused.
  bool Clear() const;
  void Stop();
  void SetPaused(bool paused);
  JobProgress Progress() const;
  // Ends any wait at once: KeepGoing answers false from now on.
  void Quit();

 private:
  mutable std::mutex mu_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool paused_ = false;
  JobProgress progress_;
};

// Runs the job within Start and hands its outcome to `done` before Start
// returns. For runs driven without an event loop (tests, tools).
class InlineKillWorker final : public KillWorker {
 public:
  InlineKillWorker(Env& env, FillPool& fill) : env_(env), fill_(fill) {}
  void Start(KillJob job, Done done) override;
  void Stop() override { control_.Stop(); }
  void SetPaused(bool paused) override { control_.SetPaused(paused); }
  JobProgress Progress() const override { return control_.Progress(); }

 private:
  Env& env_;
  FillPool& fill_;
  JobControl control_;
};

// Runs each job on one thread of its own, made at the first Start, and
// hands the outcome back through `post`. A small job followed in the queue
// by small jobs of the same file system runs with them as one batch
// (RunKillBatch): each is taken from the queue only as the batch reaches
// it (the last queued job never), and the outcomes are handed back in
// order when the batch ends. While a
// job is in flight, `fill` is the thread's alone, and `env` is used from both
// threads. The destructor stops the job in flight and waits for the thread to
// let go of it: it returns only once the file system has answered the call
// under way.
class ThreadKillWorker final : public KillWorker {
 public:
  ThreadKillWorker(Env& env, FillPool& fill, UiPost& post)
      : env_(env), fill_(fill), post_(post) {}
  ~ThreadKillWorker() override;
  ThreadKillWorker(const ThreadKillWorker&) = delete;
  ThreadKillWorker& operator=(const ThreadKillWorker&) = delete;

  void Start(KillJob job, Done done) override;
  void Stop() override { control_.Stop(); }
  void SetPaused(bool paused) override { control_.SetPaused(paused); }
  JobProgress Progress() const override { return control_.Progress(); }
  bool Queue(KillJob job, Done done) override;
  size_t Revoke() override;

 private:
  void Loop();
  // Whether `job` begins a batch: it and the first queued job may share
  // their flushes, and a queued job remains for after the batch.
  bool BatchDue(const KillJob& job);

  Env& env_;
  FillPool& fill_;
  UiPost& post_;
  JobControl control_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::optional<KillJob> job_;  // the job handed over, until taken
  Done done_;
  // A job was handed over or taken from the queue, and its outcome is not
  // yet posted.
  bool busy_ = false;
  struct Queued {
    KillJob job;
    Done done;
  };
  std::deque<Queued> next_;  // queued jobs, until taken or revoked
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_KILL_WORKER_H_
