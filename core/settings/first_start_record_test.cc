// The record a first start stores, as the Windows build's registry check
// expects it (end_to_end/windows/first_start_english.hex): what this build
// writes for the same settings, so the two builds store the same 108 bytes.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/settings/settings_record.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"

namespace quilvarden {
namespace {

TEST(FirstStartRecord, IsTheRecordTheWindowsCheckExpects) {
#ifndef QV_FIRST_START_HEX
  GTEST_SKIP() << "the expected record is read on the Linux build";
#else
  std::ifstream in(QV_FIRST_START_HEX);
  ASSERT_TRUE(in) << QV_FIRST_START_HEX;
  std::string hex;
  for (char c; in.get(c);) {
    if (c != ' ' && c != '\n') hex.push_back(c);
  }
  FakeEnv env;  // an English system, nothing stored yet
  SettingsRecord record;
  ASSERT_FALSE(LoadSettings(env, &record));
  StoreSettings(env, record);
  ASSERT_TRUE(env.stored_options().has_value());
  std::string stored;
  for (const uint8_t byte : *env.stored_options()) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", byte);
    stored += two;
  }
  EXPECT_EQ(stored.size(), 216u) << "108 bytes";
  EXPECT_EQ(stored, hex);
#endif
}

}  // namespace
}  // namespace quilvarden
