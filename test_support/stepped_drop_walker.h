// A DropWalker for the listing's tests: a real DropWalk over the Env it is
// given, whose steps are taken only when the test says so, and whose
// findings reach the listing only when the test delivers them, as the
// window's queued call would. With `held_by_file_system` set, a cancelled
// walk stays held, as by a call to a file system that does not answer,
// until LetGo.

#ifndef QUILVARDEN_TEST_SUPPORT_STEPPED_DROP_WALKER_H_
#define QUILVARDEN_TEST_SUPPORT_STEPPED_DROP_WALKER_H_

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/engine/drop_walker.h"
#include "core/filelist/drop_walk.h"

namespace quilvarden {

class SteppedDropWalker : public DropWalker {
 public:
  explicit SteppedDropWalker(Env& env) : env_(env) {}

  std::vector<std::vector<std::string>> started;  // every walk's paths
  int cancels = 0;
  bool held_by_file_system = false;
  WalkProgress progress;  // what Progress answers; each step moves it on

  void Start(std::vector<std::string> paths, Deliver deliver) override {
    started.push_back(paths);
    walk_ = std::make_unique<DropWalk>(env_, std::move(paths));
    deliver_ = std::move(deliver);
    found_.Clear();
    ended_ = false;
  }
  bool Cancel(std::function<void()> let_go) override {
    ++cancels;
    const bool had_walk = walk_ != nullptr;
    walk_.reset();
    deliver_ = nullptr;
    found_.Clear();
    if (let_go_ != nullptr) return true;  // still held from before
    if (!had_walk || !held_by_file_system) return false;
    let_go_ = std::move(let_go);
    return true;
  }
  bool busy() const override { return walk_ != nullptr || let_go_ != nullptr; }
  WalkProgress Progress() const override { return progress; }

  // A walk was started and has not delivered its last batch.
  bool walking() const { return walk_ != nullptr; }
  // Takes one step of the walk; false when there is none to take.
  bool Step() {
    if (walk_ == nullptr || ended_) return false;
    const bool stepped = walk_->Step(&found_);
    ++progress.steps;
    if (!stepped || walk_->done()) ended_ = true;
    return true;
  }
  void StepToEnd() {
    while (Step()) {
    }
  }
  // Hands what the steps found since the last delivery to the listing,
  // as the last batch once the walk has ended.
  void DeliverFound() {
    if (deliver_ == nullptr) return;
    WalkBatch batch = std::move(found_);
    found_.Clear();
    const bool last = ended_;
    // The listing may start its next walk from within.
    const DropWalker::Deliver deliver = deliver_;
    if (last) {
      walk_.reset();
      deliver_ = nullptr;
    }
    deliver(std::move(batch), last);
  }
  // Steps to the end and delivers everything.
  void Finish() {
    StepToEnd();
    DeliverFound();
  }
  // The call under way returns: the walker lets go of the walk cancelled.
  void LetGo() {
    std::function<void()> let_go = std::move(let_go_);
    let_go_ = nullptr;
    if (let_go) let_go();
  }

 private:
  Env& env_;
  std::unique_ptr<DropWalk> walk_;
  Deliver deliver_;
  WalkBatch found_;
  bool ended_ = false;
  std::function<void()> let_go_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_STEPPED_DROP_WALKER_H_
