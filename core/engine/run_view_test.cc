/*
 * Looks up each activity's slot in the English texts and compares the string found there, so a
 * wrong slot or a changed text both fail.
 */
#include "core/engine/run_view.h"

#include "core/settings/settings_record.h"
#include "core/texts/string_table.h"
#include "gtest/gtest.h"

namespace quilvarden {
namespace {

TEST(ActivitySlotTest, EachActivityShowsItsOwnText) {
  // Holds one row per Activity enumerator; a new one needs its own.
  const struct {
    Activity activity;
    const char* english;
  } cases[] = {
      {Activity::kKillingFiles, "Killing files....."},
      {Activity::kPause, "Pause"},
      {Activity::kInterrupted, "Files killing interrupted by user !"},
      {Activity::kDone, "Done."},
  };
  const Texts texts(Language::kEnglish);
  for (const auto& c : cases) {
    EXPECT_EQ(texts.slot(ActivitySlot(c.activity)), c.english);
  }
}

}  // namespace
}  // namespace quilvarden
