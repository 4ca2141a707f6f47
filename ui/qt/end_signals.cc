#include "ui/qt/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <utility>

namespace quilvarden {

namespace {

// The pipe's write end for the handler; -1 when no EndSignals exists. A
// signal handler reaches no object, so this one descriptor is the
// process's.
std::atomic<int> g_signal_pipe{-1};
static_assert(std::atomic<int>::is_always_lock_free,
              "the handler may only use a lock-free atomic");

extern "C" void OnEndSignal(int signal_number) {
  // Only async-signal-safe calls; errno is the interrupted code's.
  const int saved_errno = errno;
  const int fd = g_signal_pipe.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    // A full pipe drops the byte: the signals already in it end the program.
    const ssize_t written = ::write(fd, &byte, 1);
    static_cast<void>(written);
  }
  errno = saved_errno;
}

}  // namespace

EndSignals::EndSignals(std::function<void(int)> heard, QObject* parent)
    : QObject(parent), heard_(std::move(heard)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  g_signal_pipe.store(write_fd_);
  notifier_ = new QSocketNotifier(read_fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls go on, so no other code sees EINTR for them.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kEndSignals.size(); ++i) {
    ::sigaction(kEndSignals[i], nullptr, &previous_[i]);
    // A signal the program was started to ignore (nohup) stays ignored.
    if (previous_[i].sa_handler == SIG_IGN) continue;
    ::sigaction(kEndSignals[i], &action, nullptr);
  }
}

EndSignals::~EndSignals() {
  if (!ok()) return;
  for (size_t i = 0; i < kEndSignals.size(); ++i) {
    ::sigaction(kEndSignals[i], &previous_[i], nullptr);
  }
  g_signal_pipe.store(-1);
  delete notifier_;
  ::close(read_fd_);
  ::close(write_fd_);
}

void EndSignals::Drain() {
  unsigned char bytes[64];
  for (;;) {
    const ssize_t n = ::read(read_fd_, bytes, sizeof bytes);
    if (n <= 0) return;  // empty (EAGAIN), or the pipe has gone
    for (ssize_t i = 0; i < n; ++i) heard_(bytes[i]);
  }
}

}  // namespace quilvarden
