/*
 * Converts the extra options to and from their two stored bytes, and loads and flips them through
 * the Env.
 */
#include "core/settings/extra_options.h"

#include <vector>

namespace quilvarden {

std::array<uint8_t, kExtraOptionsSize> EncodeExtraOptions(
    const ExtraOptions& options) {
  return {kExtraOptionsVersion, options.flags};
}

ExtraOptions DecodeExtraOptions(const uint8_t* data, size_t size) {
  ExtraOptions options;
  // The order matters: data[0] is read only once the pointer and the size are known to be good.
  if (data == nullptr || size < kExtraOptionsSize ||
      data[0] != kExtraOptionsVersion) {
    return options;
  }
  options.flags = data[1];
  return options;
}

ExtraOptions LoadExtraOptions(Env& env) {
  std::vector<uint8_t> value;
  if (!env.ReadExtraOptions(kExtraOptionsCapacity, &value)) {
    return ExtraOptions();
  }
  return DecodeExtraOptions(value.data(), value.size());
}

bool ToggleVerifyAfterWriting(Env& env, ExtraOptions& options) {
  // Flips one bit and keeps the rest: flags 0x06 become 0x07, then 0x06 again.
  options.flags ^= kFlagVerifyAfterWriting;
  const std::array<uint8_t, kExtraOptionsSize> bytes =
      EncodeExtraOptions(options);
  env.WriteExtraOptions(bytes.data(), bytes.size());
  return options.verify_after_writing();
}

}  // namespace quilvarden
