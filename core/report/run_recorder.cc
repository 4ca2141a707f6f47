/*
 * Collects what happens during a run and turns it into a RunReport on request. RunStarted resets
 * the state, FileStarted and FileEnded bracket each file and append an entry, and RunEnded fixes
 * the end time and the rows that were not reached. Report can be called at any time: during a run
 * it works out the waiting rows from the current list, afterwards it uses those kept by RunEnded.
 */
#include "core/report/run_recorder.h"

#include <unordered_set>

namespace quilvarden {
namespace {

// The rows of `files` that the run of `entries` did not reach: not held
// for the next run, and showing no path that an entry's file has now
// (`skip`, the file in flight, aside).
void AddUnreached(const FileList& files, const std::string* skip,
                  std::vector<ReportEntry>* entries) {
  std::unordered_set<std::string> reached;
  for (const ReportEntry& entry : *entries) {
    // A deleted file whose row stays shows the name it was last given.
    if (!entry.deleted || !entry.new_path.empty()) {
      // After a rename from a to b only b counts as reached, so a row that now shows a is taken
      // for another file and still listed.
      reached.insert(entry.new_path.empty() ? entry.path : entry.new_path);
    }
  }
  if (skip != nullptr) reached.insert(*skip);
  for (size_t i = 0; i < files.size(); ++i) {
    const FileRow& row = files.row(i);
    if (row.held || reached.count(row.path) != 0) continue;
    entries->push_back(UnreachedEntry(row));
  }
}

}  // namespace

ReportSettings SettingsOf(const SettingsRecord& settings, bool verify) {
  ReportSettings out;
  // A stored count below 1 is reported as one pass.
  out.passes = settings.passes < 1 ? 1 : settings.passes;
  const size_t message = FunnyMessageBytes(settings).size();
  out.message = message != 0;
  out.message_bytes = static_cast<uint32_t>(message);
  out.delete_files = settings.deleteFiles != 0;
  out.verify = verify;
  out.process_read_only = settings.processReadOnly != 0;
  return out;
}

ReportEntry EntryOf(const FileRow& row, const KillJobOutcome& outcome,
                    bool verify) {
  ReportEntry entry;
  entry.path = row.path;
  entry.size = row.size;
  entry.status = outcome.status;
  entry.filled = outcome.filled;
  // Either outcome flag marks the entry deleted. This is not entry.removed, which RowRemoved sets
  // when a row leaves the list.
  entry.deleted = outcome.deleted || outcome.removed;
  if (outcome.renamed) entry.new_path = outcome.new_path;
  entry.storage = row.origin.storage;
  entry.link_count = row.origin.link_count;
  entry.device = outcome.device;
  if (verify && outcome.filled) {
    entry.read_back = ReadBack::kMatched;
  } else if (outcome.status == RowStatus::kVerifyFailed) {
    entry.read_back = ReadBack::kDiffered;
  }
  return entry;
}

ReportEntry UnreachedEntry(const FileRow& row) {
  ReportEntry entry;
  entry.path = row.path;
  entry.size = row.size;
  entry.status = RowStatus::kQueued;
  entry.storage = row.origin.storage;
  entry.link_count = row.origin.link_count;
  return entry;
}

void RunRecorder::RunStarted(const ReportSettings& settings) {
  report_ = RunReport();
  report_.heading.host = env_.HostName();
  report_.heading.user = env_.UserName();
  report_.heading.started = env_.Now();
  report_.heading.settings = settings;
  unreached_.clear();
  running_ = true;
  in_flight_ = false;
}

void RunRecorder::FileStarted(const FileRow& row, bool verify) {
  in_flight_ = true;
  // Holds the row as it was at the start, so FileEnded reports the old path and size.
  flight_row_ = row;
  flight_verify_ = verify;
  flight_tick_ = env_.TickCount();
}

void RunRecorder::FileEnded(const KillJobOutcome& outcome) {
  // An end without a matching start is ignored.
  if (!in_flight_) return;
  in_flight_ = false;
  ReportEntry entry = EntryOf(flight_row_, outcome, flight_verify_);
  entry.timed = true;
  // The clock wraps every 49.7 days; the difference stays right across it.
  entry.duration_ms = env_.TickCount() - flight_tick_;
  report_.entries.push_back(std::move(entry));
}

void RunRecorder::RowRemoved(const std::string& path) {
  // Searches from the newest entry, so if a path was processed twice, the later entry is marked.
  for (auto it = report_.entries.rbegin(); it != report_.entries.rend(); ++it) {
    if (it->deleted) continue;
    const std::string& shown = it->new_path.empty() ? it->path : it->new_path;
    if (shown == path) {
      it->removed = true;
      return;
    }
  }
}

void RunRecorder::RunEnded(const FileList& files) {
  // A second call changes neither the end time nor the kept rows.
  if (!running_) return;
  running_ = false;
  report_.heading.ended = env_.Now();
  std::vector<ReportEntry> all = report_.entries;
  AddUnreached(files, nullptr, &all);
  // AddUnreached appends behind the finished entries, so the tail is what it found: with 3 entries
  // and 2 waiting rows, elements 3 and 4 are kept.
  unreached_.assign(all.begin() + static_cast<long>(report_.entries.size()),
                    all.end());
}

RunReport RunRecorder::Report(const FileList& files) const {
  RunReport report = report_;
  if (running_) {
    // The file in flight is skipped here and added below as processing, so it appears once.
    AddUnreached(files, in_flight_ ? &flight_row_.path : nullptr,
                 &report.entries);
    if (in_flight_) {
      ReportEntry entry = UnreachedEntry(flight_row_);
      entry.status = RowStatus::kProcessing;
      report.entries.push_back(std::move(entry));
    }
  } else {
    report.entries.insert(report.entries.end(), unreached_.begin(),
                          unreached_.end());
  }
  return report;
}

}  // namespace quilvarden
