/*
 * Converts the settings between a struct and a fixed 108-byte image, and moves that image to and
 * from the store behind Env. Loading resets the struct, then either lays the stored bytes over it
 * or fills in first-start values, and on both paths ends with repairs of the message and the
 * column widths. Storing encodes the struct as it stands, without those repairs. Encoding and
 * decoding share one set of offsets, and decoding begins by encoding the old struct, so a field
 * added to one must be added to the other.
 */
#include "core/settings/settings_record.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quilvarden {

const char kDefaultFunnyMessage[] =
    "Sorry, guys. This file was killed by Quilvarden :)";
// ApplyFirstStartValues copies kFunnyMessageField bytes from this array, so a shorter text would
// be read past its end. sizeof counts the NUL: 50 + 1 = 51.
static_assert(sizeof(kDefaultFunnyMessage) == kFunnyMessageField,
              "the default message fills the field exactly with its NUL");

namespace {

// Byte offsets of the fields in the stored record.
constexpr size_t kOffLanguage = 0;
constexpr size_t kOffReserved1 = 1;
constexpr size_t kOffWindowLeft = 4;
constexpr size_t kOffWindowTop = 8;
constexpr size_t kOffWindowWidth = 12;
constexpr size_t kOffWindowHeight = 16;
constexpr size_t kOffMaximized = 20;
constexpr size_t kOffProcessReadOnly = 21;
constexpr size_t kOffOneInstance = 22;
constexpr size_t kOffReserved23 = 23;
constexpr size_t kOffReserved24 = 24;
constexpr size_t kOffDeleteFiles = 36;
constexpr size_t kOffReserved37 = 37;
constexpr size_t kOffPasses = 40;
// Three widths of four bytes, at 44, 48 and 52, end at 56, where the message starts.
constexpr size_t kOffColumnWidths = 44;
constexpr size_t kOffFunnyMessage = 56;
constexpr size_t kOffFunnyMessageLength = 107;
static_assert(kOffFunnyMessage + kFunnyMessageField == kOffFunnyMessageLength,
              "the message field ends where its length begins");
static_assert(kOffFunnyMessageLength + 1 == kSettingsRecordSize,
              "the length is the record's last byte");

using Bytes = std::array<uint8_t, kSettingsRecordSize>;

// Shifting takes the low byte first whatever the host's byte order: 662 is 0x0296 and becomes 96
// 02 00 00. Going through uint32_t gives negative values their two's complement bits.
void PutI32(Bytes& out, size_t offset, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) {
    out[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
  }
}

int32_t GetI32(const Bytes& in, size_t offset) {
  uint32_t bits = 0;
  for (size_t i = 0; i < 4; ++i) {
    // The byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    bits |= static_cast<uint32_t>(in[offset + i]) << (8 * i);
  }
  return static_cast<int32_t>(bits);
}

template <size_t N>
void PutBytes(Bytes& out, size_t offset, const std::array<uint8_t, N>& src) {
  std::copy(src.begin(), src.end(), out.begin() + offset);
}

// N comes from the destination array, so the field's declared size decides how many bytes are
// read.
template <size_t N>
void GetBytes(const Bytes& in, size_t offset, std::array<uint8_t, N>* dst) {
  std::copy_n(in.begin() + offset, N, dst->begin());
}

// Length of the text in the message field: the bytes before its first NUL,
// at most kFunnyMessageMax.
size_t TextLength(const SettingsRecord& record) {
  const char* text = record.funnyMessage.data();
  // The search leaves out the field's last byte, so a NUL found there and no NUL at all both give
  // 50.
  const void* nul = std::memchr(text, '\0', kFunnyMessageMax);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text)
             : kFunnyMessageMax;
}

// Makes the message field a NUL-terminated text of at most 50 bytes and its
// length no greater than that text's. A length below the text's stays: it
// writes a prefix of the text.
void RepairFunnyMessage(SettingsRecord* record) {
  const size_t text_length = TextLength(*record);
  // The index is at most 50, so it stays inside the 51-byte field. Where a NUL was found this
  // changes nothing, and the bytes after it survive for the next store.
  record->funnyMessage[text_length] = '\0';
  if (record->funnyMessageLength > text_length) {
    record->funnyMessageLength = static_cast<uint8_t>(text_length);
  }
}

void RepairColumnWidths(SettingsRecord* record) {
  for (size_t i = 0; i < record->columnWidths.size(); ++i) {
    if (record->columnWidths[i] <= 0) {
      record->columnWidths[i] = kDefaultColumnWidths[i];
    }
  }
}

// Sets just the fields whose first-start value differs from a fresh record, so the caller must
// reset the record first; window placement, flags and reserved bytes are left as they are.
void ApplyFirstStartValues(Env& env, SettingsRecord* record) {
  record->language =
      FirstStartLanguage(env.SystemDefaultLangId(), env.UserDefaultLangId());
  std::copy(std::begin(kDefaultColumnWidths), std::end(kDefaultColumnWidths),
            record->columnWidths.begin());
  std::memcpy(record->funnyMessage.data(), kDefaultFunnyMessage,
              kFunnyMessageField);
  record->funnyMessageLength = kFunnyMessageMax;
  record->passes = 1;
}

}  // namespace

