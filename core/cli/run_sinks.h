// Where a console run's files go as they end, besides the lines on
// standard error: --json (one object per file on standard output) and
// --report=FILE (the run's report). The one place that knows the report's
// writer.

#ifndef QUILVARDEN_CORE_CLI_RUN_SINKS_H_
#define QUILVARDEN_CORE_CLI_RUN_SINKS_H_

#include <memory>
#include <vector>

#include "core/cli/cli_options.h"
#include "core/cli/console.h"
#include "core/cli/file_end.h"
#include "core/env.h"
#include "core/texts/language.h"

namespace quilvarden {

class RunSinks {
 public:
  // The sinks `options` ask for; each must outlive the run it is handed to.
  RunSinks(Env& env, Console& console, const CliOptions& options,
           Language language);
  ~RunSinks();
  RunSinks(const RunSinks&) = delete;
  RunSinks& operator=(const RunSinks&) = delete;

  std::vector<FileEndSink*> sinks() const;

 private:
  std::vector<std::unique_ptr<FileEndSink>> owned_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_CLI_RUN_SINKS_H_
