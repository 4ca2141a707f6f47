// FakeEnv: the storage of its devices, the holders of its files and the
// second options value.

#include <utility>

#include "testing/fake_env.h"

namespace quilvarden {

void FakeEnv::SetStorage(const std::string& path, uint8_t storage) {
  // Keyed by device, not path: one call covers every file on that device, and a later call for the
  // same device overwrites it.
  storage_[IdOf(path).device] = storage;
}

void FakeEnv::SetHolders(const std::string& path, HolderReport report) {
  const FileId id = IdOf(path);
  // Replacing in place keeps at most one report per file id.
  for (auto& known : holders_) {
    if (known.first == id) {
      known.second = std::move(report);
      return;
    }
  }
  holders_.emplace_back(id, std::move(report));
}

bool FakeEnv::ReadExtraOptions(size_t capacity, std::vector<uint8_t>* value) {
  value->clear();
  // A value over `capacity` is refused whole, never cut: 12 stored bytes with room for 8 give
  // false and an empty `value`, while exactly 8 fit.
  if (!extra_options_ || extra_options_->size() > capacity) return false;
  *value = *extra_options_;
  return true;
}

bool FakeEnv::WriteExtraOptions(const uint8_t* data, size_t size) {
  if (fail_options_writes_) return false;
  extra_options_ = std::vector<uint8_t>(data, data + size);
  return true;
}

uint8_t FakeEnv::StorageAt(const FileLocation& where) {
  // Counted before the lookup, so failed queries count too. A failed lookup and a device with no
  // setting both answer 0.
  ++storage_calls_;
  std::shared_ptr<Node> folder;
  std::string name, key;
  if (FindListed(where, &folder, &name, &key) != FsStatus::kOk) return 0;
  const auto found = storage_.find(where.id.device);
  return found == storage_.end() ? 0 : found->second;
}

bool FakeEnv::FindHolders(const FileLocation& where, HolderReport* report) {
  ++holder_calls_;
  *report = HolderReport();
  for (const auto& known : holders_) {
    if (known.first == where.id) *report = known.second;
  }
  // A file with no report set still succeeds, with a default HolderReport.
  return true;
}

}  // namespace quilvarden
