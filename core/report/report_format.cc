/*
 * Turns a WallTime into text and storage kind numbers into keys. Both time formatters first shift
 * the UTC seconds by the offset, then split the result into calendar fields with integer
 * arithmetic alone, so the machine's own time zone plays no part. Neither looks at whether the
 * time is known; a caller must check that first.
 */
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

// Division rounded down, where C++ rounds toward zero. One second before the epoch, FloorDiv(-1,
// 86400) is -1 and not 0, which puts it on the previous day.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The proleptic Gregorian date and time of local seconds since the epoch.
Civil CivilOf(int64_t local_seconds) {
  const int64_t days = FloorDiv(local_seconds, 86400);
  // Between 0 and 86399 also before the epoch, thanks to the floor above.
  const int64_t in_day = local_seconds - days * 86400;
  // Days to civil date (H. Hinnant's algorithm).
  const int64_t z = days + 719468;
  // Years are counted from 1 March here, so a leap day comes last. Day 0 gives z 719468, era 4,
  // doe 135080, yoe 369, doy 306, mp 10: 1 January.
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  Civil civil;
  // January and February still belong to the March-based year before, hence the added 1: 369 +
  // 1600 + 1 = 1970.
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

std::string FormatWallTime(const WallTime& time, char separator) {
  const Civil c = LocalCivil(time);
  const int32_t offset = time.utc_offset_minutes;
  // The sign is printed apart from the digits, because dividing would lose it below one hour: -30
  // minutes has to give "-00:30".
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

// Without colons or an offset, so equal texts do not prove equal moments when the offsets differ.
std::string CompactWallTime(const WallTime& time) {
  const Civil c = LocalCivil(time);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u-%02u%02u%02u",
                static_cast<long long>(c.year), c.month, c.day, c.hour,
                c.minute, c.second);
  return text;
}

std::string_view StorageKey(size_t kind) {
  // The order must follow the StorageKind bit positions, since the kind is the index. An index
  // past the end gives an empty key.
  static constexpr std::string_view kKeys[kStorageKindCount] = {
      "copy_on_write", "network", "memory", "flash", "shared"};
  return kind < kStorageKindCount ? kKeys[kind] : std::string_view();
}

}  // namespace quilvarden
