// One run of the console program, from its paths to its exit status: the
// paths walked as a drop is, what was refused said, the start question on a
// terminal, the run on the worker thread, progress, stop signals, and one
// line for every file that was not destroyed.

#ifndef QUILVARDEN_CORE_CLI_CLI_RUN_H_
#define QUILVARDEN_CORE_CLI_CLI_RUN_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cli/cli_options.h"
#include "core/cli/console.h"
#include "core/cli/file_end.h"
#include "core/engine/fill_pool.h"
#include "core/engine/headless_run.h"
#include "core/engine/kill_run.h"
#include "core/engine/kill_worker.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/settings/settings_record.h"
#include "core/texts/language.h"

namespace quilvarden {

class CliRun {
 public:
  // `walk_paths`, one for each of `options.paths` in the same order, are
  // walked (the caller makes them absolute where its system needs it; empty:
  // `options.paths` as they are); messages about a given path name it as it
  // was given. Every sink in `sinks` (which must outlive the run) is told of
  // each file as it ends. Nothing is read from or written to the window's
  // settings.
  CliRun(Env& env, Console& console, const CliOptions& options,
         Language language, std::vector<std::string> walk_paths = {},
         std::vector<FileEndSink*> sinks = {});
  ~CliRun();
  CliRun(const CliRun&) = delete;
  CliRun& operator=(const CliRun&) = delete;

  // Does it all and gives the exit status (CliExitStatus). When it returns
  // with abandoned() set, the worker still holds a file: the process must
  // end at once, without destroying this object.
  int Run();

  // A second stop signal came while a file was in flight.
  bool abandoned() const { return abandoned_; }

 private:
  class EndingWorker;

  // Walks every path into the list; false when a stop signal ended it.
  bool ListPaths();
  void ListOne(const std::string& given, const std::string& path);
  // The would-be run on standard output.
  void DryRun();
  // The start question; true for yes.
  bool Ask();
  // Runs the listed files; false when the program is to end at once.
  bool RunFiles();
  // Between two steps of the run: stop signals and progress.
  bool Between();
  void DrawProgress(bool force);
  void ClearProgress();
  // A line on standard error, below any progress shown.
  void ErrLine(const std::string& line);
  void PathLine(const std::string& path, const std::string& text);
  // A file of the run ended: its line, and every sink told.
  void Ended(const FileEnd& end);

  Env& env_;
  Console& console_;
  const CliOptions& options_;
  Language language_;
  std::vector<std::string> walk_paths_;
  std::vector<FileEndSink*> sinks_;
  SettingsRecord settings_;
  FileList files_;
  FillPool fill_;
  bool refused_ = false;   // some given path, or something inside, left out
  bool progress_ = false;  // progress is drawn
  bool progress_shown_ = false;
  uint32_t last_draw_ = 0;
  uint32_t speed_tick_ = 0;
  uint64_t speed_done_ = 0;
  uint64_t speed_ = 0;
  int signals_handled_ = 0;
  bool abandoned_ = false;
  size_t destroyed_ = 0;
  // The run's pieces, made when the run starts.
  std::unique_ptr<PostedTasks> posted_;
  std::unique_ptr<ThreadKillWorker> thread_worker_;
  std::unique_ptr<EndingWorker> worker_;
  std::unique_ptr<HeadlessRunView> view_;
  std::unique_ptr<KillRun> run_;
  // When the file in flight became so, by the Env's clock.
  uint32_t flight_tick_ = 0;
  bool flight_timed_ = false;
  std::string in_flight_path_;  // the file the worker was last handed
  FileRow in_flight_row_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CLI_CLI_RUN_H_
