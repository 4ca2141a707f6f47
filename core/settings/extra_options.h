// The options stored beside the 108-byte settings record, in a value of
// their own: a version byte, then a byte of flags. The record itself never
// changes for them, so stored records and other readers are unaffected.

#ifndef QUILVARDEN_CORE_SETTINGS_EXTRA_OPTIONS_H_
#define QUILVARDEN_CORE_SETTINGS_EXTRA_OPTIONS_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/env.h"

namespace quilvarden {

constexpr uint8_t kExtraOptionsVersion = 1;
constexpr size_t kExtraOptionsSize = 2;
// The longest value read: a later version may add bytes after these.
constexpr size_t kExtraOptionsCapacity = 64;
// Bit of the flags byte: "Verify after writing".
constexpr uint8_t kFlagVerifyAfterWriting = 0x1;

struct ExtraOptions {
  // Flag bits; bits this version does not know are kept as they were read.
  uint8_t flags = 0;

  bool verify_after_writing() const {
    return (flags & kFlagVerifyAfterWriting) != 0;
  }
};

// Byte 0 the version, byte 1 the flags.
std::array<uint8_t, kExtraOptionsSize> EncodeExtraOptions(
    const ExtraOptions& options);

// The options of a stored value: those of a version-1 value of at least two
// bytes (bytes after them are ignored); the defaults (every option off) for
// anything else, a shorter value or another version.
ExtraOptions DecodeExtraOptions(const uint8_t* data, size_t size);

// Reads the options from the store of `env`; the defaults when there is no
// readable value.
ExtraOptions LoadExtraOptions(Env& env);

// The menu command "Verify after writing": flips the option and stores the
// options at once (a failure to store is silent). Returns the new state.
bool ToggleVerifyAfterWriting(Env& env, ExtraOptions& options);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_SETTINGS_EXTRA_OPTIONS_H_
