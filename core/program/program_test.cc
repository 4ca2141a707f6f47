/*
 * Drives Program and the two settings commands against a FakeEnv, which supplies the stored bytes
 * and the instance marker and counts the writes. The tests compare stored bytes with a fresh
 * encoding of the expected record, so they cover what was written as well as that something was
 * written.
 */
#include "core/program/program.h"

#include <vector>

#include "gtest/gtest.h"
#include "test_support/fake_env.h"

namespace quilvarden {
namespace {

// The record in its encoded form, as the byte vector that FakeEnv accepts and returns, so stored
// options can be compared with ==.
std::vector<uint8_t> Stored(const SettingsRecord& record) {
  const auto bytes = EncodeSettings(record);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(ProgramTest, TheSingleInstanceRuleDecidesTheStart) {
  SettingsRecord one;
  one.language = Language::kEnglish;
  one.passes = 1;
  one.oneInstance = 1;
  // Copied from `one` so that the two records differ in the option alone, and a different decision
  // can come from nothing else.
  SettingsRecord many = one;
  many.oneInstance = 0;
  const struct {
    const char* name;
    bool stored;  // else a first start: nothing stored
    SettingsRecord record;
    bool other_running;
    bool with_files;
    StartDecision decision;
  } cases[] = {
      {"alone, option on", true, one, false, true, StartDecision::kRun},
      {"another runs, option on, files", true, one, true, true,
       StartDecision::kHandOff},
      {"another runs, option on, no files", true, one, true, false,
       StartDecision::kEnd},
      {"another runs, option off", true, many, true, true, StartDecision::kRun},
      {"another runs, first start", false, one, true, false,
       StartDecision::kRun},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnv env;
    // Without this call the environment has no stored settings, which is the first start of the
    // last case.
    if (c.stored) env.SetStoredOptions(Stored(c.record));
    env.SetOtherInstanceRunning(c.other_running);
    Program program(env);
    EXPECT_EQ(program.Start(c.with_files), c.decision);
    // The marker is made exactly once in every case, also where the option is off or nothing is
    // stored, because Start makes it before it reads the settings.
    EXPECT_EQ(env.instance_marker_calls(), 1);
    EXPECT_EQ(program.loaded_settings(), c.stored);
    // The other instance is reported even when the option does not let it affect the decision.
    EXPECT_EQ(program.other_instance(), c.other_running);
    // Deciding stores nothing.
    EXPECT_EQ(env.options_writes(), 0);
  }
}

// Follows one run through Start, Prepare and Shutdown in the order a front end must use.
TEST(ProgramTest, ARunPreparesItsStateAndStoresTheRecordAtShutdown) {
  FakeEnv env;
  SettingsRecord record;
  record.language = Language::kRussian;
  record.passes = 3;
  env.SetStoredOptions(Stored(record));
  const auto verify = EncodeExtraOptions({kFlagVerifyAfterWriting});
  env.SetStoredExtraOptions(std::vector<uint8_t>(verify.begin(), verify.end()));
  Program program(env);
  ASSERT_EQ(program.Start(false), StartDecision::kRun);
  program.Prepare();
  EXPECT_EQ(program.texts().language(), Language::kRussian);
  // The options beside the record are read with it, for every front end.
  EXPECT_TRUE(program.extra_options().verify_after_writing());
  EXPECT_EQ(program.files().size(), 0u);
  // A change made through the reference stays in memory until Shutdown: the write count is still 0
  // on the next line and 1 after the store.
  program.settings().passes = 5;
  EXPECT_EQ(env.options_writes(), 0);
  program.Shutdown();
  EXPECT_EQ(env.options_writes(), 1);
  // A copy of the record as it stands after Shutdown; the stored bytes must be its encoding, with
  // the 5 passes set during the run and not the 3 that were loaded.
  SettingsRecord stored = program.settings();
  EXPECT_EQ(env.stored_options(), Stored(stored));
  EXPECT_EQ(stored.passes, 5);
}

// Calls the commands without a Program, since they need just the environment, the record and the
// texts.
TEST(ProgramTest, MenuCommandsStoreTheSettingsAtOnce) {
  FakeEnv env;
  SettingsRecord settings;
  settings.language = Language::kEnglish;
  settings.oneInstance = 0;
  Texts texts(Language::kEnglish);
  EXPECT_TRUE(ToggleOneInstance(env, settings));
  EXPECT_EQ(settings.oneInstance, 1);
  EXPECT_EQ(env.stored_options(), Stored(settings));
  EXPECT_FALSE(ToggleOneInstance(env, settings));
  EXPECT_EQ(settings.oneInstance, 0);
  // Two toggles give two writes, one for each flip, even though the option is back at its first
  // value.
  EXPECT_EQ(env.options_writes(), 2);

  // The language already shown changes and stores nothing.
  EXPECT_FALSE(SwitchLanguage(env, settings, texts, Language::kEnglish));
  EXPECT_EQ(env.options_writes(), 2);
  EXPECT_TRUE(SwitchLanguage(env, settings, texts, Language::kRussian));
  EXPECT_EQ(settings.language, Language::kRussian);
  EXPECT_EQ(texts.language(), Language::kRussian);
  // Compares a text with that of a freshly loaded table, so a switch that changed the language
  // value but kept the old strings would fail.
  EXPECT_EQ(texts.slot(0), Texts(Language::kRussian).slot(0));
  EXPECT_EQ(env.stored_options(), Stored(settings));
}

}  // namespace
}  // namespace quilvarden
