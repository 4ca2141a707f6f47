// The sinks of --json and --report: each file's end as the report's entry,
// written by the report's own writers.

#include "core/cli/run_sinks.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/report/run_recorder.h"
#include "core/report/run_report.h"
#include "core/settings/settings_record.h"

namespace quilvarden {
namespace {

// The report's entry of `end`, as the window's report makes it.
ReportEntry EntryOfEnd(const FileEnd& end, bool verify) {
  if (!end.started || end.abandoned) {
    // Nothing of it is known beyond its listing.
    ReportEntry entry = UnreachedEntry(end.row);
    if (end.abandoned) entry.status = RowStatus::kProcessing;
    return entry;
  }
  ReportEntry entry = EntryOf(end.row, end.outcome, verify);
  entry.timed = end.timed;
  entry.duration_ms = end.duration_ms;
  return entry;
}

// --json: each entry's JSON on one line of standard output as its file ends.
class JsonLines final : public FileEndSink {
 public:
  JsonLines(Console& console, bool verify)
      : console_(console), verify_(verify) {}
  void FileEnded(const FileEnd& end) override {
    console_.Out(EntryJson(EntryOfEnd(end, verify_)) + "\n");
  }

 private:
  Console& console_;
  bool verify_;
};

// --report=FILE: the whole report, written once the run is over; JSON for
// a name ending in ".json", the text otherwise.
class ReportFile final : public FileEndSink {
 public:
  ReportFile(Env& env, const CliOptions& options, Language language)
      : env_(env),
        path_(options.report_path),
        verify_(options.verify),
        language_(language) {
    ReportHeading& heading = report_.heading;
    heading.host = env.HostName();
    heading.user = env.UserName();
    heading.started = env.Now();
    ReportSettings& settings = heading.settings;
    settings.passes = options.passes;
    const std::string_view message =
        !options.message_on     ? std::string_view()
        : options.message_given ? std::string_view(options.message)
                                : std::string_view(kDefaultFunnyMessage);
    settings.message = !message.empty();
    settings.message_bytes = static_cast<uint32_t>(message.size());
    settings.delete_files = options.delete_files;
    settings.verify = options.verify;
    settings.process_read_only = options.force;
  }
  void FileEnded(const FileEnd& end) override {
    report_.entries.push_back(EntryOfEnd(end, verify_));
  }
  bool RunEnded() override {
    report_.heading.ended = env_.Now();
    const bool json =
        path_.size() >= 5 && path_.compare(path_.size() - 5, 5, ".json") == 0;
    return WriteReport(env_, path_, report_,
                       json ? ReportForm::kJson : ReportForm::kText,
                       language_) == FsStatus::kOk;
  }

 private:
  Env& env_;
  std::string path_;
  bool verify_;
  Language language_;
  RunReport report_;
};

}  // namespace

RunSinks::RunSinks(Env& env, Console& console, const CliOptions& options,
                   Language language) {
  if (options.json) {
    owned_.push_back(std::make_unique<JsonLines>(console, options.verify));
  }
  if (!options.report_path.empty()) {
    owned_.push_back(std::make_unique<ReportFile>(env, options, language));
  }
}

RunSinks::~RunSinks() = default;

std::vector<FileEndSink*> RunSinks::sinks() const {
  std::vector<FileEndSink*> out;
  for (const auto& sink : owned_) out.push_back(sink.get());
  return out;
}

}  // namespace quilvarden
