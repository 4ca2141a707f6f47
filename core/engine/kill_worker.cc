#include "core/engine/kill_worker.h"

#include <chrono>
#include <utility>
#include <vector>

#include "core/engine/kill_batch.h"

namespace quilvarden {

void PostedTasks::Post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mu_);
  tasks_.push_back(std::move(task));
  ready_.notify_all();
}

void PostedTasks::RunOne() {
  std::function<void()> task;
  {
    std::unique_lock<std::mutex> lock(mu_);
    ready_.wait(lock, [this] { return !tasks_.empty(); });
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
}

bool PostedTasks::RunOneWithin(uint32_t ms) {
  std::function<void()> task;
  {
    std::unique_lock<std::mutex> lock(mu_);
    if (!ready_.wait_for(lock, std::chrono::milliseconds(ms),
                         [this] { return !tasks_.empty(); })) {
      return false;
    }
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
  return true;
}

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

void JobControl::ResetProgress() {
  std::lock_guard<std::mutex> lock(mu_);
  const uint64_t activity = progress_.activity + 1;
  progress_ = JobProgress();
  progress_.activity = activity;
}

bool JobControl::Clear() const {
  std::lock_guard<std::mutex> lock(mu_);
  return !stop_ && !paused_;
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
    busy_ = true;
  }
  wake_.notify_all();
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
}

bool ThreadKillWorker::Queue(KillJob job, Done done) {
  std::lock_guard<std::mutex> lock(mu_);
  // A job queued after every job handed over ended would never be taken.
  if (!busy_) return false;
  next_.push_back(Queued{std::move(job), std::move(done)});
  return true;
}

size_t ThreadKillWorker::Revoke() {
  std::lock_guard<std::mutex> lock(mu_);
  const size_t count = next_.size();
  next_.clear();
  return count;
}

bool ThreadKillWorker::BatchDue(const KillJob& job) {
  std::lock_guard<std::mutex> lock(mu_);
  return Batchable(job) && next_.size() >= 2 && !quit_ &&
         JoinsBatch(job, next_.front().job, 1, job.row.size);
}

void ThreadKillWorker::Loop() {
  KillJob job;
  Done done;
  bool have = false;  // `job` was taken from the queue and has started
  for (;;) {
    if (!have) {
      std::unique_lock<std::mutex> lock(mu_);
      wake_.wait(lock, [this] { return quit_ || job_.has_value(); });
      if (!job_) return;  // quit with nothing handed over
      job = std::move(*job_);
      job_.reset();
      done = std::move(done_);
      done_ = nullptr;
      busy_ = true;
    }
    const PassProgress told = [this](uint64_t d, uint64_t size) {
      control_.Told(d, size);
    };
    const KeepGoing keep_going = [this] { return control_.KeepGoing(); };
    KillJobOutcome outcome;
    if (BatchDue(job)) {
      // Small files that follow each other share their flushes. Each job
      // is taken from the queue, in one step with Revoke, only as the
      // batch reaches it; outcomes are posted in order once the batch
      // ends.
      size_t files = 1;
      uint64_t bytes = job.row.size;
      std::vector<Done> dones;
      dones.push_back(std::move(done));
      done = nullptr;
      size_t posted = 0;
      RunKillBatch(
          env_, fill_, job,
          [&](KillJob* next) {
            std::lock_guard<std::mutex> lock(mu_);
            // The last queued job is left for after the batch, so the
            // worker stays busy while the window's thread applies the
            // batch's outcomes and queues the next rows.
            if (next_.size() < 2 || quit_ || !control_.Clear() ||
                !JoinsBatch(job, next_.front().job, files, bytes)) {
              return false;
            }
            *next = std::move(next_.front().job);
            dones.push_back(std::move(next_.front().done));
            next_.pop_front();
            ++files;
            bytes += next->row.size;
            return true;
          },
          [&](const KillJobOutcome& each) {
            outcome = each;
            // Every outcome but the last is posted here; the last goes as
            // a single job's does, below.
            if (posted + 1 < dones.size()) {
              Done finished = std::move(dones[posted]);
              post_.Post(
                  [finished = std::move(finished), each] { finished(each); });
            } else {
              done = std::move(dones[posted]);
            }
            ++posted;
          },
          told, keep_going);
    } else {
      outcome = RunKillJob(env_, fill_, job, told, keep_going);
    }
    // The queued job is taken, or not, in one step with Revoke: the run
    // control knows which from whether its Revoke found the job.
    have = false;
    Done finished = std::move(done);
    done = nullptr;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!next_.empty() && !quit_ && control_.Clear()) {
        job = std::move(next_.front().job);
        done = std::move(next_.front().done);
        next_.pop_front();
        job.rename_counter = outcome.rename_counter;
        have = true;
      }
      busy_ = have;
    }
    if (have) control_.ResetProgress();
    post_.Post([finished = std::move(finished), outcome = std::move(outcome)] {
      finished(outcome);
    });
  }
}

}  // namespace quilvarden
