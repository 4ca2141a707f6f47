/*
 * Keeps one test's settings under a registry path made from the process id and a random number.
 * Every Env and every direct read derives its key from that path, and the destructor removes the
 * key.
 */
#include <random>

#include "platform/win32/wide_text.h"
#include "platform/win32/win_env.h"
#include "test_support/scratch_settings.h"
#include "test_support/test_keys_win32.h"

namespace quilvarden {
namespace {

std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  Utf8ToWide(utf8, &wide);
  return wide;
}

WinEnvOptions OptionsFor(const std::string& place) {
  WinEnvOptions options;
  options.user_key = Wide(place);
  options.machine_key = Wide(place);
  // The last part of the path names the mutex, so Envs over one store share it: a path ending in
  // "\12-34" gives "QuilvardenTests-12-34".
  options.mutex_name =
      Wide("QuilvardenTests-" + place.substr(place.rfind('\\') + 1));
  return options;
}

}  // namespace

ScratchSettings::ScratchSettings()
    : place_(WideToUtf8(kTestKeysParent) + "\\" +
             std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(std::random_device{}())) {}

ScratchSettings::~ScratchSettings() { RemoveTestKey(Wide(place_)); }

std::unique_ptr<Env> ScratchSettings::NewEnv() const {
  return std::make_unique<WinEnv>(OptionsFor(place_));
}

std::optional<std::vector<uint8_t>> ScratchSettings::StoredBytes() const {
  const std::wstring key = Wide(place_);
  DWORD size = 0;
  // The first call passes no buffer and just learns the size; the second fetches the bytes.
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), kOptionsValueName,
                   RRF_RT_ANY, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(size);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), kOptionsValueName,
                   RRF_RT_ANY, nullptr, bytes.data(), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The second call sets `size` to the bytes actually copied.
  bytes.resize(size);
  return bytes;
}

}  // namespace quilvarden