std::array<uint8_t, kSettingsRecordSize> EncodeSettings(
    const SettingsRecord& record) {
  Bytes out{};
  out[kOffLanguage] = LanguageByte(record.language);
  PutBytes(out, kOffReserved1, record.reserved1);
  PutI32(out, kOffWindowLeft, record.windowLeft);
  PutI32(out, kOffWindowTop, record.windowTop);
  PutI32(out, kOffWindowWidth, record.windowWidth);
  PutI32(out, kOffWindowHeight, record.windowHeight);
  out[kOffMaximized] = record.maximized;
  out[kOffProcessReadOnly] = record.processReadOnly;
  out[kOffOneInstance] = record.oneInstance;
  out[kOffReserved23] = record.reserved23;
  PutBytes(out, kOffReserved24, record.reserved24);
  out[kOffDeleteFiles] = record.deleteFiles;
  PutBytes(out, kOffReserved37, record.reserved37);
  PutI32(out, kOffPasses, record.passes);
  for (size_t i = 0; i < record.columnWidths.size(); ++i) {
    PutI32(out, kOffColumnWidths + 4 * i, record.columnWidths[i]);
  }
  // Copies the whole field instead of stopping at the NUL, so that leftover bytes behind the text
  // are written back too.
  std::memcpy(out.data() + kOffFunnyMessage, record.funnyMessage.data(),
              kFunnyMessageField);
  out[kOffFunnyMessageLength] = record.funnyMessageLength;
  return out;
}

void DecodeSettings(const uint8_t* data, size_t size, SettingsRecord* record) {
  // The stored bytes replace the leading bytes of the record's own image,
  // so a field that a short value covers only in part keeps its upper bytes.
  Bytes in = EncodeSettings(*record);
  // Input beyond 108 bytes is ignored here; LoadSettings turns such a value away before it gets
  // this far.
  std::copy_n(data, std::min(size, kSettingsRecordSize), in.begin());

  record->language = LanguageFromByte(in[kOffLanguage]);
  GetBytes(in, kOffReserved1, &record->reserved1);
  record->windowLeft = GetI32(in, kOffWindowLeft);
  record->windowTop = GetI32(in, kOffWindowTop);
  record->windowWidth = GetI32(in, kOffWindowWidth);
  record->windowHeight = GetI32(in, kOffWindowHeight);
  record->maximized = in[kOffMaximized];
  record->processReadOnly = in[kOffProcessReadOnly];
  record->oneInstance = in[kOffOneInstance];
  record->reserved23 = in[kOffReserved23];
  GetBytes(in, kOffReserved24, &record->reserved24);
  record->deleteFiles = in[kOffDeleteFiles];
  GetBytes(in, kOffReserved37, &record->reserved37);
  record->passes = GetI32(in, kOffPasses);
  for (size_t i = 0; i < record->columnWidths.size(); ++i) {
    record->columnWidths[i] = GetI32(in, kOffColumnWidths + 4 * i);
  }
  std::memcpy(record->funnyMessage.data(), in.data() + kOffFunnyMessage,
              kFunnyMessageField);
  record->funnyMessageLength = in[kOffFunnyMessageLength];
}

bool LoadSettings(Env& env, SettingsRecord* record) {
  // A fresh record: every byte zero except oneInstance, which is 1. These
  // are the values a short stored value leaves in place.
  *record = SettingsRecord{};

  std::vector<uint8_t> value;
  // The size is tested again after the read, so an oversized value leads to first-start values and
  // is not cut to fit. A successful read of zero bytes still counts as loaded and leaves the fresh
  // record, with passes at 0 and not 1.
  const bool loaded = env.ReadOptions(kSettingsRecordSize, &value) &&
                      value.size() <= kSettingsRecordSize;
  if (loaded) {
    DecodeSettings(value.data(), value.size(), record);
  } else {
    ApplyFirstStartValues(env, record);
  }
  // Both repairs must follow decoding: a value of 21 bytes, for example, ends before the widths
  // and leaves them at 0. First-start values pass through unchanged.
  RepairFunnyMessage(record);
  RepairColumnWidths(record);
  return loaded;
}

void StoreSettings(Env& env, const SettingsRecord& record) {
  const Bytes bytes = EncodeSettings(record);
  env.WriteOptions(bytes.data(), bytes.size());
}

// Measures the text again, so a record that did not come through LoadSettings is bounded as well.
// The view points into the record and is valid only while that record lives and its message stays
// unchanged.
std::string_view FunnyMessageBytes(const SettingsRecord& record) {
  const size_t count =
      std::min<size_t>(record.funnyMessageLength, TextLength(record));
  return std::string_view(record.funnyMessage.data(), count);
}

}  // namespace quilvarden
