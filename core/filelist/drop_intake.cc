#include "core/filelist/drop_intake.h"

#include <functional>
#include <queue>
#include <utility>

namespace quilvarden {

namespace {

// The folders still to be listed during one walk. A new folder takes the
// lowest free slot; the walk takes the lowest occupied slot next. Slots are
// added when none is free, so no folder is ever left out.
class FolderQueue {
 public:
  explicit FolderQueue(std::string first) {
    slots_.push_back(std::move(first));
    occupied_.push(0);
  }

  bool empty() const { return occupied_.empty(); }

  // Stores `folder` in the lowest free slot.
  void Put(std::string folder) {
    size_t slot;
    if (free_.empty()) {
      slot = slots_.size();
      slots_.emplace_back();
    } else {
      slot = free_.top();
      free_.pop();
    }
    slots_[slot] = std::move(folder);
    occupied_.push(slot);
  }

  // Takes the lowest occupied slot for listing. It stays occupied (no new
  // folder goes into it) until Release.
  size_t TakeLowest() {
    const size_t slot = occupied_.top();
    occupied_.pop();
    return slot;
  }
  const std::string& path(size_t slot) const { return slots_[slot]; }

  // Frees a slot that TakeLowest gave.
  void Release(size_t slot) {
    std::string().swap(slots_[slot]);
    free_.push(slot);
  }

 private:
  using MinHeap =
      std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>>;
  std::vector<std::string> slots_;
  MinHeap occupied_;
  MinHeap free_;
};

// `path` without trailing slashes; "/" (or only slashes) stays "/". Asking
// about "link/" would describe what the link points to, so a dropped item
// is asked about by its bare name.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Adds one regular file; false when the path table is full.
bool AddFound(FileList& list, std::string path, const FileInfo& info,
              uint8_t language, DropReport* report) {
  switch (
      list.AddFileRow(std::move(path), info.attributes, info.size, language)) {
    case AddResult::kAdded:
      ++report->added;
      return true;
    case AddResult::kAlreadyListed:
      return true;
    case AddResult::kTableFull:
      report->table_full = true;
      return false;
  }
  return true;
}

}  // namespace

DropReport AcceptDrop(Env& env, FileList& list,
                      const std::vector<std::string>& paths, uint8_t language) {
  DropReport report;
  for (const std::string& dropped : paths) {
    std::string path = WithoutTrailingSlashes(dropped);
    FileInfo info;
    if (path.empty() || env.GetInfo(path, &info) != FsStatus::kOk) {
      ++report.missing;
      continue;
    }
    bool go_on = true;
    switch (info.kind) {
      case EntryKind::kRegular:
        go_on = AddFound(list, std::move(path), info, language, &report);
        break;
      case EntryKind::kDirectory:
        go_on = WalkFolder(env, list, path, language, &report);
        break;
      case EntryKind::kSymlink:
        ++report.links;
        break;
      case EntryKind::kOther:
        ++report.special;
        break;
    }
    if (!go_on) break;
  }
  list.FlushInserted();
  return report;
}

bool WalkFolder(Env& env, FileList& list, const std::string& folder,
                uint8_t language, DropReport* report) {
  std::string first = folder;
  if (!first.empty() && first.back() != '/') first.push_back('/');
  FolderQueue queue(std::move(first));
  std::vector<FolderEntry> entries;
  while (!queue.empty()) {
    const size_t slot = queue.TakeLowest();
    // A copy: Put may move the slots while this folder's entries are added.
    const std::string here = queue.path(slot);
    entries.clear();
    if (here.empty() || env.ListFolder(here, &entries) != FsStatus::kOk) {
      ++report->unreadable;
      entries.clear();
    }
    for (FolderEntry& entry : entries) {
      // Only "." and ".." are skipped; the Env leaves them out already, but
      // a name of either kind must never be walked into.
      if (entry.name.empty() || entry.name == "." || entry.name == "..") {
        continue;
      }
      std::string path;
      path.reserve(here.size() + entry.name.size() + 1);
      path.append(here).append(entry.name);
      switch (entry.info.kind) {
        case EntryKind::kRegular:
          if (!AddFound(list, std::move(path), entry.info, language, report)) {
            return false;
          }
          break;
        case EntryKind::kDirectory:
          path.push_back('/');
          queue.Put(std::move(path));
          break;
        case EntryKind::kSymlink:
          ++report->links;
          break;
        case EntryKind::kOther:
          ++report->special;
          break;
      }
    }
    queue.Release(slot);
  }
  return true;
}

}  // namespace quilvarden
