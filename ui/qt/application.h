// The Qt front end's side of the program's life: the hand-off through a
// local socket, the main window and the event loop, under the core's
// WindowProgram.

#ifndef QUILVARDEN_UI_QT_APPLICATION_H_
#define QUILVARDEN_UI_QT_APPLICATION_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/controller/window_program.h"
#include "core/env.h"

namespace quilvarden {

class InstanceServer;
class MainWindow;

// One instance in the Qt front end. A QApplication must exist first.
class Application final : public WindowHost {
 public:
  // `env` must outlive the application.
  explicit Application(Env& env);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // WindowProgram::Start with the files and folders named on the command
  // line. A hand-off goes through the channel in the Env's instance folder
  // (see instance_channel.h) to the running instance. False when start-up
  // ended early: nothing is shown and nothing stored; the exit code is then
  // 0. A started instance serves the channel for later starts.
  bool Start(const std::vector<std::string>& paths = {});
  // WindowProgram::Exec: the exit code 1, once the window has closed and
  // the settings are stored. Only after a successful Start.
  int Exec() { return program_.Exec(); }

  // Ends the program as the close box does, also while a question or a
  // dialog is open on the window: the window is closed (its controller
  // decides what that does, see MainController::CloseRequested), then each
  // open question or dialog is dismissed as its close button does. For a
  // signal that ends the program and for the desktop session's end, which
  // reaches it by itself once the window is open. A second call while the
  // worker still waits for the file system is the second close.
  void EndRequested();

  MainWindow* window() const { return window_.get(); }
  SettingsRecord& settings() { return program_.program().settings(); }
  bool loaded_settings() { return program_.program().loaded_settings(); }
  bool other_instance() { return program_.program().other_instance(); }
  // Null until a start that runs has opened the window.
  FileList* files() {
    return window_ != nullptr ? &program_.program().files() : nullptr;
  }

  // WindowHost.
  bool HandOff(const std::vector<std::string>& paths) override;
  bool OpenWindow(MainController& controller) override;
  void ListenForHandOffs(
      std::function<void(std::vector<std::string>)> take) override;
  void Later(std::function<void()> task) override;
  void RunUntilClosed() override;
  void CloseWindow() override;

 private:
  // The socket's path, from the instance folder that start-up made.
  std::string SocketPath() const;

  Env& env_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<InstanceServer> server_;
  // Goes first: it detaches the window's controller, then closes the window.
  WindowProgram program_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_APPLICATION_H_
