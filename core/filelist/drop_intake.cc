#include "core/filelist/drop_intake.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "core/path_style.h"
#include "core/texts/group_digits.h"
#include "core/texts/string_table.h"

namespace quilvarden {

namespace {

// The folders still to be listed during one walk. A new folder takes the
// lowest free slot; the walk takes the lowest occupied slot next. Slots are
// added when none is free, so no folder is ever left out.
// A folder waiting to be listed: its path below the dropped folder and the
// identity it had when its parent was listed.
struct QueuedFolder {
  std::string below;
  FileId id;
};

class FolderQueue {
 public:
  explicit FolderQueue(QueuedFolder first) {
    slots_.push_back(std::move(first));
    occupied_.push(0);
  }

  bool empty() const { return occupied_.empty(); }

  // Stores `folder` in the lowest free slot.
  void Put(QueuedFolder folder) {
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
  const QueuedFolder& folder(size_t slot) const { return slots_[slot]; }

  // Frees a slot that TakeLowest gave.
  void Release(size_t slot) {
    std::string().swap(slots_[slot].below);
    free_.push(slot);
  }

 private:
  using MinHeap =
      std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>>;
  std::vector<QueuedFolder> slots_;
  MinHeap occupied_;
  MinHeap free_;
};

// The components of `path` after its first `from` bytes, empty ones and "."
// dropped.
std::vector<std::string> Components(PathStyle style, const std::string& path,
                                    size_t from) {
  std::vector<std::string> parts;
  size_t begin = from;
  while (begin <= path.size()) {
    size_t end = begin;
    while (end < path.size() && !IsPathSeparator(style, path[end])) ++end;
    std::string part = path.substr(begin, end - begin);
    begin = end + 1;
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
  }
  return parts;
}

// `root` followed by `parts`, joined by the style's separator; "." for no
// root and no parts.
std::string JoinComponents(PathStyle style, const std::string& root,
                           const std::vector<std::string>& parts) {
  std::string path = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!EndsWithSeparator(style, path)) path.push_back(JoinSeparator(style));
    path.append(parts[i]);
  }
  if (path.empty()) path = ".";
  return path;
}

// The storage of each file system met in one drop or walk, asked of the Env
// once per device: every file of a file system is on the same storage.
class StorageMemo {
 public:
  explicit StorageMemo(Env& env) : env_(env) {}

  uint8_t Of(const std::string& path, size_t root_length, const FileId& id) {
    for (const auto& known : known_) {
      if (known.first == id.device) return known.second;
    }
    FileLocation where;
    where.root = path.substr(0, root_length);
    where.below = path.substr(root_length);
    where.id = id;
    const uint8_t storage = env_.StorageAt(where);
    known_.emplace_back(id.device, storage);
    return storage;
  }

