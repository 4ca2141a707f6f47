/*
 * Pins the byte layout of the settings codec and the bounds on the message bytes, using structs in
 * memory and no settings store. The codec is checked with one field at a time, with a full
 * 108-byte pattern and with a value that ends inside a field. Decoded structs are mostly compared
 * by encoding them again, which relies on the encoder's offsets being checked first.
 */
#include "core/settings/settings_record.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace quilvarden {
namespace {

using Bytes = std::array<uint8_t, kSettingsRecordSize>;

// A record whose every byte encodes as zero.
SettingsRecord ZeroRecord() {
  // A default record has oneInstance at 1, which would put a stray 01 at offset 22 of every
  // expected image.
  SettingsRecord record;
  record.oneInstance = 0;
  return record;
}

// Each field alone, set in a zero record, must land at its offset with its
// integers little-endian, and nowhere else.
TEST(SettingsCodecTest, EachFieldAtItsOffset) {
  // One row: `set` changes a single field, and `bytes` is what must then stand at `offset`, with
  // zeros everywhere else.
  struct Case {
    const char* field;
    std::function<void(SettingsRecord&)> set;
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"language",
       [](SettingsRecord& r) { r.language = Language::kEnglish; },
       0,
       {0x28}},
      {"reserved1",
       [](SettingsRecord& r) {
         r.reserved1 = {1, 2, 3};
       },
       1,
       {1, 2, 3}},
      {"windowLeft",
       [](SettingsRecord& r) { r.windowLeft = -2; },
       4,
       {0xFE, 0xFF, 0xFF, 0xFF}},
      {"windowTop",
       [](SettingsRecord& r) { r.windowTop = 0x01020304; },
       8,
       {0x04, 0x03, 0x02, 0x01}},
      {"windowWidth",
       [](SettingsRecord& r) { r.windowWidth = 662; },
       12,
       {0x96, 0x02, 0x00, 0x00}},
      {"windowHeight",
       [](SettingsRecord& r) { r.windowHeight = INT32_MIN; },
       16,
       {0x00, 0x00, 0x00, 0x80}},
      {"maximized", [](SettingsRecord& r) { r.maximized = 1; }, 20, {1}},
      {"processReadOnly",
       [](SettingsRecord& r) { r.processReadOnly = 1; },
       21,
       {1}},
      {"oneInstance", [](SettingsRecord& r) { r.oneInstance = 7; }, 22, {7}},
      {"reserved23",
       [](SettingsRecord& r) { r.reserved23 = 0xAB; },
       23,
       {0xAB}},
      {"reserved24",
       [](SettingsRecord& r) {
         r.reserved24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
       },
       24,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"deleteFiles", [](SettingsRecord& r) { r.deleteFiles = 1; }, 36, {1}},
      {"reserved37",
       [](SettingsRecord& r) {
         r.reserved37 = {7, 8, 9};
       },
       37,
       {7, 8, 9}},
      {"passes",
       [](SettingsRecord& r) { r.passes = 0x7FFFFFFF; },
       40,
       {0xFF, 0xFF, 0xFF, 0x7F}},
      {"columnWidths",
       [](SettingsRecord& r) {
         // 407 is 0x0197 and 118 is 0x76, so the row shows the order of the elements as well as
         // the byte order inside each; -1 fills its four bytes with FF.
         r.columnWidths = {407, 118, -1};
       },
       44,
       {0x97, 0x01, 0, 0, 0x76, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"funnyMessage",
       [](SettingsRecord& r) {
         // Setting the first and last characters with zeros between them shows that all 51 bytes
         // are copied; a copy that stopped at the first NUL would lose the '!'.
         r.funnyMessage[0] = 'H';
         r.funnyMessage[50] = '!';
       },
       56,
       {'H', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '!'}},
      {"funnyMessageLength",
       [](SettingsRecord& r) { r.funnyMessageLength = 50; },
       107,
       {0x32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    SettingsRecord record = ZeroRecord();
    c.set(record);
    // The image starts as zeros and is compared whole, so a byte written outside the field fails
    // the test too.
    Bytes expected{};
    std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + c.offset);
    const Bytes encoded = EncodeSettings(record);
    EXPECT_EQ(encoded, expected);

    // Encoding the decoded record again checks every field at once. The comparison above has
    // already fixed the offsets, so a matching mistake in both directions cannot hide here.
    SettingsRecord decoded = ZeroRecord();
    DecodeSettings(expected.data(), expected.size(), &decoded);
    EXPECT_EQ(EncodeSettings(decoded), expected);
  }
}

// Every byte of a stored record, the reserved ones included, comes back as
// it was read, except a language byte other than 0 or 40, which is read as
// Russian and so comes back as 0.
TEST(SettingsCodecTest, EveryByteRoundTrips) {
  Bytes stored;
  for (size_t i = 0; i < stored.size(); ++i) {
    // Modulo 256 the step of 37 gives all 108 positions different values, so swapped or shifted
    // bytes show up.
    stored[i] = static_cast<uint8_t>(i * 37 + 11);
  }
  SettingsRecord record;
  DecodeSettings(stored.data(), stored.size(), &record);
  Bytes expected = stored;
  // Byte 0 of the pattern is 11, neither 0 nor 40.
  expected[0] = 0;
  EXPECT_EQ(EncodeSettings(record), expected);
  // Byte 4 is 4 * 37 + 11 = 159, or 9F, and byte 7 is 270 - 256 = 14, or 0E; the lowest offset
  // holds the lowest byte.
  EXPECT_EQ(record.windowLeft, 0x0EE9C49F);  // bytes 9F C4 E9 0E
}

// A short value replaces only the bytes it has, even inside a field.
TEST(SettingsCodecTest, ShortValueReplacesOnlyItsLeadingBytes) {
  SettingsRecord record = ZeroRecord();
  record.windowLeft = 0x11223344;
  record.windowTop = 77;
  // Six bytes cover the language, reserved1 and the lower half of windowLeft.
  const uint8_t value[] = {0x28, 0xAA, 0xBB, 0xCC, 0x01, 0x02};
  DecodeSettings(value, sizeof(value), &record);
  EXPECT_EQ(record.language, Language::kEnglish);
  EXPECT_EQ(record.reserved1, (std::array<uint8_t, 3>{0xAA, 0xBB, 0xCC}));
  // 0x11223344 lies in the image as 44 33 22 11; 01 02 replace the first two, and the upper half
  // stays.
  EXPECT_EQ(record.windowLeft, 0x11220201);
  EXPECT_EQ(record.windowTop, 77);
}

TEST(FunnyMessageBytesTest, LengthAndTextBoundWhatIsWritten) {
  struct Case {
    const char* text;  // copied into the field, at most 51 bytes
    uint8_t length;
    std::string expected;
  };
  // Fills the field without any NUL, so the limit of 50 must come from the text search and not
  // from a terminator. The string has to outlive `cases`, which keeps a pointer into it.
  const std::string fifty_one(51, 'x');
  const Case cases[] = {
      {kDefaultFunnyMessage, 50, kDefaultFunnyMessage},
      {"abc", 0, ""},
      {"abc", 2, "ab"},
      {"abc", 200, "abc"},
      {fifty_one.c_str(), 255, std::string(50, 'x')},
  };
  for (const Case& c : cases) {
    SettingsRecord record;
    // The terminator is not copied; shorter texts end at the zeros a new record holds.
    std::memcpy(record.funnyMessage.data(), c.text,
                std::min(std::strlen(c.text), kFunnyMessageField));
    record.funnyMessageLength = c.length;
    EXPECT_EQ(FunnyMessageBytes(record), c.expected)
        << c.text << " / " << int{c.length};
  }
  EXPECT_EQ(std::strlen(kDefaultFunnyMessage), 50u);
}

}  // namespace
}  // namespace quilvarden
