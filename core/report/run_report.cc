/*
 * Turns a RunReport into totals, rendered bytes and a saved file. TotalsOf adds up the entries in
 * one pass without changing them. RenderReport picks one of the two writers, and WriteReport hands
 * the result to the Env, so the whole report is in memory before the target is touched.
 */
#include "core/report/run_report.h"

#include "core/report/report_format.h"

namespace quilvarden {

const char kReportProgram[] = "Quilvarden";
const char kReportVersion[] = "2.1";

namespace {

uint64_t AddSaturating(uint64_t a, uint64_t b) {
  // Compares with UINT64_MAX - b because a + b itself could wrap: with a = UINT64_MAX - 5 and b =
  // 10, a is above UINT64_MAX - 10, so the result is UINT64_MAX.
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

std::string_view StatusKey(RowStatus status) {
  // No default: a status added later must be given its key here.
  switch (status) {
    case RowStatus::kQueued:
      return "queued";
    case RowStatus::kProcessing:
      return "processing";
    case RowStatus::kFilled:
      return "filled";
    case RowStatus::kNotFound:
      return "not_found";
    case RowStatus::kBusy:
      return "busy";
    case RowStatus::kReadOnly:
      return "read_only_skipped";
    case RowStatus::kAccessDenied:
      return "access_denied";
    case RowStatus::kWriteError:
      return "write_error";
    case RowStatus::kStopped:
      return "stopped";
    case RowStatus::kWaitingForFs:
      return "waiting_for_file_system";
    case RowStatus::kFilledNotRenamed:
      return "filled_not_renamed";
    case RowStatus::kFilledNotDeleted:
      return "filled_not_deleted";
    case RowStatus::kVerifyFailed:
      return "verify_failed";
    case RowStatus::kHoldUnknown:
      return "hold_unknown";
    case RowStatus::kRenamedNotSynced:
      return "renamed_not_synced";
    case RowStatus::kDeletedNotSynced:
      return "deleted_not_synced";
    case RowStatus::kOldContentMayRemain:
      return "old_content_may_remain";
    case RowStatus::kPlacementUnknown:
      return "placement_unknown";
  }
  return "unknown";
}

ReportTotals TotalsOf(const RunReport& report) {
  ReportTotals totals;
  for (const ReportEntry& entry : report.entries) {
    OutcomeTotal* total = nullptr;
    for (OutcomeTotal& seen : totals.by_status) {
      if (seen.status == entry.status) total = &seen;
    }
    if (total == nullptr) {
      totals.by_status.push_back(OutcomeTotal{entry.status, 0, 0});
      // Taken after push_back, which may move the vector's elements; the pointer is used for this
      // entry alone.
      total = &totals.by_status.back();
    }
    ++total->files;
    total->bytes = AddSaturating(total->bytes, entry.size);
    ++totals.files;
    totals.bytes = AddSaturating(totals.bytes, entry.size);
    // Goes by the flag, not the status, so a kFilledNotDeleted entry with filled set counts too. A
    // placement other than kInPlace or kMoved adds nothing to in_place_bytes.
    if (entry.filled) {
      totals.overwritten_bytes =
          AddSaturating(totals.overwritten_bytes, entry.size);
      const Placement placement = entry.device.placement;
      if (placement == Placement::kInPlace) {
        totals.in_place_bytes =
            AddSaturating(totals.in_place_bytes, entry.size);
      } else if (placement == Placement::kMoved) {
        // The difference is held at 0 because it is unsigned and would wrap: size 8192 with 3000
        // moved adds 5192, with 9000 moved it adds 0.
        const uint64_t moved = entry.device.moved_bytes;
        totals.in_place_bytes = AddSaturating(
            totals.in_place_bytes, entry.size > moved ? entry.size - moved : 0);
      }
    }
    if (entry.storage == 0) ++totals.plain_files;
    // A file with two storage bits counts under both kinds, so storage_files can add up to more
    // than files.
    for (size_t kind = 0; kind < kStorageKindCount; ++kind) {
      if ((entry.storage & (1u << kind)) != 0) ++totals.storage_files[kind];
    }
  }
  return totals;
}

std::string RenderReport(const RunReport& report, ReportForm form,
                         Language language) {
  return form == ReportForm::kJson ? ReportJson(report)
                                   : ReportText(report, language);
}

std::string DefaultReportName(const WallTime& started, ReportForm form) {
  std::string name = "quilvarden-report";
  if (started.known) name += "-" + CompactWallTime(started);
  name += form == ReportForm::kJson ? ".json" : ".txt";
  return name;
}

FsStatus WriteReport(Env& env, const std::string& path, const RunReport& report,
                     ReportForm form, Language language) {
  return env.ReplaceFileWith(path, RenderReport(report, form, language));
}

}  // namespace quilvarden
