// The loading and storing rules of the settings record, over the in-memory
// Env and over the platform's real settings store.

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/settings_record.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/scratch_settings.h"

namespace quilvarden {
namespace {

using Bytes = std::array<uint8_t, kSettingsRecordSize>;

// A stored record with every field and reserved byte set to something that
// no default gives.
SettingsRecord StoredRecord() {
  SettingsRecord r;
  r.language = Language::kEnglish;
  r.reserved1 = {0xA1, 0xA2, 0xA3};
  r.windowLeft = -8;
  r.windowTop = 31;
  r.windowWidth = 700;
  r.windowHeight = 400;
  r.maximized = 1;
  r.processReadOnly = 1;
  r.oneInstance = 0;
  r.reserved23 = 0xB7;
  r.reserved24 = {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5,
                  0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB};
  r.deleteFiles = 1;
  r.reserved37 = {0xD5, 0xD6, 0xD7};
  r.passes = 3;
  r.columnWidths = {300, 90, 80};
  std::memcpy(r.funnyMessage.data(), "gone", 5);
  r.funnyMessage[40] = 'z';  // bytes after the NUL are kept too
  r.funnyMessageLength = 4;
  return r;
}

std::vector<uint8_t> ToVector(const Bytes& bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A record that LoadSettings must overwrite completely.
SettingsRecord DirtyRecord() {
  SettingsRecord r;
  DecodeSettings(std::vector<uint8_t>(kSettingsRecordSize, 0x5A).data(),
                 kSettingsRecordSize, &r);
  return r;
}

void ExpectFirstStartValues(const SettingsRecord& r, Language language) {
  EXPECT_EQ(r.language, language);
  EXPECT_EQ(r.windowLeft, 0);
  EXPECT_EQ(r.windowTop, 0);
  EXPECT_EQ(r.windowWidth, 0);
  EXPECT_EQ(r.windowHeight, 0);
  EXPECT_EQ(r.maximized, 0);
  EXPECT_EQ(r.processReadOnly, 0);
  EXPECT_EQ(r.oneInstance, 1);
  EXPECT_EQ(r.deleteFiles, 0);
  EXPECT_EQ(r.passes, 1);
  EXPECT_EQ(r.columnWidths, (std::array<int32_t, 3>{407, 118, 103}));
  EXPECT_STREQ(r.funnyMessage.data(), kDefaultFunnyMessage);
  EXPECT_EQ(r.funnyMessageLength, 50);
  EXPECT_EQ(r.reserved1, (std::array<uint8_t, 3>{}));
  EXPECT_EQ(r.reserved23, 0);
  EXPECT_EQ(r.reserved24, (std::array<uint8_t, 12>{}));
  EXPECT_EQ(r.reserved37, (std::array<uint8_t, 3>{}));
}

TEST(LoadSettingsTest, FirstStartTakesLanguageFromEitherIdentifier) {
  struct Case {
    uint16_t system_id;
    uint16_t user_id;
    Language language;
  };
  const Case cases[] = {
      {0x0409, 0x0419, Language::kRussian},
      {0x0419, 0x0409, Language::kRussian},
      {0x0819, 0x0819, Language::kEnglish},
      {0x0409, 0x0409, Language::kEnglish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << c.system_id << " " << c.user_id);
    FakeEnv env;
    env.SetLangIds(c.system_id, c.user_id);
    SettingsRecord record = DirtyRecord();
    EXPECT_FALSE(LoadSettings(env, &record));
    ExpectFirstStartValues(record, c.language);
    EXPECT_EQ(env.options_writes(), 0);  // nothing is stored on loading
  }
}

TEST(LoadSettingsTest, FullRecordIsTakenAsStored) {
  FakeEnv env;
  env.SetLangIds(0x0419, 0x0419);  // must not matter once a record is read
  const Bytes stored = EncodeSettings(StoredRecord());
  env.SetStoredOptions(ToVector(stored));
  SettingsRecord record;
  EXPECT_TRUE(LoadSettings(env, &record));
  EXPECT_EQ(EncodeSettings(record), stored);
}

// The stored language byte is read as a language and written back as that
// language's byte.
TEST(LoadSettingsTest, LanguageOtherThanRussianOrEnglishBecomesRussian) {
  const struct {
    uint8_t stored;
    Language loaded;
    uint8_t written;
  } cases[] = {{0, Language::kRussian, 0},
               {40, Language::kEnglish, 40},
               {7, Language::kRussian, 0},
               {41, Language::kRussian, 0},
               {255, Language::kRussian, 0}};
  for (const auto& c : cases) {
    FakeEnv env;
    Bytes stored = EncodeSettings(StoredRecord());
    stored[0] = c.stored;
    env.SetStoredOptions(ToVector(stored));
    SettingsRecord record;
    EXPECT_TRUE(LoadSettings(env, &record));
    EXPECT_EQ(record.language, c.loaded) << int{c.stored};
    Bytes written = stored;
    written[0] = c.written;
    EXPECT_EQ(EncodeSettings(record), written) << int{c.stored};
  }
}

TEST(LoadSettingsTest, LongerValueReadsAsNone) {
  FakeEnv env;
  env.SetLangIds(0x0409, 0x0409);
  std::vector<uint8_t> value = ToVector(EncodeSettings(StoredRecord()));
  value.push_back(0);  // 109 bytes
  env.SetStoredOptions(value);
  SettingsRecord record;
  EXPECT_FALSE(LoadSettings(env, &record));
  ExpectFirstStartValues(record, Language::kEnglish);
}

TEST(LoadSettingsTest, ShortValueKeepsThePresetsBeyondIt) {
  FakeEnv env;
  const Bytes full = EncodeSettings(StoredRecord());
  env.SetStoredOptions(std::vector<uint8_t>(full.begin(), full.begin() + 21));
  SettingsRecord record = DirtyRecord();
  EXPECT_TRUE(LoadSettings(env, &record));
  EXPECT_EQ(record.language, Language::kEnglish);
  EXPECT_EQ(record.reserved1, (std::array<uint8_t, 3>{0xA1, 0xA2, 0xA3}));
  EXPECT_EQ(record.windowLeft, -8);
  EXPECT_EQ(record.windowTop, 31);
  EXPECT_EQ(record.windowWidth, 700);
  EXPECT_EQ(record.windowHeight, 400);
  EXPECT_EQ(record.maximized, 1);
  EXPECT_EQ(record.processReadOnly, 0);
  EXPECT_EQ(record.oneInstance, 1);
  EXPECT_EQ(record.deleteFiles, 0);
  EXPECT_EQ(record.passes, 0);
  EXPECT_EQ(record.funnyMessageLength, 0);
  EXPECT_EQ(record.funnyMessage, (std::array<char, kFunnyMessageField>{}));
  EXPECT_EQ(record.reserved24, (std::array<uint8_t, 12>{}));
  // Widths of 0 would hide the columns: they take the first-start widths.
  EXPECT_EQ(record.columnWidths, (std::array<int32_t, 3>{407, 118, 103}));
}

TEST(LoadSettingsTest, ColumnWidthsOfZeroOrLessFallBackOneByOne) {
  FakeEnv env;
  SettingsRecord stored = StoredRecord();
  stored.columnWidths = {0, -5, 200};
  env.SetStoredOptions(ToVector(EncodeSettings(stored)));
  SettingsRecord record;
  EXPECT_TRUE(LoadSettings(env, &record));
  EXPECT_EQ(record.columnWidths, (std::array<int32_t, 3>{407, 118, 200}));
}

// A stored length never lets the kill step write past the text, and a text
// without NUL is cut to the 50 bytes before the field's last.
TEST(LoadSettingsTest, MessageLengthIsClampedToTheText) {
  struct Case {
    std::string field;  // the 51 stored bytes, zero-padded
    uint8_t length;
    uint8_t loaded_length;
    std::string loaded_text;
  };
  const Case cases[] = {
      {"abc", 200, 3, "abc"},
      {"abc", 4, 3, "abc"},
      {"abc", 3, 3, "abc"},
      {"abc", 2, 2, "abc"},
      {"abc", 0, 0, "abc"},
      {"", 10, 0, ""},
      {std::string(50, 'x'), 51, 50, std::string(50, 'x')},
      {std::string(51, 'x'), 255, 50, std::string(50, 'x')},
      {std::string(51, 'x'), 20, 20, std::string(50, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " / " << int{c.length});
    FakeEnv env;
    SettingsRecord stored = StoredRecord();
    stored.funnyMessage = {};
    std::memcpy(stored.funnyMessage.data(), c.field.data(), c.field.size());
    stored.funnyMessageLength = c.length;
    env.SetStoredOptions(ToVector(EncodeSettings(stored)));
    SettingsRecord record;
    EXPECT_TRUE(LoadSettings(env, &record));
    EXPECT_EQ(record.funnyMessageLength, c.loaded_length);
    EXPECT_EQ(record.funnyMessage[kFunnyMessageMax], '\0');
    EXPECT_EQ(std::string(record.funnyMessage.data()), c.loaded_text);
    EXPECT_EQ(FunnyMessageBytes(record),
              c.loaded_text.substr(0, c.loaded_length));
  }
}

// Loading and storing a sound record writes back every byte that was read.
TEST(StoreSettingsTest, WritesBackEveryByteAsRead) {
  FakeEnv env;
  const Bytes stored = EncodeSettings(StoredRecord());
  env.SetStoredOptions(ToVector(stored));
  SettingsRecord record;
  ASSERT_TRUE(LoadSettings(env, &record));
  StoreSettings(env, record);
  EXPECT_EQ(env.options_writes(), 1);
  EXPECT_EQ(env.stored_options(), ToVector(stored));
}

// The record a first start makes reaches the system's real store (the
// settings file, the registry) as its 108 bytes and is read back whole by the
// next start.
TEST(StoreSettingsTest, NextStartReadsBackWhatWasStored) {
  ScratchSettings store;
  SettingsRecord first;
  {
    std::unique_ptr<Env> env = store.NewEnv();
    EXPECT_FALSE(LoadSettings(*env, &first));
    first.windowWidth = 662;
    first.reserved24[5] = 0x42;
    StoreSettings(*env, first);
    EXPECT_EQ(store.StoredBytes(), ToVector(EncodeSettings(first)));
  }
  {
    std::unique_ptr<Env> env = store.NewEnv();
    SettingsRecord next;
    EXPECT_TRUE(LoadSettings(*env, &next));
    EXPECT_EQ(EncodeSettings(next), EncodeSettings(first));
  }
}

}  // namespace
}  // namespace quilvarden
