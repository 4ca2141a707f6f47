#include "core/controller/window_program.h"

#include <cstdlib>
#include <utility>

namespace quilvarden {

WindowProgram::WindowProgram(Env& env, WindowHost& host)
    : env_(env), host_(host), program_(env) {}

WindowProgram::~WindowProgram() {
  // The worker is waited for while the window still takes what it posts.
  if (controller_ != nullptr) controller_->Detach();
  host_.CloseWindow();
}

std::optional<int> WindowProgram::Start(const std::vector<std::string>& paths) {
  const StartDecision decision = program_.Start(!paths.empty());
  if (decision == StartDecision::kEnd) return kEarlyEndExitCode;
  if (decision == StartDecision::kHandOff && host_.HandOff(paths)) {
    return kEarlyEndExitCode;
  }
  program_.Prepare();
  controller_ = std::make_unique<MainController>(
      env_, program_.settings(), program_.texts(), program_.files(),
      program_.fill(), program_.extra_options());
  if (!host_.OpenWindow(*controller_)) return kNormalEndExitCode;
  window_open_ = true;
  MainController* controller = controller_.get();
  host_.ListenForHandOffs([controller](std::vector<std::string> handed) {
    controller->ListPaths(handed, true);
  });
  host_.ListenForSessionEnd([this] { StoreOnce(); });
  if (!paths.empty()) {
    host_.Later([controller, paths] { controller->ListPaths(paths, false); });
  }
  return std::nullopt;
}

int WindowProgram::Exec() {
  if (!window_open_) return kNormalEndExitCode;
  if (!controller_->closed()) host_.RunUntilClosed();
  StoreOnce();
  if (controller_->worker_abandoned()) {
    // The worker still waits inside a file-system call and cannot be
    // joined; the state is stored, so the process ends here.
    std::_Exit(kNormalEndExitCode);
  }
  return kNormalEndExitCode;
}

void WindowProgram::StoreOnce() {
  if (stored_) return;
  stored_ = true;
  program_.Shutdown();
}

}  // namespace quilvarden
