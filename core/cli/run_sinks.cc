// The sinks of --json and --report.

#include "core/cli/run_sinks.h"

namespace quilvarden {

RunSinks::RunSinks(Env& env, Console& console, const CliOptions& options,
                   Language language) {
  (void)env;
  (void)console;
  (void)options;
  (void)language;
}

RunSinks::~RunSinks() = default;

std::vector<FileEndSink*> RunSinks::sinks() const {
  std::vector<FileEndSink*> out;
  for (const auto& sink : owned_) out.push_back(sink.get());
  return out;
}

}  // namespace quilvarden
