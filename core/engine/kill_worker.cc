#include "core/engine/kill_worker.h"

#include <utility>

namespace quilvarden {

void JobControl::Told(uint64_t done, uint64_t size) {
  std::lock_guard<std::mutex> lock(mu_);
  if (done == 0) ++progress_.pass;
  progress_.done = done;
  progress_.size = size;
  ++progress_.activity;
}

bool JobControl::KeepGoing() {
  std::unique_lock<std::mutex> lock(mu_);
  ++progress_.activity;
  wake_.wait(lock, [this] { return !paused_ || stop_; });
  return !stop_;
}

void JobControl::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  stop_ = false;
  paused_ = false;
  const uint64_t activity = progress_.activity + 1;
  progress_ = JobProgress();
  progress_.activity = activity;
}

void JobControl::Stop() {
  std::lock_guard<std::mutex> lock(mu_);
  stop_ = true;
  wake_.notify_all();
}

void JobControl::SetPaused(bool paused) {
  std::lock_guard<std::mutex> lock(mu_);
  paused_ = paused;
  wake_.notify_all();
}

void JobControl::Quit() {
  std::lock_guard<std::mutex> lock(mu_);
  stop_ = true;
  paused_ = false;
  wake_.notify_all();
}

JobProgress JobControl::Progress() const {
  std::lock_guard<std::mutex> lock(mu_);
  return progress_;
}

void InlineKillWorker::Start(KillJob job, Done done) {
  control_.Reset();
  KillJobOutcome outcome = RunKillJob(
      env_, fill_, job,
      [this](uint64_t done, uint64_t size) { control_.Told(done, size); },
      [this] { return control_.KeepGoing(); });
  done(std::move(outcome));
}

ThreadKillWorker::~ThreadKillWorker() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    quit_ = true;
  }
  control_.Quit();
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ThreadKillWorker::Start(KillJob job, Done done) {
  control_.Reset();
  {
    std::lock_guard<std::mutex> lock(mu_);
    job_ = std::move(job);
    done_ = std::move(done);
  }
  wake_.notify_all();
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
}

void ThreadKillWorker::Loop() {
  for (;;) {
    KillJob job;
    Done done;
    {
      std::unique_lock<std::mutex> lock(mu_);
      wake_.wait(lock, [this] { return quit_ || job_.has_value(); });
      if (!job_) return;  // quit with nothing handed over
      job = std::move(*job_);
      job_.reset();
      done = std::move(done_);
      done_ = nullptr;
    }
    KillJobOutcome outcome = RunKillJob(
        env_, fill_, job,
        [this](uint64_t d, uint64_t size) { control_.Told(d, size); },
        [this] { return control_.KeepGoing(); });
    post_.Post([done = std::move(done), outcome = std::move(outcome)] {
      done(outcome);
    });
  }
}

}  // namespace quilvarden
