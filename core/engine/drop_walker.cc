/*
 * Moves the walk of dropped paths off the window's thread and carries its finds back there. Start
 * leaves the paths in paths_ for Loop, which steps a DropWalk and passes each step's finds to
 * Hand; Hand queues them in found_ and has TakeBatch posted, which gives them to the callback.
 * Both threads share this state under mu_, and a walk number that differs from walk_ marks a walk
 * or posted batch as stale. The one condition variable serves two waits: Loop's for paths and
 * Hand's for room.
 */
#include "core/engine/drop_walker.h"

#include <algorithm>
#include <utility>

namespace quilvarden {

ThreadDropWalker::~ThreadDropWalker() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    quit_ = true;
    ++walk_;
    paths_.reset();
  }
  wake_.notify_all();
  // Joined with mu_ released, since the thread needs that lock to see quit_ and leave.
  if (thread_.joinable()) thread_.join();
}

void ThreadDropWalker::Start(std::vector<std::string> paths, Deliver deliver) {
  deliver_ = std::move(deliver);
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (paths_) ++let_go_of_;  // a walk never taken is let go of
    paths_ = std::move(paths);
    ++walk_;
    ++started_;
    found_.clear();
    found_files_ = 0;
    ended_ = false;
    posted_ = false;
    first_posted_ = false;
    steps_unposted_ = 0;
  }
  wake_.notify_all();
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
}

bool ThreadDropWalker::Cancel(std::function<void()> let_go) {
  std::lock_guard<std::mutex> lock(mu_);
  ++walk_;
  found_.clear();
  found_files_ = 0;
  ended_ = false;
  posted_ = false;
  if (paths_) {
    paths_.reset();
    ++let_go_of_;
  }
  wake_.notify_all();
  // A walk never taken was counted just above, so one start gives 1 == 1 and false; a walk the
  // thread still holds gives 0 != 1.
  if (let_go_of_ == started_) return false;
  let_go_ = std::move(let_go);
  return true;
}

bool ThreadDropWalker::busy() const {
  std::lock_guard<std::mutex> lock(mu_);
  return let_go_of_ != started_;
}

WalkProgress ThreadDropWalker::Progress() const {
  std::lock_guard<std::mutex> lock(mu_);
  return WalkProgress{steps_.load(), waiting_for_window_};
}

void ThreadDropWalker::Loop() {
  for (;;) {
    std::vector<std::string> paths;
    uint64_t walk = 0;
    {
      std::unique_lock<std::mutex> lock(mu_);
      wake_.wait(lock, [this] { return quit_ || paths_.has_value(); });
      if (quit_) return;
      paths = std::move(*paths_);
      paths_.reset();
      // Read under the same lock as the paths, so the number belongs to them.
      walk = walk_;
    }
    {
      DropWalk drop(env_, std::move(paths));
      for (;;) {
        {
          std::lock_guard<std::mutex> lock(mu_);
          if (walk != walk_) break;
        }
        WalkBatch found;
        const bool stepped = drop.Step(&found);
        steps_.fetch_add(1);
        const bool last = !stepped || drop.done();
        if (!Hand(walk, std::move(found), last) || last) break;
      }
      // The folders still held are closed before the walk counts as let
      // go of.
    }
    std::lock_guard<std::mutex> lock(mu_);
    ++let_go_of_;
    if (let_go_of_ == started_ && let_go_) {
      post_.Post(std::move(let_go_));
      // A moved-from std::function has an unspecified value, so it is cleared for the test above.
      let_go_ = nullptr;
    }
  }
}

bool ThreadDropWalker::Hand(uint64_t walk, WalkBatch found, bool last) {
  std::unique_lock<std::mutex> lock(mu_);
  if (walk != walk_) return false;
  if (!found.empty()) {
    for (WalkBatch& batch : std::move(found).Split(kDeliveryFiles)) {
      found_files_ += batch.files().size();
      found_.push_back(std::move(batch));
    }
  }
  if (last) ended_ = true;
  ++steps_unposted_;
  // What makes the walk wait for the window is always on its way to it.
  const bool due = ended_ || !first_posted_ ||
                   found_files_ >= std::min(kPostFiles, waiting_files_) ||
                   steps_unposted_ >= kPostSteps;
  if (!posted_ && (!found_.empty() || ended_) && due) PostBatch();
  // With a limit of 15, 15 files pass and 16 wait; Cancel ends the wait too, by raising walk_.
  while (found_files_ > waiting_files_ && walk == walk_ && !quit_) {
    waiting_for_window_ = true;
    wake_.wait(lock);
  }
  waiting_for_window_ = false;
  return walk == walk_ && !quit_;
}

void ThreadDropWalker::Flush() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!posted_ && !found_.empty()) PostBatch();
}

void ThreadDropWalker::PostBatch() {
  posted_ = true;
  first_posted_ = true;
  steps_unposted_ = 0;
  const uint64_t walk = walk_;
  post_.Post([this, walk] { TakeBatch(walk); });
}

void ThreadDropWalker::TakeBatch(uint64_t walk) {
  WalkBatch batch;
  bool last = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (walk != walk_) return;
    posted_ = false;
    size_t files = 0;
    // The first batch is taken whatever its size. Batches of 3000, 1000 and 200 files give a
    // delivery of 4000, as 4200 would exceed 4096.
    while (!found_.empty() &&
           (files == 0 ||
            files + found_.front().files().size() <= kDeliveryFiles)) {
      files += found_.front().files().size();
      batch.Append(std::move(found_.front()));
      found_.pop_front();
    }
    found_files_ -= files;
    last = ended_ && found_.empty();
    if (!found_.empty()) PostBatch();
    wake_.notify_all();
  }
  // A copy: `deliver` may start the next walk, which replaces deliver_.
  const Deliver deliver = deliver_;
  // Called without mu_, which Start and Cancel lock themselves.
  deliver(std::move(batch), last);
}

}  // namespace quilvarden
