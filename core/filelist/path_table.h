// The table of listed paths, which refuses a path that is already listed.

#ifndef QUILVARDEN_CORE_FILELIST_PATH_TABLE_H_
#define QUILVARDEN_CORE_FILELIST_PATH_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quilvarden {

// CRC-32 (zlib, IEEE 802.3) of the path's bytes: the table's hash.
uint32_t HashPath(std::string_view path);

// The 256 entries of the standard CRC-32 table (entry 1 is 0x77073096).
extern const uint32_t kCrc32Table[256];

// Refuses a path only when the same bytes are already held: paths whose
// CRC-32 collide are both held. Lookups take constant time on average.
// (Interface to be completed by the file list's implementation: FindHash,
// InsertHash, RemoveHash, ReplaceHash, ClearTable, ResetHighWater, with
// capacity() and the "full" result kept.)
class PathTable {
 public:
  static constexpr size_t kDefaultCapacity = 16u * 1024u * 1024u;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_FILELIST_PATH_TABLE_H_
