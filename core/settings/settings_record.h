// The 108-byte record of every option the program remembers between runs.

#ifndef QUILVARDEN_CORE_SETTINGS_SETTINGS_RECORD_H_
#define QUILVARDEN_CORE_SETTINGS_SETTINGS_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/env.h"
#include "core/texts/language.h"

namespace quilvarden {

constexpr size_t kSettingsRecordSize = 108;
constexpr size_t kFunnyMessageField = 51;  // 50 bytes of text and a NUL
constexpr size_t kFunnyMessageMax = 50;

// The message a new record starts with; exactly 50 bytes.
extern const char kDefaultFunnyMessage[];

// The record as held in memory. Encoding lays every field at its fixed
// offset, integers little-endian; the reserved bytes go back exactly as they
// were read.
struct SettingsRecord {
  Language language = Language::kRussian;  // offset 0
  std::array<uint8_t, 3> reserved1{};      // offset 1
  int32_t windowLeft = 0;                  // offset 4
  int32_t windowTop = 0;                   // offset 8
  int32_t windowWidth = 0;                 // offset 12; <= 0: no placement
  int32_t windowHeight = 0;                // offset 16; <= 0: no placement
  uint8_t maximized = 0;                   // offset 20
  uint8_t processReadOnly = 0;             // offset 21
  uint8_t oneInstance = 1;                 // offset 22; only 1 means on
  uint8_t reserved23 = 0;                  // offset 23
  std::array<uint8_t, 12> reserved24{};    // offset 24
  uint8_t deleteFiles = 0;                 // offset 36
  std::array<uint8_t, 3> reserved37{};     // offset 37
  int32_t passes = 0;                      // offset 40
  std::array<int32_t, 3> columnWidths{};   // offset 44
  std::array<char, kFunnyMessageField> funnyMessage{};  // offset 56
  uint8_t funnyMessageLength = 0;  // offset 107; 0: no message
};

// The list's column widths of a first start, and of a record whose widths
// are unusable.
constexpr int32_t kDefaultColumnWidths[3] = {407, 118, 103};

// The 108 bytes of `record`.
std::array<uint8_t, kSettingsRecordSize> EncodeSettings(
    const SettingsRecord& record);

// Lays the first `size` bytes of `data` (at most 108) over `record`, field by
// field at their offsets; bytes beyond `size` keep what `record` held, as a
// short stored value leaves them. A language byte other than 0 or 40 is read
// as Russian.
void DecodeSettings(const uint8_t* data, size_t size, SettingsRecord* record);

// Fills `record` from the store of `env`, applying every loading rule: the
// presets a short value leaves in place, a value longer than 108 bytes read
// as none, first-start defaults chosen from the system and user language.
// Also repairs what would make later code misread the record: a
// funnyMessageLength above the text's length (or a text without NUL) is
// clamped to the text's length within the 51-byte field, and column widths
// of 0 or less become 407, 118 and 103. Returns true when a stored record
// was read.
bool LoadSettings(Env& env, SettingsRecord* record);

// Writes the whole record to the store of `env`. Failures are silent.
void StoreSettings(Env& env, const SettingsRecord& record);

// The bytes the kill step writes at the start of every pass: the first
// funnyMessageLength bytes of the text, never more than the field holds.
// Empty when the message is off.
std::string_view FunnyMessageBytes(const SettingsRecord& record);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_SETTINGS_SETTINGS_RECORD_H_
