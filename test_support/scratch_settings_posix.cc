/*
 * Keeps one test's settings under a randomly named path in the system's temporary folder. Each Env
 * is built afresh from that path, so what one stores reaches the next only through the disk.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/posix/posix_env.h"
#include "test_support/scratch_settings.h"

namespace quilvarden {
namespace {

PosixEnvOptions OptionsFor(const std::string& place) {
  PosixEnvOptions options;
  options.config_folder = place + "/quilvarden";
  return options;
}

}  // namespace

ScratchSettings::ScratchSettings()
    : place_((std::filesystem::temp_directory_path() /
              ("qv_settings_test_" + std::to_string(std::random_device{}())))
                 .string()) {
  std::error_code ignored;
  // Clears leftovers should the random name repeat; the folder itself is not created here.
  std::filesystem::remove_all(place_, ignored);
}

ScratchSettings::~ScratchSettings() {
  std::error_code ignored;
  std::filesystem::remove_all(place_, ignored);
}

std::unique_ptr<Env> ScratchSettings::NewEnv() const {
  return std::make_unique<PosixEnv>(OptionsFor(place_));
}

std::optional<std::vector<uint8_t>> ScratchSettings::StoredBytes() const {
  // A short-lived PosixEnv supplies the file's path, so the test need not repeat its name.
  std::ifstream in(PosixEnv(OptionsFor(place_)).OptionsPath(),
                   std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                              std::istreambuf_iterator<char>());
}

}  // namespace quilvarden
