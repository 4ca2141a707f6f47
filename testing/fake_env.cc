/*
 * Backs the in-memory Env with fixed answers. Calls that build the tree or set faults drop their
 * arguments, inspections report nothing there, and file-system calls answer kIoError without
 * touching their out-parameters. State lives only in plain members: the hook and queued readings
 * are stored here, while the clock and instance answers come from fields set through the header's
 * inline setters.
 */
#include "testing/fake_env.h"

namespace quilvarden {

// Completes the type the header only declares, so code outside this file can hold a Node by
// pointer but not look inside.
struct FakeEnv::Node {};

FakeEnv::FakeEnv() = default;
FakeEnv::~FakeEnv() = default;

void FakeEnv::AddFolder(const std::string&) {}
void FakeEnv::AddFile(const std::string&, const std::string&) {}
void FakeEnv::AddSizedFile(const std::string&, uint64_t) {}
void FakeEnv::AddSymlink(const std::string&, const std::string&) {}
void FakeEnv::AddSpecial(const std::string&) {}
void FakeEnv::SetReadOnly(const std::string&, bool) {}
void FakeEnv::Remove(const std::string&) {}
bool FakeEnv::Exists(const std::string&) const { return false; }
std::optional<std::string> FakeEnv::Content(const std::string&) const {
  return std::nullopt;
}
std::optional<uint64_t> FakeEnv::Size(const std::string&) const {
  return std::nullopt;
}
std::vector<std::string> FakeEnv::Names(const std::string&) const { return {}; }
uint64_t FakeEnv::BytesWritten(const std::string&) const { return 0; }
uint64_t FakeEnv::WriteCalls(const std::string&) const { return 0; }
uint64_t FakeEnv::Syncs(const std::string&) const { return 0; }
int FakeEnv::OpenHandles(const std::string&) const { return 0; }
void FakeEnv::FailOp(FakeOp, const std::string&, FsStatus, int) {}
void FakeEnv::FailWrites(const std::string&, WriteFault) {}
void FakeEnv::SetShortWrites(const std::string&, size_t, int) {}
uint64_t FakeEnv::RawWriteCalls(const std::string&) const { return 0; }
void FakeEnv::ClearFaults() {}
// Replaces the hook set before; an empty function leaves none.
void FakeEnv::SetHook(std::function<void(FakeOp, const std::string&)> hook) {
  hook_ = std::move(hook);
}
// Appends, so readings from several calls stay in the order they were queued.
void FakeEnv::QueueTickCounts(std::vector<uint32_t> readings) {
  tick_queue_.insert(tick_queue_.end(), readings.begin(), readings.end());
}
bool FakeEnv::ReadOptions(size_t, std::vector<uint8_t>* value) {
  // Cleared even though the read fails, so bytes left from an earlier read cannot pass for a
  // stored value.
  value->clear();
  return false;
}
bool FakeEnv::WriteOptions(const uint8_t*, size_t) { return false; }
// True stands for a marker that already existed; false until SetOtherInstanceRunning(true).
bool FakeEnv::CreateInstanceMarker() { return other_instance_; }
uint32_t FakeEnv::TickCount() { return ticks_; }
FsStatus FakeEnv::GetInfo(const std::string&, FileInfo*) {
  return FsStatus::kIoError;
}
FsStatus FakeEnv::ListFolder(const std::string&, std::vector<FolderEntry>*) {
  return FsStatus::kIoError;
}
FsStatus FakeEnv::ClearReadOnly(const std::string&) {
  return FsStatus::kIoError;
}
FsStatus FakeEnv::OpenForOverwrite(const std::string&,
                                   std::unique_ptr<OverwriteFile>*) {
  return FsStatus::kIoError;
}
FsStatus FakeEnv::RenameNoReplace(const std::string&, const std::string&) {
  return FsStatus::kIoError;
}
FsStatus FakeEnv::DeleteFile(const std::string&) { return FsStatus::kIoError; }

}  // namespace quilvarden
