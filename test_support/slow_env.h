// An Env over another whose chunk writes each take a while longer: a slow
// disk for tests of what happens during a file.

#ifndef QUILVARDEN_TEST_SUPPORT_SLOW_ENV_H_
#define QUILVARDEN_TEST_SUPPORT_SLOW_ENV_H_

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "test_support/forwarding_env.h"

namespace quilvarden {

// `real`, whose chunk writes each wait `delay` first; it counts them and
// lets a test wait for a number of them.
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

  std::unique_ptr<OverwriteFile> Wrap(
      std::unique_ptr<OverwriteFile> opened) override {
    return std::make_unique<Slow>(std::move(opened), this);
  }

  std::chrono::milliseconds delay_;
  std::mutex mu_;
  std::condition_variable changed_;
  int writes_ = 0;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_SLOW_ENV_H_
