/*
 * Holds the constructor, the options path and a set of fixed answers of PosixEnv. The only state
 * used is `options_`, which the constructor takes over and OptionsPath reads. The FsStatus calls
 * here return kIoError and do not look at their arguments.
 */
#include "platform/posix_env.h"

namespace quilvarden {

const char kInstanceLockName[] = "TessmarkQuilvardenIsAlreadyRunning";

PosixEnvOptions PosixEnvOptions::FromProcessEnvironment() { return {}; }

PosixEnv::PosixEnv(PosixEnvOptions options) : options_(std::move(options)) {}
PosixEnv::~PosixEnv() = default;

// Joins with one '/', so "/home/u/cfg" gives "/home/u/cfg/Options". The folder is not checked, and
// an empty one gives "/Options".
std::string PosixEnv::OptionsPath() const {
  return options_.config_folder + "/Options";
}
bool PosixEnv::ReadOptions(size_t, std::vector<uint8_t>* value) {
  // Cleared before the false is returned, so the caller is not left with bytes from an earlier
  // read.
  value->clear();
  return false;
}
bool PosixEnv::WriteOptions(const uint8_t*, size_t) { return false; }
bool PosixEnv::CreateInstanceMarker() { return false; }
uint32_t PosixEnv::TickCount() { return 0; }
uint16_t PosixEnv::SystemDefaultLangId() { return 0x0409; }
uint16_t PosixEnv::UserDefaultLangId() { return 0x0409; }
FsStatus PosixEnv::GetInfo(const std::string&, FileInfo*) {
  return FsStatus::kIoError;
}
FsStatus PosixEnv::ListFolder(const std::string&, std::vector<FolderEntry>*) {
  return FsStatus::kIoError;
}
FsStatus PosixEnv::ClearReadOnly(const std::string&) {
  return FsStatus::kIoError;
}
FsStatus PosixEnv::OpenForOverwrite(const std::string&,
                                    std::unique_ptr<OverwriteFile>*) {
  return FsStatus::kIoError;
}
FsStatus PosixEnv::RenameNoReplace(const std::string&, const std::string&) {
  return FsStatus::kIoError;
}
FsStatus PosixEnv::DeleteFile(const std::string&) { return FsStatus::kIoError; }

}  // namespace quilvarden
