// A KillWorker for the run control's tests: it records the jobs handed to
// it and hands an outcome back only when the test says so, as the UI
// thread's queued call would.

#ifndef QUILVARDEN_TESTING_FAKE_KILL_WORKER_H_
#define QUILVARDEN_TESTING_FAKE_KILL_WORKER_H_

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

  // Hands `outcome` back for the job in flight.
  void Finish(KillJobOutcome outcome) {
    Done done = std::move(done_);
    done_ = nullptr;
    if (done) done(std::move(outcome));
  }

 private:
  Done done_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TESTING_FAKE_KILL_WORKER_H_
