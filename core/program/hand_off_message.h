// The message in which a start hands its files to the instance that already
// runs: a magic word, the number of paths, and each path's length and exact
// bytes, the numbers as 32-bit little-endian words. Only the transport (a
// local socket, a window message) belongs to a front end.

#ifndef QUILVARDEN_CORE_PROGRAM_HAND_OFF_MESSAGE_H_
#define QUILVARDEN_CORE_PROGRAM_HAND_OFF_MESSAGE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quilvarden {

// Bounds of one message, far above any real use, so a bad peer cannot make
// the running instance hold unbounded memory.
constexpr uint32_t kHandOffMaxPaths = 4u * 1024u * 1024u;
constexpr uint32_t kHandOffMaxPathBytes = 1024u * 1024u;
constexpr size_t kHandOffMaxMessageBytes = size_t{512} * 1024u * 1024u;

// The byte a receiver sends back once it has a complete message.
constexpr char kHandOffConfirmation = '\x06';

// `paths` as one message; DecodePathsMessage gives them back with their
// exact bytes.
std::string EncodePathsMessage(const std::vector<std::string>& paths);

enum class DecodeResult {
  kComplete,    // `paths` holds the message's paths
  kIncomplete,  // a beginning of a well-formed message: more must come
  kMalformed,   // no message of this kind, or a field out of bounds
};
// Decoding stops at the first malformed or oversized field and reports it;
// `paths` is complete only with kComplete.
DecodeResult DecodePathsMessage(std::string_view message,
                                std::vector<std::string>* paths);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_PROGRAM_HAND_OFF_MESSAGE_H_
