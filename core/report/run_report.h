// The report of a kill run: what it was asked to do, what became of each
// file, and what overwriting through the file system could reach there; and
// the two forms it is written in, a text for people and JSON for tools.
//
// The writers are pure: they turn a RunReport into bytes and touch nothing.
// What a report says was measured, or it says "not measured" / "cannot
// tell": a DeviceFacts left at its defaults reads as not measured.

#ifndef QUILVARDEN_CORE_REPORT_RUN_REPORT_H_
#define QUILVARDEN_CORE_REPORT_RUN_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/device_facts.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/texts/language.h"

namespace quilvarden {

// The program as a report names it.
extern const char kReportProgram[];
extern const char kReportVersion[];

// The settings a run ran with.
struct ReportSettings {
  int passes = 1;
  bool message = false;        // a message was written first in every pass
  uint32_t message_bytes = 0;  // its length, when on
  bool delete_files = false;
  bool verify = false;  // "Verify after writing"
  bool process_read_only = false;
};

struct ReportHeading {
  std::string program = kReportProgram;
  std::string version = kReportVersion;
  std::string host;  // "" when the system did not tell
  std::string user;
  WallTime started;  // the run's start
  WallTime ended;    // its end; not known while it still runs
  ReportSettings settings;
};

// What reading the file back after the last pass gave.
enum class ReadBack : uint8_t {
  kNotAsked,  // not asked for, or the passes were not all written
  kMatched,   // the file gave back the last pass
  kDiffered,  // it did not, or the read failed
};

// One file of the run.
struct ReportEntry {
  std::string path;  // as listed, exact bytes
  uint64_t size = 0;
  RowStatus status = RowStatus::kQueued;  // the row's status
  // Every pass was written and synced over the file's content (and, when
  // asked, read back as written).
  bool filled = false;
  // The file's name was taken out of its folder (its row left the list,
  // or stays for what `status` says: old content that may remain, a
  // folder's change that may not be on the device).
  bool deleted = false;
  // The name the file was given when it was renamed: the name it keeps,
  // or, deleted with its row staying, the name that row shows; "" when it
  // keeps its listed name or is gone with its row.
  std::string new_path;
  // The row was taken out of the list by the user after the file started.
  bool removed = false;
  uint8_t storage = 0;      // StorageKind bits found when listed
  uint32_t link_count = 1;  // names the file had when listed
  DeviceFacts device;
  ReadBack read_back = ReadBack::kNotAsked;
  // How long the file's step took, when it ran.
  bool timed = false;
  uint32_t duration_ms = 0;
};

struct RunReport {
  ReportHeading heading;
  std::vector<ReportEntry> entries;  // in the order the run took them
};

// How many files had one outcome, and their bytes.
struct OutcomeTotal {
  RowStatus status = RowStatus::kQueued;
  uint64_t files = 0;
  uint64_t bytes = 0;  // saturates at UINT64_MAX
};

struct ReportTotals {
  // One total per status that occurred, in the order it first occurred.
  std::vector<OutcomeTotal> by_status;
  uint64_t files = 0;
  uint64_t bytes = 0;  // every listed byte, the sum of by_status
  // The bytes of the files that every pass overwrote through the file
  // system (filled).
  uint64_t overwritten_bytes = 0;
  // Of them, the bytes measured to have been overwritten where the content
  // lay (Placement kInPlace, or kMoved less its moved bytes).
  uint64_t in_place_bytes = 0;
  // Files on each kind of storage, by bit position of StorageKind, and on
  // storage of no known kind.
  uint64_t storage_files[kStorageKindCount] = {};
  uint64_t plain_files = 0;
};
ReportTotals TotalsOf(const RunReport& report);

// The English key that names `status` in the JSON form ("filled",
// "stopped", ...). Every status has one.
std::string_view StatusKey(RowStatus status);

// The text for people, UTF-8, in `language`: the heading, one block per
// file, the totals and one sentence per kind of storage that occurred. A
// path, host or user name holding a control character or bytes that are
// not UTF-8 is written in double quotes with the escapes \\, \", \n, \r,
// \t and \xHH; every other name is written as it is.
std::string ReportText(const RunReport& report, Language language);

// The JSON form: one object with English keys holding the same facts.
// Strings are UTF-8; a name that is not valid UTF-8 is written with each
// invalid byte as U+FFFD and, beside it, the same key with "_hex" appended
// holding the exact bytes as lowercase hexadecimal digits.
std::string ReportJson(const RunReport& report);

// The JSON object of one entry, on one line without a line break, as
// ReportJson writes it in its "files" array.
std::string EntryJson(const ReportEntry& entry);

// The two forms.
enum class ReportForm : uint8_t { kText, kJson };

// `report` in `form` (the text in `language`).
std::string RenderReport(const RunReport& report, ReportForm form,
                         Language language);

// The name a saved report is offered under: "quilvarden-report-", the
// run's start as local date and time (YYYY-MM-DD-HHMMSS), and ".txt" or
// ".json"; without a known start, "quilvarden-report" and the extension.
std::string DefaultReportName(const WallTime& started, ReportForm form);

// The file `path` written with `report` in `form` through `env`, never
// half-written (Env::ReplaceFileWith): what that answers.
FsStatus WriteReport(Env& env, const std::string& path, const RunReport& report,
                     ReportForm form, Language language);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_REPORT_RUN_REPORT_H_