 private:
  Env& env_;
  // Few devices per drop: a short list beats a map.
  std::vector<std::pair<uint64_t, uint8_t>> known_;
};

// Adds one regular file; false when the path table is full.
bool AddFound(FileList& list, std::string path, const FileInfo& info,
              size_t root_length, Language language, DropReport* report,
              StorageMemo& storage) {
  RowOrigin origin;
  origin.id = info.id;
  origin.root_length = root_length;
  origin.link_count = info.link_count;
  if (info.id.known()) {
    origin.storage = storage.Of(path, root_length, info.id);
  }
  switch (list.AddFileRow(std::move(path), info.attributes, info.size, language,
                          origin)) {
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

std::string NotListedText(const DropReport& report, Language language) {
  std::string text(TextOf(language, OwnText::kNotListedIntro));
  text += '\n';
  const struct {
    OwnText text;
    size_t count;
  } reasons[] = {
      {OwnText::kNotListedLinks, report.links},
      {OwnText::kNotListedSpecial, report.special},
      {OwnText::kNotListedUnreadable, report.unreadable},
      {OwnText::kNotListedMissing, report.missing},
      {OwnText::kNotListedMounts, report.mounts},
  };
  for (const auto& reason : reasons) {
    if (reason.count == 0) continue;
    text += '\n';
    text += TextOf(language, reason.text);
    text += FormatCount(reason.count);
  }
  return text;
}

std::string TidyDroppedPath(Env& env, const std::string& path) {
  if (path.empty()) return path;
  const PathStyle style = env.path_style();
  // The root is kept as it was written.
  const std::string root = path.substr(0, RootLength(style, path));
  std::vector<std::string> parts = Components(style, path, root.size());
  std::string tidy = JoinComponents(style, root, parts);
  // Takes back one "x/.." at a time, each only where both forms name the
  // same entry; the first that does not leaves the rest as it is.
  for (;;) {
    size_t up = 1;
    while (up < parts.size() && (parts[up] != ".." || parts[up - 1] == "..")) {
      ++up;
    }
    if (up >= parts.size()) break;
    std::vector<std::string> shorter = parts;
    shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(up - 1),
                  shorter.begin() + static_cast<std::ptrdiff_t>(up + 1));
    const std::string candidate = JoinComponents(style, root, shorter);
    FileInfo before;
    FileInfo after;
    if (env.GetInfo(tidy, &before) != FsStatus::kOk ||
        env.GetInfo(candidate, &after) != FsStatus::kOk || !before.id.known() ||
        before.id != after.id || before.kind != after.kind) {
      break;
    }
    parts = std::move(shorter);
    tidy = candidate;
  }
  return tidy;
}

DropReport AcceptDrop(Env& env, FileList& list,
                      const std::vector<std::string>& paths,
                      Language language) {
  DropReport report;
  StorageMemo storage(env);
  for (const std::string& dropped : paths) {
    std::string path = TidyDroppedPath(env, dropped);
    FileInfo info;
    if (path.empty() || env.GetInfo(path, &info) != FsStatus::kOk) {
      ++report.missing;
      continue;
    }
    bool go_on = true;
    switch (info.kind) {
      case EntryKind::kRegular: {
        // The file's folder is the user's own part of the path.
        const size_t root_length = FolderPartLength(env.path_style(), path);
        go_on = AddFound(list, std::move(path), info, root_length, language,
                         &report, storage);
        break;
      }
      case EntryKind::kDirectory:
        go_on = WalkFolder(env, list, path, language, &report, info.id);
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
                Language language, DropReport* report, const FileId& expected) {
  std::unique_ptr<FolderTree> tree;
  if (folder.empty() || env.OpenTree(folder, &tree) != FsStatus::kOk || !tree ||
      (expected.known() && tree->id() != expected)) {
    ++report->unreadable;
    return true;
  }
  const PathStyle style = env.path_style();
  const char separator = JoinSeparator(style);
  std::string root = folder;
  if (!EndsWithSeparator(style, root)) root.push_back(separator);
  FolderQueue queue(QueuedFolder{std::string(), tree->id()});
  StorageMemo storage(env);
  std::vector<FolderEntry> entries;
  while (!queue.empty()) {
    const size_t slot = queue.TakeLowest();
    // A copy: Put may move the slots while this folder's entries are added.
    const QueuedFolder here = queue.folder(slot);
    entries.clear();
    if (tree->List(here.below, here.id, &entries) != FsStatus::kOk) {
      ++report->unreadable;
      entries.clear();
    }
    for (FolderEntry& entry : entries) {
      // Only "." and ".." are skipped; the Env leaves them out already, but
      // a name of either kind must never be walked into.
      if (entry.name.empty() || entry.name == "." || entry.name == ".." ||
          std::any_of(entry.name.begin(), entry.name.end(),
                      [style](char c) { return IsPathSeparator(style, c); })) {
        continue;
      }
      if (entry.info.mount_point) {
        ++report->mounts;
        continue;
      }
      std::string below;
      below.reserve(here.below.size() + entry.name.size() + 1);
      below.append(here.below).append(entry.name);
      switch (entry.info.kind) {
        case EntryKind::kRegular:
          if (!AddFound(list, root + below, entry.info, root.size(), language,
                        report, storage)) {
            return false;
          }
          break;
        case EntryKind::kDirectory:
          below.push_back(separator);
          queue.Put(QueuedFolder{std::move(below), entry.info.id});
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
