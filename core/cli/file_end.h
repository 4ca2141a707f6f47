// What became of one file of a console run, as the run hands it on, and
// where it is handed: the lines on the terminal, the JSON on standard
// output, the report.

#ifndef QUILVARDEN_CORE_CLI_FILE_END_H_
#define QUILVARDEN_CORE_CLI_FILE_END_H_

#include <string>

#include "core/engine/kill_job.h"
#include "core/filelist/file_list.h"

namespace quilvarden {

struct FileEnd {
  // The row as it was when the file was listed (its path as listed).
  FileRow row;
  // The job's outcome; for a file the run never reached (`started` false)
  // its status is the row's last one and nothing else is set.
  KillJobOutcome outcome;
  bool started = false;
  // How long the file's step took, from when it became the file in flight
  // to its outcome; `timed` false when that is not known.
  bool timed = false;
  uint32_t duration_ms = 0;
  // The program ended at once while this file was in flight: what the
  // worker did to it is not known.
  bool abandoned = false;
};

// Told of every file as it ends, in the order they end, then of the run's
// end. Every call is made on the program's main thread.
class FileEndSink {
 public:
  virtual ~FileEndSink() = default;
  virtual void FileEnded(const FileEnd& end) = 0;
  // The run is over. False when what the sink writes could not be written.
  virtual bool RunEnded() { return true; }
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CLI_FILE_END_H_
