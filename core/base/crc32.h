// CRC-32 as zlib and IEEE 802.3 define it: the path table's hash, and the
// table the fill pool's random words are drawn from.

#ifndef QUILVARDEN_CORE_BASE_CRC32_H_
#define QUILVARDEN_CORE_BASE_CRC32_H_

#include <cstdint>
#include <string_view>

namespace quilvarden {

// The 256 entries of the standard CRC-32 table (reflected polynomial
// 0xEDB88320; entry 1 is 0x77073096).
extern const uint32_t kCrc32Table[256];

// CRC-32 of `bytes`: "123456789" gives 0xCBF43926.
uint32_t Crc32(std::string_view bytes);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_BASE_CRC32_H_
