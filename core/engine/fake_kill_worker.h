// A KillWorker for the run control's tests: it records the jobs handed to
// it and hands an outcome back only when the test says so, as the UI
// thread's queued call would. With `queues` set it takes a job queued
// ahead as the thread worker does: when the job in flight ends, unless
// stopped or paused.

#ifndef QUILVARDEN_CORE_ENGINE_FAKE_KILL_WORKER_H_
#define QUILVARDEN_CORE_ENGINE_FAKE_KILL_WORKER_H_

#include <optional>
#include <utility>
#include <vector>

#include "core/engine/kill_worker.h"

namespace quilvarden {

class FakeKillWorker : public KillWorker {
 public:
  std::vector<KillJob> started;  // every job handed over, in order
  bool stopped = false;          // Stop since the last Start
  bool paused = false;
  JobProgress progress;  // what Progress answers
  bool queues = false;   // Queue takes jobs
  int revoked = 0;       // queued jobs taken back

  bool in_flight() const { return static_cast<bool>(done_); }

  void Start(KillJob job, Done done) override {
    started.push_back(std::move(job));
    done_ = std::move(done);
    stopped = false;
    paused = false;
    progress = JobProgress();
  }
  void Stop() override { stopped = true; }
  void SetPaused(bool on) override { paused = on; }
  JobProgress Progress() const override { return progress; }
  bool Queue(KillJob job, Done done) override {
    if (!queues || !done_ || next_) return false;
    next_ = std::move(job);
    next_done_ = std::move(done);
    return true;
  }
  bool Revoke() override {
    if (!next_) return false;
    next_.reset();
    next_done_ = nullptr;
    ++revoked;
    return true;
  }
  bool has_queued() const { return next_.has_value(); }

  // Hands `outcome` back for the job in flight.
  void Finish(KillJobOutcome outcome) {
    End(std::move(outcome));
    Deliver();
  }
  // The job in flight ends on the worker with `outcome`: a queued job
  // starts, its counter following on, and the outcome is on its way to
  // the UI thread until Deliver.
  void End(KillJobOutcome outcome) {
    ended_ = std::move(done_);
    done_ = nullptr;
    if (next_ && !stopped && !paused) {
      started.push_back(std::move(*next_));
      started.back().rename_counter = outcome.rename_counter;
      next_.reset();
      done_ = std::move(next_done_);
      next_done_ = nullptr;
      progress = JobProgress();
    }
    outcome_ = std::move(outcome);
  }
  // The UI thread handles the outcome of the job that ended.
  void Deliver() {
    Done done = std::move(ended_);
    ended_ = nullptr;
    if (done) done(std::move(outcome_));
  }

 private:
  Done done_;
  Done ended_;
  KillJobOutcome outcome_;
  std::optional<KillJob> next_;
  Done next_done_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_FAKE_KILL_WORKER_H_
