// The whole life of the process: start-up, the event loop and shutdown.

#ifndef QUILVARDEN_UI_QT_APPLICATION_H_
#define QUILVARDEN_UI_QT_APPLICATION_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/shell/settings_record.h"
#include "core/shell/string_table.h"

namespace quilvarden {

class InstanceServer;
class MainWindow;

// The program-wide state of one instance: the settings record, the texts,
// the file list and the fill pool, and the main window that uses them. It
// owns all of it and hands it down; nothing is global, so two instances can
// live side by side in one process. A QApplication must exist first.
class Application {
 public:
  // `env` must outlive the application.
  explicit Application(Env& env);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Start-up, in this order: the instance marker, the odd-word mask from the
  // tick count, the settings, the single-instance rule, the texts, the file
  // list, the fill pool, the main window (shown), then `paths` listed exactly
  // as a drop of them. Under the single-instance rule, a start without
  // `paths` ends early, and a start with `paths` hands them to the running
  // instance through the channel in the Env's instance folder (see
  // instance_channel.h), which lists them as a drop, and then ends early; a
  // start whose hand-off fails goes on with a window of its own that lists
  // them. Returns false when start-up ended early: nothing is shown and
  // nothing stored; the exit code is then 0. A started instance serves the
  // channel for later starts.
  bool Start(const std::vector<std::string>& paths = {});

  // Pumps events until the main window has closed, stores the settings once
  // and returns the exit code 1. Only after a successful Start.
  int Exec();

  MainWindow* window() const { return window_.get(); }
  SettingsRecord& settings() { return settings_; }
  FileList* files() const { return files_.get(); }
  // Whether the settings were read from the store at start-up.
  bool loaded_settings() const { return loaded_; }
  // Whether another instance was running when this one started.
  bool other_instance() const { return other_instance_; }

 private:
  Env& env_;
  SettingsRecord settings_;
  bool loaded_ = false;
  bool other_instance_ = false;
  std::optional<Texts> texts_;
  std::unique_ptr<FileList> files_;
  FillPool fill_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<InstanceServer> server_;
};

// `argument` as an absolute path: a relative one is taken from the current
// folder, by plain joining (nothing is resolved, no symlink is followed, the
// bytes stay as they are).
std::string AbsoluteArgument(const std::string& argument);

// The process entry: makes the QApplication and the POSIX Env of this
// process, runs the application with the files and folders named on the
// command line and returns the exit code: 1 after a normal end, 0 when
// start-up ended early.
int RunApplication(int argc, char** argv);

}  // namespace quilvarden

#endif  // QUILVARDEN_UI_QT_APPLICATION_H_
