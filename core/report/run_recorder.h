// Gathers the report of a kill run while it goes on: the settings it
// started with, what became of each file it started, and the rows it did
// not reach. The window's controller and the command line feed it the
// same way, so both reports say the same of the same run.

#ifndef QUILVARDEN_CORE_REPORT_RUN_RECORDER_H_
#define QUILVARDEN_CORE_REPORT_RUN_RECORDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine/kill_job.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/report/run_report.h"
#include "core/settings/settings_record.h"

namespace quilvarden {

// The settings of a run from the record and "Verify after writing".
ReportSettings SettingsOf(const SettingsRecord& settings, bool verify);

// The entry of the file of `row` (the row as it was when its job started)
// whose job ended with `outcome`; `verify`: the job was to read the file
// back. Not timed.
ReportEntry EntryOf(const FileRow& row, const KillJobOutcome& outcome,
                    bool verify);

// The entry of a row the run did not reach: queued, whatever an earlier
// run left its row showing.
ReportEntry UnreachedEntry(const FileRow& row);

// Every member is called on one thread (the window's).
class RunRecorder {
 public:
  // Times come from `env`'s clocks, the host and user from its names.
  explicit RunRecorder(Env& env) : env_(env) {}

  // A run has started with `settings`: what an earlier run recorded goes.
  void RunStarted(const ReportSettings& settings);
  // `row` becomes the file in flight; `verify`: its job reads it back.
  void FileStarted(const FileRow& row, bool verify);
  // The file in flight ended with `outcome`.
  void FileEnded(const KillJobOutcome& outcome);
  // The user took the row showing `path` out of the list: an entry of the
  // run that shows that path is marked as removed.
  void RowRemoved(const std::string& path);
  // The run has ended with `files` as they are: the rows it did not reach
  // (not held for the next run, and showing no file it gave an outcome)
  // join the report as queued.
  void RunEnded(const FileList& files);

  // A run has given a file an outcome.
  bool has_outcomes() const { return !report_.entries.empty(); }
  bool running() const { return running_; }

  // The report so far; during a run, the file in flight (as being
  // processed) and `files`' rows not yet reached are added as they stand,
  // and the end is not known.
  RunReport Report(const FileList& files) const;

 private:
  Env& env_;
  RunReport report_;
  std::vector<ReportEntry> unreached_;
  bool running_ = false;
  bool in_flight_ = false;
  FileRow flight_row_;
  bool flight_verify_ = false;
  uint32_t flight_tick_ = 0;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_REPORT_RUN_RECORDER_H_
