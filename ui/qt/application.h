// The whole life of the process: start-up, the event loop and shutdown.

#ifndef QUILVARDEN_UI_QT_APPLICATION_H_
#define QUILVARDEN_UI_QT_APPLICATION_H_

#include <memory>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/program/program.h"

namespace quilvarden {

class InstanceServer;
class MainWindow;

// One instance in the Qt front end: the core's Program, the main window
// over its state, and the local socket of the hand-off. A QApplication must
// exist first.
class Application {
 public:
  // `env` must outlive the application.
  explicit Application(Env& env);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Start-up as Program::Start decides, then Program::Prepare, the main
  // window (shown), and `paths` listed exactly as a drop of them. A hand-off
  // goes through the channel in the Env's instance folder (see
  // instance_channel.h) to the running instance, which lists the files as a
  // drop; a start whose hand-off fails goes on with a window of its own that
  // lists them. Returns false when start-up ended early: nothing is shown and
  // nothing stored; the exit code is then 0. A started instance serves the
  // channel for later starts.
  bool Start(const std::vector<std::string>& paths = {});

  // Pumps events until the main window has closed, stores the settings once
  // and returns the exit code 1. Only after a successful Start.
  int Exec();

  MainWindow* window() const { return window_.get(); }
  SettingsRecord& settings() { return program_.settings(); }
  // Null until a start that runs has prepared the list.
  FileList* files() { return prepared_ ? &program_.files() : nullptr; }
  bool loaded_settings() const { return program_.loaded_settings(); }
  bool other_instance() const { return program_.other_instance(); }

 private:
  Env& env_;
  Program program_;
  bool prepared_ = false;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<InstanceServer> server_;
};

// The process entry: makes the QApplication and the POSIX Env of this
// process, runs the application with the files and folders named on the
// command line and returns the exit code: 1 after a normal end, 0 when
// start-up ended early.
int RunApplication(int argc, char** argv);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_APPLICATION_H_
