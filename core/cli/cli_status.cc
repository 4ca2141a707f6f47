// The verdict on each file of a console run.

#include "core/cli/cli_status.h"

#include "core/cli/cli_texts.h"

namespace quilvarden {

FileVerdict VerdictOf(Language language, const FileEnd& end, bool delete_asked,
                      PathStyle style) {
  FileVerdict verdict;
  if (end.abandoned) {
    verdict.text = CliLine(language, CliText::kAbandoned);
    return verdict;
  }
  if (!end.started) {
    verdict.text = CliLine(language, CliText::kNotStarted);
    return verdict;
  }
  const KillJobOutcome& outcome = end.outcome;
  if (outcome.deleted) {
    verdict.destroyed = true;
    verdict.text = CliLine(language, CliText::kDestroyed);
    return verdict;
  }
  // No default: a status added later must be decided here before the
  // program builds.
  switch (outcome.status) {
    case RowStatus::kFilled:
      // Kept files are destroyed once filled and renamed; deleted files
      // only once deleted, which is handled above.
      verdict.destroyed = !delete_asked && outcome.renamed;
      verdict.text = verdict.destroyed
                         ? CliLine(language, CliText::kOverwritten,
                                   {ShownPath(outcome.new_path, style)})
                         : std::string(StatusText(language, outcome.status));
      return verdict;
    case RowStatus::kQueued:
      verdict.text = CliLine(language, CliText::kNotStarted);
      return verdict;
    case RowStatus::kProcessing:
    case RowStatus::kWaitingForFs:
      verdict.text = CliLine(language, CliText::kAbandoned);
      return verdict;
    case RowStatus::kReadOnly:
      verdict.text = CliLine(language, CliText::kDryRunSkipped);
      return verdict;
    case RowStatus::kNotFound:
    case RowStatus::kBusy:
    case RowStatus::kAccessDenied:
    case RowStatus::kWriteError:
    case RowStatus::kStopped:
    case RowStatus::kFilledNotRenamed:
    case RowStatus::kFilledNotDeleted:
    case RowStatus::kVerifyFailed:
    case RowStatus::kHoldUnknown:
    case RowStatus::kRenamedNotSynced:
    case RowStatus::kDeletedNotSynced:
    case RowStatus::kOldContentMayRemain:
    case RowStatus::kPlacementUnknown:
      verdict.text = std::string(StatusText(language, outcome.status));
      return verdict;
  }
  verdict.text = std::string(StatusText(language, outcome.status));
  return verdict;
}

}  // namespace quilvarden
