// The loop of a run driven without a window.

#include "core/engine/headless_run.h"

namespace quilvarden {

bool DriveKillRun(KillRun& run, const HeadlessRunView& view,
                  PostedTasks& posted, uint32_t poll_ms,
                  const std::function<bool()>& between) {
  for (;;) {
    if (between && !between()) return false;
    if (view.armed()) {
      run.KillTimerTick();
    } else if (run.in_flight()) {
      if (between) {
        posted.RunOneWithin(poll_ms);
      } else {
        posted.RunOne();
      }
    } else {
      return true;
    }
  }
}

}  // namespace quilvarden
