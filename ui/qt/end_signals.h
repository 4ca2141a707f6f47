// The signals that end a program from outside, heard on the window's thread:
// SIGTERM (a logout, `kill`), SIGHUP (its terminal went) and SIGINT (Ctrl+C).

#ifndef QUILVARDEN_UI_QT_END_SIGNALS_H_
#define QUILVARDEN_UI_QT_END_SIGNALS_H_

#include <signal.h>

#include <QObject>
#include <array>
#include <functional>

class QSocketNotifier;

namespace quilvarden {

// The signals EndSignals catches.
inline constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGHUP, SIGINT};

// While it exists, each end signal is caught instead of ending the process
// at once. The handler only writes the signal's number to a pipe (all it
// does is async-signal-safe); the pipe is read on this object's thread, from
// its event loop, which calls `heard` once for each signal caught, in order.
// A signal caught while no event loop runs is heard once one does. Only one
// EndSignals may exist at a time: the handlers are the process's.
class EndSignals : public QObject {
  Q_OBJECT
 public:
  explicit EndSignals(std::function<void(int)> heard,
                      QObject* parent = nullptr);
  // The signals get back the actions they had before.
  ~EndSignals() override;
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // False when the pipe could not be made: the signals then keep their
  // actions.
  bool ok() const { return notifier_ != nullptr; }

 private:
  void Drain();

  std::function<void(int)> heard_;
  int read_fd_ = -1;
  int write_fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::array<struct sigaction, kEndSignals.size()> previous_{};
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_END_SIGNALS_H_
