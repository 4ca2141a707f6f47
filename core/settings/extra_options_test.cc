// The options value beside the settings record: its version byte, what
// other values read as, and the toggle that stores at once.

#include "core/settings/extra_options.h"

#include <vector>

#include "core/settings/settings_record.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"

namespace quilvarden {
namespace {

TEST(ExtraOptionsTest, OnlyAVersionOneValueIsRead) {
  struct {
    std::vector<uint8_t> stored;
    bool verify;
  } const kCases[] = {
      {{}, false},              // empty
      {{1}, false},             // no flags byte
      {{1, 0}, false},          // off
      {{1, 1}, true},           // on
      {{1, 0xff, 7, 7}, true},  // a longer value of version 1
      {{2, 1}, false},          // another version
      {{0, 1}, false},          // no version
  };
  for (const auto& c : kCases) {
    FakeEnv env;
    env.SetStoredExtraOptions(c.stored);
    EXPECT_EQ(LoadExtraOptions(env).verify_after_writing(), c.verify)
        << c.stored.size();
  }
  FakeEnv none;
  EXPECT_FALSE(LoadExtraOptions(none).verify_after_writing());  // off first
}

TEST(ExtraOptionsTest, TheToggleStoresAtOnceKeepingUnknownBitsAndTheRecord) {
  FakeEnv env;
  const std::vector<uint8_t> record(kSettingsRecordSize, 7);
  env.SetStoredOptions(record);
  env.SetStoredExtraOptions(std::vector<uint8_t>{1, 0x80});
  ExtraOptions options = LoadExtraOptions(env);
  EXPECT_TRUE(ToggleVerifyAfterWriting(env, options));
  EXPECT_EQ(env.stored_extra_options(), (std::vector<uint8_t>{1, 0x81}));
  EXPECT_FALSE(ToggleVerifyAfterWriting(env, options));
  EXPECT_EQ(env.stored_extra_options(), (std::vector<uint8_t>{1, 0x80}));
  // The 108-byte record is neither read nor written for it.
  EXPECT_EQ(env.stored_options(), record);
  EXPECT_EQ(env.options_writes(), 0);
}

}  // namespace
}  // namespace quilvarden
