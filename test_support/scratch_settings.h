// A settings store private to one test, reached through the platform's own
// Env: a fresh folder for the settings file on POSIX, fresh user and machine
// registry keys on Windows. Cases that store and load the record on the
// real system are written against it, so they run on every platform.

#ifndef QUILVARDEN_TEST_SUPPORT_SCRATCH_SETTINGS_H_
#define QUILVARDEN_TEST_SUPPORT_SCRATCH_SETTINGS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/env.h"

namespace quilvarden {

class ScratchSettings {
 public:
  // Nothing is stored yet.
  ScratchSettings();
  // Removes everything that was stored.
  ~ScratchSettings();

  ScratchSettings(const ScratchSettings&) = delete;
  ScratchSettings& operator=(const ScratchSettings&) = delete;

  // A new platform Env over this store, as the next start of the program
  // would make it.
  std::unique_ptr<Env> NewEnv() const;

  // The bytes of the stored value where the platform keeps what it stores
  // (the settings file; the machine's registry key), or nullopt.
  std::optional<std::vector<uint8_t>> StoredBytes() const;

 private:
  std::string place_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_SCRATCH_SETTINGS_H_
