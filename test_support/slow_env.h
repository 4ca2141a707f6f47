// An Env over another whose chunk writes each take a while longer, and
// whose folder walks can be held: a slow disk, or a file system that does
// not answer, for tests of what happens meanwhile.

#ifndef QUILVARDEN_TEST_SUPPORT_SLOW_ENV_H_
#define QUILVARDEN_TEST_SUPPORT_SLOW_ENV_H_

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "test_support/forwarding_env.h"

namespace quilvarden {

// `real`, whose chunk writes each wait `delay` first; it counts them and
// lets a test wait for a number of them. While folders are held, every
// listing and every subfolder open of a tree waits, before it reaches
// `real`, until they are released.
class SlowEnv : public ForwardingEnv {
 public:
  SlowEnv(Env& real, std::chrono::milliseconds delay)
      : ForwardingEnv(real), delay_(delay) {}
  int writes() {
    std::lock_guard<std::mutex> lock(mu_);
    return writes_;
  }
  // Whether `count` writes were made within a minute.
  bool WaitForWrites(int count) {
    std::unique_lock<std::mutex> lock(mu_);
    return changed_.wait_for(lock, std::chrono::minutes(1),
                             [&] { return writes_ >= count; });
  }

  void HoldFolders() {
    std::lock_guard<std::mutex> lock(mu_);
    folders_held_ = true;
    passes_left_ = 0;
  }
  void ReleaseFolders() {
    std::lock_guard<std::mutex> lock(mu_);
    folders_held_ = false;
    changed_.notify_all();
  }
  // While folders are held, lets `count` more folder calls go on.
  void AllowFolderCalls(int count) {
    std::lock_guard<std::mutex> lock(mu_);
    passes_left_ += count;
    changed_.notify_all();
  }
  // Whether, within a minute, `passed` folder calls went on and another
  // waits at the hold.
  bool WaitForHeldFolderCall(int passed = 0) {
    std::unique_lock<std::mutex> lock(mu_);
    return changed_.wait_for(lock, std::chrono::minutes(1), [&] {
      return folder_calls_ >= passed && folder_calls_waiting_ > 0;
    });
  }
  // Folder calls that went on to `real`.
  int folder_calls() {
    std::lock_guard<std::mutex> lock(mu_);
    return folder_calls_;
  }

 private:
  class Slow : public ForwardingOverwriteFile {
   public:
    Slow(std::unique_ptr<OverwriteFile> inner, SlowEnv* env)
        : ForwardingOverwriteFile(std::move(inner)), env_(env) {}
    FsStatus WriteCopiesAt(uint64_t offset, const uint8_t* block,
                           size_t block_size, size_t copies) override {
      std::this_thread::sleep_for(env_->delay_);
      const FsStatus status = ForwardingOverwriteFile::WriteCopiesAt(
          offset, block, block_size, copies);
      std::lock_guard<std::mutex> lock(env_->mu_);
      ++env_->writes_;
      env_->changed_.notify_all();
      return status;
    }

   private:
    SlowEnv* env_;
  };

  class HeldTree : public ForwardingFolderTree {
   public:
    HeldTree(std::unique_ptr<FolderTree> inner, SlowEnv* env)
        : ForwardingFolderTree(std::move(inner)), env_(env) {}
    FsStatus List(const std::string& below, const FileId& expected,
                  std::vector<FolderEntry>* entries) override {
      env_->PassFolderHold();
      return ForwardingFolderTree::List(below, expected, entries);
    }
    FsStatus OpenChild(const std::string& name, const FileId& expected,
                       std::unique_ptr<FolderTree>* child) override {
      env_->PassFolderHold();
      std::unique_ptr<FolderTree> inner;
      const FsStatus status =
          ForwardingFolderTree::OpenChild(name, expected, &inner);
      if (status == FsStatus::kOk) {
        *child = std::make_unique<HeldTree>(std::move(inner), env_);
      } else {
        child->reset();
      }
      return status;
    }

   private:
    SlowEnv* env_;
  };

  // Waits while folders are held.
  void PassFolderHold() {
    std::unique_lock<std::mutex> lock(mu_);
    ++folder_calls_waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !folders_held_ || passes_left_ > 0; });
    if (folders_held_) --passes_left_;
    --folder_calls_waiting_;
    ++folder_calls_;
    changed_.notify_all();
  }

  std::unique_ptr<OverwriteFile> Wrap(
      std::unique_ptr<OverwriteFile> opened) override {
    return std::make_unique<Slow>(std::move(opened), this);
  }
  std::unique_ptr<FolderTree> WrapTree(
      std::unique_ptr<FolderTree> opened) override {
    return std::make_unique<HeldTree>(std::move(opened), this);
  }

  std::chrono::milliseconds delay_;
  std::mutex mu_;
  std::condition_variable changed_;
  int writes_ = 0;
  bool folders_held_ = false;
  int passes_left_ = 0;  // folder calls let through while held
  int folder_calls_waiting_ = 0;
  int folder_calls_ = 0;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_SLOW_ENV_H_
