// Where the walk of a drop runs: on a thread of its own, so that the window
// answers while a tree of any size, on a file system of any speed, is
// walked. The walker only finds; the window's thread adds what it found.

#ifndef QUILVARDEN_CORE_ENGINE_DROP_WALKER_H_
#define QUILVARDEN_CORE_ENGINE_DROP_WALKER_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/kill_worker.h"
#include "core/env.h"
#include "core/filelist/drop_walk.h"

namespace quilvarden {

// How far the walk has come, as the walker last said.
struct WalkProgress {
  // Moves on at every step of the walk; a value that stays the same means
  // the walk waits inside a call to the file system, unless it waits for
  // the window's thread to take what it found.
  uint64_t steps = 0;
  bool waiting_for_window = false;
};

// Runs one DropWalk at a time for the window. Every member is called on the
// window's thread, and what the walk finds reaches `deliver` there too.
class DropWalker {
 public:
  // A batch of what the walk found, in walk order. `last`: the walk has
  // ended, and nothing more of it follows.
  using Deliver = std::function<void(WalkBatch batch, bool last)>;
  virtual ~DropWalker() = default;

  // Walks `paths` as DropWalk does, once no walk is under way: the last
  // one handed on its last batch, or was cancelled and has been let go of
  // (Cancel answered false, or its `let_go` ran). What the walk finds
  // reaches `deliver` in batches of at most kDeliveryFiles files, the last
  // with `last` set, unless the walk is cancelled first.
  virtual void Start(std::vector<std::string> paths, Deliver deliver) = 0;
  // Ends the walk under way at its next step: nothing more of it reaches
  // `deliver`, not even a batch already on its way. True when the walker
  // still holds the walk (it waits inside a call to the file system):
  // `let_go` then runs on the window's thread once it has let go of it,
  // and busy() stays true until then. False, `let_go` never called, when
  // nothing holds the walker any more.
  virtual bool Cancel(std::function<void()> let_go) = 0;
  // A walk was started and the walker has not yet let go of it.
  virtual bool busy() const = 0;
  virtual WalkProgress Progress() const = 0;
  // Hands on soon what the walk found and has not yet handed on, even
  // while the walk waits inside a call (the window calls it as it polls).
  virtual void Flush() {}

  // The files handed to `deliver` at once, at most: the window's thread
  // adds them between two of its events.
  static constexpr size_t kDeliveryFiles = 4096;
};

// Walks on one thread of its own, made at the first Start, and hands what
// it finds to the window's thread through `post`, one batch at a time: the
// next batch is posted once the window's thread has taken the one before,
// so posted batches never pile up in the window's queue. What the first step
// finds is posted at once; later finds are gathered for kPostSteps steps
// or kPostFiles files (or to the walk's end, or a Flush), so that the
// window's thread is not woken for every folder. While more than
// `waiting_files` found files wait, the walk waits for the window.
// `env` is used from both threads. The destructor cancels the walk and
// waits for the thread to let go of it: it returns only once the file
// system has answered the call under way. Tasks posted to `post` that have
// not run when the walker goes must never run (as MainController's Post
// drops them once detached).
class ThreadDropWalker final : public DropWalker {
 public:
  static constexpr size_t kWaitingFiles = 65536;
  static constexpr size_t kPostSteps = 64;
  static constexpr size_t kPostFiles = 1024;

  // `waiting_files`: how many found files may wait for the window's
  // thread before the walk waits for it (kWaitingFiles, or fewer in tests).
  ThreadDropWalker(Env& env, UiPost& post, size_t waiting_files = kWaitingFiles)
      : env_(env), post_(post), waiting_files_(waiting_files) {}
  ~ThreadDropWalker() override;
  ThreadDropWalker(const ThreadDropWalker&) = delete;
  ThreadDropWalker& operator=(const ThreadDropWalker&) = delete;

  void Start(std::vector<std::string> paths, Deliver deliver) override;
  bool Cancel(std::function<void()> let_go) override;
  bool busy() const override;
  WalkProgress Progress() const override;
  void Flush() override;

 private:
  void Loop();
  // On the walker's thread: hands on what one step of walk `walk` found;
  // false once that walk is cancelled.
  bool Hand(uint64_t walk, WalkBatch found, bool last);
  // On the window's thread: the batch posted for walk `walk`.
  void TakeBatch(uint64_t walk);
  // Posts TakeBatch for the current walk; with mu_ held.
  void PostBatch();

  Env& env_;
  UiPost& post_;
  const size_t waiting_files_;
  Deliver deliver_;  // the window's thread's alone

  mutable std::mutex mu_;
  std::condition_variable wake_;
  std::optional<std::vector<std::string>> paths_;  // handed over, untaken
  // Raised by every Start and Cancel: a walk, and a batch posted for it,
  // count only while it is the one of this number.
  uint64_t walk_ = 0;
  uint64_t started_ = 0;    // walks started
  uint64_t let_go_of_ = 0;  // walks the thread is done with, or never took
  bool quit_ = false;
  std::deque<WalkBatch> found_;  // batches not yet taken, in walk order
  size_t found_files_ = 0;
  bool ended_ = false;         // the walk's last batch is among found_
  bool posted_ = false;        // a TakeBatch of the current walk is on its way
  bool first_posted_ = false;  // the walk has posted a batch
  size_t steps_unposted_ = 0;  // steps handed on since the last post
  bool waiting_for_window_ = false;
  std::function<void()> let_go_;
  std::atomic<uint64_t> steps_{0};
  std::thread thread_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_DROP_WALKER_H_
