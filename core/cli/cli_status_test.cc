// The verdict on each way a file can end: what counts as destroyed for a
// run that deletes and for one that keeps its files.

#include "core/cli/cli_status.h"

#include <string>

#include "core/cli/cli_texts.h"
#include "gtest/gtest.h"

namespace quilvarden {
namespace {

// Builds the end of a file the run did start; abandoned stays false unless the caller sets it. The
// new path is given only when renamed is true, as in {kFilled, true, true}, which carries
// /d/00000001.
FileEnd Ended(RowStatus status, bool renamed, bool deleted) {
  FileEnd end;
  end.row.path = "/d/f";
  end.started = true;
  end.outcome.status = status;
  end.outcome.renamed = renamed;
  end.outcome.new_path = renamed ? "/d/00000001" : "";
  end.outcome.deleted = deleted;
  return end;
}

TEST(VerdictTest, OnlyWhatWasAskedCountsAsDestroyed) {
  struct Case {
    RowStatus status;
    bool renamed, deleted, delete_asked, destroyed;
  };
  // Destroyed depends on the status together with the request: kFilled passes both when the file
  // was deleted as asked and when it was kept because no delete was asked. The other statuses
  // fail, even kRenamedNotSynced, whose file was already renamed.
  const Case cases[] = {
      {RowStatus::kFilled, true, true, true, true},
      {RowStatus::kFilled, true, false, false, true},
      // Filled and kept under the new name, though the delete was asked.
      {RowStatus::kFilledNotDeleted, true, false, true, false},
      {RowStatus::kFilledNotRenamed, false, false, false, false},
      {RowStatus::kRenamedNotSynced, true, false, false, false},
      {RowStatus::kDeletedNotSynced, true, false, true, false},
      {RowStatus::kStopped, false, false, true, false},
      {RowStatus::kVerifyFailed, false, false, false, false},
      {RowStatus::kReadOnly, false, false, true, false},
      {RowStatus::kBusy, false, false, true, false},
      {RowStatus::kHoldUnknown, false, false, true, false},
      {RowStatus::kNotFound, false, false, true, false},
      {RowStatus::kAccessDenied, false, false, true, false},
      {RowStatus::kWriteError, false, false, true, false},
  };
  for (const Case& c : cases) {
    // Tags a failure with the number of the status, since the checks in the loop alone would not
    // tell which row broke.
    SCOPED_TRACE(static_cast<int>(c.status));
    const FileVerdict v =
        VerdictOf(Language::kEnglish, Ended(c.status, c.renamed, c.deleted),
                  c.delete_asked);
    EXPECT_EQ(v.destroyed, c.destroyed);
    EXPECT_FALSE(v.text.empty());
    // A file that is not destroyed is described by the plain text of its status. Read-only rows
    // are left out of this comparison and need only some text.
    if (!c.destroyed && c.status != RowStatus::kReadOnly) {
      EXPECT_EQ(v.text, StatusText(Language::kEnglish, c.status));
    }
  }
  // A kept file's text must name the new path, filled into the mark of the kOverwritten text.
  EXPECT_EQ(VerdictOf(Language::kEnglish,
                      Ended(RowStatus::kFilled, true, false), false)
                .text,
            "overwritten, renamed to /d/00000001");
}

TEST(VerdictTest, FilesNeverReachedOrLeftInFlightAreNotDestroyed) {
  // started keeps its default of false here, which is what marks a file the run never reached.
  FileEnd never;
  never.outcome.status = RowStatus::kQueued;
  FileEnd left = Ended(RowStatus::kProcessing, false, false);
  // The status alone says only that the file was in flight; this flag makes the verdict use the
  // kAbandoned text.
  left.abandoned = true;
  for (Language language : {Language::kEnglish, Language::kRussian}) {
    const FileVerdict a = VerdictOf(language, never, true);
    const FileVerdict b = VerdictOf(language, left, true);
    EXPECT_FALSE(a.destroyed);
    EXPECT_FALSE(b.destroyed);
    EXPECT_EQ(a.text, CliTextOf(language, CliText::kNotStarted));
    EXPECT_EQ(b.text, CliTextOf(language, CliText::kAbandoned));
  }
}

}  // namespace
}  // namespace quilvarden
