// What both forms of the report share: moments written as dates, and the
// storage keys.

#ifndef QUILVARDEN_CORE_REPORT_REPORT_FORMAT_H_
#define QUILVARDEN_CORE_REPORT_REPORT_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/env.h"

namespace quilvarden {

// A moment as local date and time: "2026-12-25 16:10:16 UTC+01:00" with
// `separator` ' ', or "2026-12-25T16:10:16+01:00" with 'T' (ISO 8601).
std::string FormatWallTime(const WallTime& time, char separator);

// The local date and time of `time` as "YYYY-MM-DD-HHMMSS".
std::string CompactWallTime(const WallTime& time);

// The English key of StorageKind bit position `kind` ("copy_on_write",
// "network", "memory", "flash").
std::string_view StorageKey(size_t kind);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_REPORT_REPORT_FORMAT_H_
