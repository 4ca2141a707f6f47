// When a run brings the screen up to date: no more often than a person can
// see, and never later than the end of a file that kept them waiting.

#ifndef QUILVARDEN_CORE_ENGINE_UPDATE_PACER_H_
#define QUILVARDEN_CORE_ENGINE_UPDATE_PACER_H_

#include <cstdint>

namespace quilvarden {

// How often a window shows a run's progress at most: about what a person
// can follow, so the window's cost per file stays bounded.
constexpr uint32_t kScreenUpdateIntervalMs = 30;

// Decides, from readings of a millisecond clock (which may wrap), which of
// the run's updates are shown. With an interval of 0 every update is shown.
// Otherwise an update is shown when it is the first, when the last one
// shown is `interval` or more ago, or when it ends a file that took
// `interval` or more; one that is not shown is pending until the next one
// that is (the caller shows the whole state then, so nothing is lost).
class UpdatePacer {
 public:
  explicit UpdatePacer(uint32_t interval_ms = 0) : interval_(interval_ms) {}

  void set_interval(uint32_t interval_ms) { interval_ = interval_ms; }
  uint32_t interval() const { return interval_; }
  // Whether the pacer needs the clock at all.
  bool paced() const { return interval_ != 0; }

  // Forgets what was shown: the next update is shown.
  void Reset() {
    shown_any_ = false;
    pending_ = false;
  }
  // A file started at `now`.
  void FileStarted(uint32_t now) { file_start_ = now; }

  // An update at `now`, at the end of a file when `file_end`. True when it
  // is to be shown now; the caller then shows it and calls Shown.
  bool Due(uint32_t now, bool file_end) {
    if (!paced() || !shown_any_ || now - last_shown_ >= interval_ ||
        (file_end && now - file_start_ >= interval_)) {
      return true;
    }
    pending_ = true;
    return false;
  }
  void Shown(uint32_t now) {
    shown_any_ = true;
    pending_ = false;
    last_shown_ = now;
  }
  // An update was held back and nothing has been shown since.
  bool pending() const { return pending_; }

 private:
  uint32_t interval_;
  bool shown_any_ = false;
  bool pending_ = false;
  uint32_t last_shown_ = 0;
  uint32_t file_start_ = 0;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENGINE_UPDATE_PACER_H_
