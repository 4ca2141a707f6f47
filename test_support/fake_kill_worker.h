// A KillWorker for the run control's tests: it records the jobs handed to
// it and hands an outcome back only when the test says so, as the UI
// thread's queued call would. With `queues` set it takes a job queued
// ahead as the thread worker does: when the job in flight ends, unless
// stopped or paused.

#ifndef QUILVARDEN_TEST_SUPPORT_FAKE_KILL_WORKER_H_
#define QUILVARDEN_TEST_SUPPORT_FAKE_KILL_WORKER_H_

#include <deque>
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
    if (!queues || !done_) return false;
    next_.push_back({std::move(job), std::move(done)});
    return true;
  }
  size_t Revoke() override {
    const size_t count = next_.size();
    next_.clear();
    revoked += static_cast<int>(count);
    return count;
  }
  bool has_queued() const { return !next_.empty(); }
  size_t queued_count() const { return next_.size(); }

  // Hands `outcome` back for the job in flight.
  void Finish(KillJobOutcome outcome) {
    End(std::move(outcome));
    Deliver();
  }
  // The job in flight ends on the worker with `outcome`: a queued job
  // starts, its counter following on, and the outcome is on its way to
  // the UI thread until Deliver.
  void End(KillJobOutcome outcome) {
    ended_.push_back({std::move(done_), outcome});
    done_ = nullptr;
    if (!next_.empty() && !stopped && !paused) {
      started.push_back(std::move(next_.front().first));
      started.back().rename_counter = outcome.rename_counter;
      done_ = std::move(next_.front().second);
      next_.pop_front();
      progress = JobProgress();
    }
  }
  // The UI thread handles the outcome of the first job that ended and was
  // not yet handled.
  void Deliver() {
    if (ended_.empty()) return;
    auto [done, outcome] = std::move(ended_.front());
    ended_.pop_front();
    if (done) done(std::move(outcome));
  }

 private:
  Done done_;
  std::deque<std::pair<Done, KillJobOutcome>> ended_;
  std::deque<std::pair<KillJob, Done>> next_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_FAKE_KILL_WORKER_H_
