// The console program's terminal and stop signals on POSIX systems.

#include "platform/posix/posix_console.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>

namespace quilvarden {
namespace {

std::atomic<int> g_stop_signals{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the signal handler may only touch a lock-free counter");

extern "C" void CountStopSignal(int) {
  g_stop_signals.fetch_add(1, std::memory_order_relaxed);
}

// How long one wait for typed input lasts before the stop signals are
// looked at again.
constexpr int kAnswerPollMs = 100;

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the reader went away: nothing more can be said there
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

PosixConsole::PosixConsole() {
  for (size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler == SIG_IGN) continue;  // nohup: stays so
    struct sigaction action {};
    action.sa_handler = CountStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for typed input ends at the signal.
    action.sa_flags = 0;
    sigaction(kStopSignals[i], &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous_pipe_);
}

PosixConsole::~PosixConsole() {
  for (size_t i = 0; i < kStopSignals.size(); ++i) {
    sigaction(kStopSignals[i], &previous_[i], nullptr);
  }
  sigaction(SIGPIPE, &previous_pipe_, nullptr);
}

bool PosixConsole::ErrorIsTerminal() { return isatty(2) == 1; }

bool PosixConsole::CanAsk() { return isatty(0) == 1 && isatty(2) == 1; }

size_t PosixConsole::Columns() {
  struct winsize size {};
  if (ioctl(2, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void PosixConsole::Out(std::string_view text) { WriteAll(1, text); }

void PosixConsole::Err(std::string_view text) { WriteAll(2, text); }

std::optional<std::string> PosixConsole::ReadAnswer() {
  const int stops = StopSignals();
  std::string line;
  for (;;) {
    if (StopSignals() != stops) return std::nullopt;
    struct pollfd input {};
    input.fd = 0;
    input.events = POLLIN;
    const int ready = poll(&input, 1, kAnswerPollMs);
    if (ready < 0 && errno != EINTR) return std::nullopt;
    if (ready <= 0) continue;
    char c = 0;
    const ssize_t n = read(0, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line.push_back(c);
  }
}

int PosixConsole::StopSignals() {
  return g_stop_signals.load(std::memory_order_relaxed);
}

}  // namespace quilvarden
