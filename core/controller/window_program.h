// The life of the window program, once for every front end: start-up up to
// the single-instance rule, the hand-off to an instance that runs, the main
// window, the files named at start, the hand-offs of later starts, and the
// end that stores the settings, be it the window's close or the session's.

#ifndef QUILVARDEN_CORE_CONTROLLER_WINDOW_PROGRAM_H_
#define QUILVARDEN_CORE_CONTROLLER_WINDOW_PROGRAM_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/env.h"
#include "core/program/program.h"

namespace quilvarden {

// The exit code of a normal end (close box, "Exit", Exit answered Yes
// during a run, the session's end).
constexpr int kNormalEndExitCode = 1;
// The exit code of a start that ends at once or hands its files over.
constexpr int kEarlyEndExitCode = 0;

// What the program needs of its front end: the transport of hand-offs, the
// window and the event loop.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Hands `paths` to the instance that runs; true once it has taken them.
  virtual bool HandOff(const std::vector<std::string>& paths) = 0;
  // Makes the main window as the view of `controller` (attached to it),
  // places it where the controller says and shows it. False when no window
  // can be made.
  virtual bool OpenWindow(MainController& controller) = 0;
  // From now on each hand-off of a later start raises the window and
  // reaches `take` on the window's thread, from the event loop.
  virtual void ListenForHandOffs(
      std::function<void(std::vector<std::string>)> take) = 0;
  // Runs `task` on the window's thread once the window is up and its events
  // are handled.
  virtual void Later(std::function<void()> task) = 0;
  // From now on, when the session ends (the user logs off, the system shuts
  // down) the window is closed through MainController::EndSession and then
  // `ended` runs, on the window's thread, before the host lets the system
  // go on: the process may be ended as soon as `ended` returns. A front end
  // whose system gives no such notice keeps the default, which ignores it.
  virtual void ListenForSessionEnd(std::function<void()> ended) { (void)ended; }
  // Handles the window's events until its close was decided.
  virtual void RunUntilClosed() = 0;
  // The window goes; nothing reaches the controller after this.
  virtual void CloseWindow() = 0;
};

class WindowProgram {
 public:
  // `env` and `host` must outlive the program.
  WindowProgram(Env& env, WindowHost& host);
  ~WindowProgram();
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  // Start-up with the files and folders named on the command line: with
  // "Allow Only One Instance" on and another instance running, a start
  // with files hands them over and one without ends; otherwise, and after a
  // hand-off that could not be made, the window opens here and lists them.
  // nullopt: the window is open, call Exec. Otherwise the process ends now
  // with the exit code given (nothing was stored).
  std::optional<int> Start(const std::vector<std::string>& paths);

  // Runs until the window has closed, stores the settings and returns the
  // exit code of a normal end (called only after Start opened the window). When
  // the window gave up on a worker that still waits for the file system, the
  // process ends here, once the settings are stored, with that exit code and
  // without waiting for it. At the session's end the settings are stored
  // as soon as the window has closed, before the host answers the system,
  // and not again here.
  int Exec();

  Program& program() { return program_; }
  // Valid once Start has opened the window.
  MainController* controller() { return controller_.get(); }

 private:
  // Stores the settings, the first time only.
  void StoreOnce();

  Env& env_;
  WindowHost& host_;
  Program program_;
  std::unique_ptr<MainController> controller_;
  bool window_open_ = false;
  bool stored_ = false;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CONTROLLER_WINDOW_PROGRAM_H_
