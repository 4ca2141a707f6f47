// Paths with chosen CRC-32 values, for tests of the path table.

#ifndef QUILVARDEN_TEST_SUPPORT_CRC_TEST_PATHS_H_
#define QUILVARDEN_TEST_SUPPORT_CRC_TEST_PATHS_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/base/crc32.h"
#include "core/filelist/path_table.h"

namespace quilvarden {

struct CrcPair {
  std::string first;
  std::string second;
};

// `prefix` followed by 16 hex digits of a scrambled `n`. Plain counting
// would not do: CRC-32 tells apart every two names of one length whose
// bytes differ within 32 bits, so the differences must spread wide.
inline std::string ScrambledName(const std::string& prefix, uint64_t n) {
  uint64_t z = n + 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  static const char kHex[] = "0123456789abcdef";
  std::string out = prefix;
  for (int shift = 60; shift >= 0; shift -= 4)
    out.push_back(kHex[(z >> shift) & 0xF]);
  return out;
}

// Two different paths with the same CRC-32, found by a birthday search
// (about 80 000 names on average; the search is deterministic, so every
// run finds the same pair).
inline CrcPair FindCrcCollision(const std::string& prefix) {
  std::unordered_map<uint32_t, uint64_t> seen;
  for (uint64_t n = 0;; ++n) {
    const std::string path = ScrambledName(prefix, n);
    auto inserted = seen.emplace(HashPath(path), n);
    if (!inserted.second) {
      return {ScrambledName(prefix, inserted.first->second), path};
    }
  }
}

// `prefix` followed by four bytes chosen so that the CRC-32 of the whole
// is `crc`.
inline std::string WithCrc32(const std::string& prefix, uint32_t crc) {
  // The register after the four bytes depends only on the four table
  // indices they select; each index is fixed by one byte of the target,
  // from the top byte down, since the table's top bytes are all different.
  uint32_t want = crc ^ 0xFFFFFFFFu;
  uint8_t index[4];
  for (int k = 3; k >= 0; --k) {
    for (uint32_t i = 0; i < 256; ++i) {
      if ((kCrc32Table[i] >> 24) == (want >> 24)) {
        index[k] = static_cast<uint8_t>(i);
        want = (want ^ kCrc32Table[i]) << 8;
        break;
      }
    }
  }
  uint32_t reg = HashPath(prefix) ^ 0xFFFFFFFFu;
  std::string out = prefix;
  for (int k = 0; k < 4; ++k) {
    const uint8_t byte = static_cast<uint8_t>((reg ^ index[k]) & 0xFFu);
    out.push_back(static_cast<char>(byte));
    reg = kCrc32Table[index[k]] ^ (reg >> 8);
  }
  return out;
}

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_CRC_TEST_PATHS_H_
