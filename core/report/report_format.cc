#include "core/report/report_format.h"

#include <cstdio>

namespace quilvarden {
namespace {

struct Civil {
  int64_t year;
  unsigned month;  // 1..12
  unsigned day;    // 1..31
  unsigned hour;
  unsigned minute;
  unsigned second;
};

int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The proleptic Gregorian date and time of local seconds since the epoch.
Civil CivilOf(int64_t local_seconds) {
  const int64_t days = FloorDiv(local_seconds, 86400);
  const int64_t in_day = local_seconds - days * 86400;
  // Days to civil date (H. Hinnant's algorithm).
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  Civil civil;
  civil.year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  civil.month = static_cast<unsigned>(month);
  civil.day = static_cast<unsigned>(day);
  civil.hour = static_cast<unsigned>(in_day / 3600);
  civil.minute = static_cast<unsigned>(in_day / 60 % 60);
  civil.second = static_cast<unsigned>(in_day % 60);
  return civil;
}

Civil LocalCivil(const WallTime& time) {
  return CivilOf(time.unix_seconds +
                 static_cast<int64_t>(time.utc_offset_minutes) * 60);
}

}  // namespace

size_t Utf8SequenceLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  const uint8_t lead = at(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t length = Utf8SequenceLength(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

std::string FormatWallTime(const WallTime& time, char separator) {
  const Civil c = LocalCivil(time);
  const int32_t offset = time.utc_offset_minutes;
  const int32_t magnitude = offset < 0 ? -offset : offset;
  char text[64];
  std::snprintf(text, sizeof text,
                "%04lld-%02u-%02u%c%02u:%02u:%02u%s%c%02d:%02d",
                static_cast<long long>(c.year), c.month, c.day, separator,
                c.hour, c.minute, c.second, separator == 'T' ? "" : " UTC",
                offset < 0 ? '-' : '+', static_cast<int>(magnitude / 60),
                static_cast<int>(magnitude % 60));
  return text;
}

std::string CompactWallTime(const WallTime& time) {
  const Civil c = LocalCivil(time);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u-%02u%02u%02u",
                static_cast<long long>(c.year), c.month, c.day, c.hour,
                c.minute, c.second);
  return text;
}

std::string_view StorageKey(size_t kind) {
  static constexpr std::string_view kKeys[kStorageKindCount] = {
      "copy_on_write", "network", "memory", "flash", "shared"};
  return kind < kStorageKindCount ? kKeys[kind] : std::string_view();
}

}  // namespace quilvarden
