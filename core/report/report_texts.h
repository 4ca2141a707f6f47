// The words of the report's text form, in both languages, UTF-8.

#ifndef QUILVARDEN_CORE_REPORT_REPORT_TEXTS_H_
#define QUILVARDEN_CORE_REPORT_REPORT_TEXTS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "core/env.h"
#include "core/report/run_report.h"
#include "core/texts/language.h"

namespace quilvarden {

// What overwriting through the file system reaches on storage of
// StorageKind bit position `kind`; for kStorageKindCount, on storage of no
// known kind (an ordinary disk, or storage whose kind could not be told).
// One sentence, which the manual's section on the limits of overwriting
// bears out.
std::string_view StorageSentence(Language language, size_t kind);

// The labels and words of the text form.
struct ReportWords {
  std::string_view title;
  std::string_view host;
  std::string_view user;
  std::string_view started;
  std::string_view ended;
  std::string_view not_known;
  std::string_view passes;
  std::string_view message;
  std::string_view message_bytes;
  std::string_view yes;
  std::string_view no;
  std::string_view files;
  std::string_view size;
  std::string_view outcome;
  std::string_view deleted;
  std::string_view new_name;
  std::string_view name_kept;
  std::string_view removed;
  std::string_view storage;
  std::string_view storage_none;
  std::string_view storage_kinds[kStorageKindCount];
  std::string_view links;
  std::string_view placement;
  std::string_view placement_in_place;
  std::string_view placement_moved;  // followed by a byte count
  std::string_view cannot_tell;
  std::string_view not_measured;
  std::string_view shared;
  std::string_view read_back;
  std::string_view device_read;
  std::string_view matched;
  std::string_view differed;
  std::string_view unreadable;
  std::string_view not_asked;
  std::string_view duration;
  char decimal_point;
  std::string_view totals;
  std::string_view outcome_files;  // "<status> - files: "
  std::string_view outcome_bytes;  // ", bytes: "
  std::string_view all_files;
  std::string_view all_bytes;
  std::string_view overwritten;
  std::string_view in_place;
  std::string_view reach;
  std::string_view on_files;  // "Files: " before each sentence's count
  std::string_view manual;    // before the section's title
};

const ReportWords& WordsOf(Language language);

// The Options menu's item that saves the last run's report, "&" marking
// the access key.
std::string_view SaveReportMenuText(Language language);
// The save dialog's caption, and the label of each form as its file type.
std::string_view SaveReportCaption(Language language);
std::string_view ReportTypeLabel(Language language, ReportForm form);
// The message that the report could not be written to `path` (shown as
// the report shows names), saying why as `status` tells it; nothing was
// changed.
std::string SaveReportFailedText(Language language, const std::string& path,
                                 FsStatus status);

// A name as the text form shows it: as it is, or in double quotes with
// escapes (see ReportText).
std::string ShownReportName(std::string_view bytes);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_REPORT_REPORT_TEXTS_H_
