#include "core/filelist/path_table.h"

#include <utility>

#include "core/base/crc32.h"

namespace quilvarden {

uint32_t HashPath(std::string_view path) { return Crc32(path); }

PathTable::PathTable(size_t capacity) : capacity_(capacity) {}

bool PathTable::Contains(std::string_view path) const {
  if (size_ == 0) return false;
  const uint32_t hash = HashPath(path);
  for (size_t i = Home(hash); slots_[i].path != nullptr; i = Next(i)) {
    if (slots_[i].hash == hash && *slots_[i].path == path) return true;
  }
  return false;
}

PathTable::InsertResult PathTable::Insert(const std::string* path) {
  const uint32_t hash = HashPath(*path);
  if (size_ > 0) {
    for (size_t i = Home(hash); slots_[i].path != nullptr; i = Next(i)) {
      if (slots_[i].hash == hash && *slots_[i].path == *path) {
        return InsertResult::kAlreadyHeld;
      }
    }
  }
  if (size_ >= capacity_) return InsertResult::kFull;
  Reserve();
  Place(hash, path);
  return InsertResult::kInserted;
}

size_t PathTable::FindHeld(const std::string* path) const {
  if (size_ == 0) return slots_.size();
  for (size_t i = Home(HashPath(*path)); slots_[i].path != nullptr;
       i = Next(i)) {
    if (slots_[i].path == path) return i;
  }
  return slots_.size();
}

void PathTable::Place(uint32_t hash, const std::string* path) {
  size_t i = Home(hash);
  while (slots_[i].path != nullptr) i = Next(i);
  slots_[i] = Slot{hash, path};
  ++size_;
}

void PathTable::Erase(size_t i) {
  // Backward-shift deletion: a later string whose home is not between the
  // hole and its own slot (cyclically) would be cut off from its home by
  // the hole, so it moves into it, and the hole moves on.
  size_t hole = i;
  for (size_t j = Next(hole); slots_[j].path != nullptr; j = Next(j)) {
    const size_t home = Home(slots_[j].hash);
    const bool reachable_without_hole =
        hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
    if (reachable_without_hole) continue;
    slots_[hole] = slots_[j];
    hole = j;
  }
  slots_[hole] = Slot();
  --size_;
}

void PathTable::Reserve() {
  // At most three quarters of the slots are used.
  if ((size_ + 1) * 4 <= slots_.size() * 3) return;
  std::vector<Slot> old;
  old.swap(slots_);
  const size_t count = old.empty() ? 16 : old.size() * 2;
  slots_.assign(count, Slot());
  shift_ = 32;
  for (size_t n = count; n > 1; n >>= 1) --shift_;
  size_ = 0;
  for (const Slot& slot : old) {
    if (slot.path != nullptr) Place(slot.hash, slot.path);
  }
}

void PathTable::Remove(const std::string* path) {
  const size_t i = FindHeld(path);
  if (i < slots_.size()) Erase(i);
}

void PathTable::Replace(std::string* path, std::string new_path) {
  const size_t i = FindHeld(path);
  if (i == slots_.size()) {
    *path = std::move(new_path);
    return;
  }
  Erase(i);
  *path = std::move(new_path);
  // Room is there: the string just left its slot.
  Place(HashPath(*path), path);
}

void PathTable::ClearTable() {
  std::vector<Slot>().swap(slots_);
  shift_ = 32;
  size_ = 0;
}

}  // namespace quilvarden
