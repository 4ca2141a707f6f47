#include "core/filelist/drop_walk.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <list>
#include <queue>
#include <utility>

#include "core/path_style.h"

namespace quilvarden {

namespace {

void AddCounts(const DropReport& from, DropReport* to) {
  to->links += from.links;
  to->special += from.special;
  to->unreadable += from.unreadable;
  to->missing += from.missing;
  to->mounts += from.mounts;
}

}  // namespace

DropReport& WalkBatch::LeftOutHere() {
  if (left_out_.empty() || left_out_.back().at != files_.size()) {
    left_out_.push_back(LeftOut{files_.size(), DropReport()});
  }
  return left_out_.back().counts;
}

void WalkBatch::Append(WalkBatch&& other) {
  const size_t offset = files_.size();
  if (files_.empty()) {
    files_ = std::move(other.files_);
  } else {
    files_.insert(files_.end(), std::make_move_iterator(other.files_.begin()),
                  std::make_move_iterator(other.files_.end()));
  }
  for (const LeftOut& mark : other.left_out_) {
    const size_t at = mark.at + offset;
    if (!left_out_.empty() && left_out_.back().at == at) {
      AddCounts(mark.counts, &left_out_.back().counts);
    } else {
      left_out_.push_back(LeftOut{at, mark.counts});
    }
  }
  other.Clear();
}

std::vector<WalkBatch> WalkBatch::Split(size_t most) && {
  most = std::max<size_t>(most, 1);
  std::vector<WalkBatch> pieces;
  if (files_.size() <= most) {
    pieces.push_back(std::move(*this));
    Clear();
    return pieces;
  }
  size_t mark = 0;
  for (size_t begin = 0; begin < files_.size(); begin += most) {
    const size_t end = std::min(files_.size(), begin + most);
    WalkBatch piece;
    piece.files_.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
      for (; mark < left_out_.size() && left_out_[mark].at == i; ++mark) {
        piece.left_out_.push_back(LeftOut{i - begin, left_out_[mark].counts});
      }
      piece.files_.push_back(std::move(files_[i]));
    }
    pieces.push_back(std::move(piece));
  }
  const size_t last_begin = (files_.size() - 1) / most * most;
  for (; mark < left_out_.size(); ++mark) {
    pieces.back().left_out_.push_back(
        LeftOut{left_out_[mark].at - last_begin, left_out_[mark].counts});
  }
  Clear();
  return pieces;
}

void WalkBatch::Clear() {
  files_.clear();
  left_out_.clear();
}

bool AppendFound(FileList& list, WalkBatch&& batch, Language language,
                 DropReport* report) {
  std::vector<FoundFile> files = std::move(batch.files_);
  const std::vector<WalkBatch::LeftOut> left_out = std::move(batch.left_out_);
  batch.Clear();
  size_t mark = 0;
  for (size_t i = 0;; ++i) {
    for (; mark < left_out.size() && left_out[mark].at <= i; ++mark) {
      AddCounts(left_out[mark].counts, report);
    }
    if (i >= files.size()) break;
    FoundFile& file = files[i];
    switch (list.AddFileRow(std::move(file.path), file.attributes, file.size,
                            language, file.origin)) {
      case AddResult::kAdded:
        ++report->added;
        break;
      case AddResult::kAlreadyListed:
        break;
      case AddResult::kTableFull:
        report->table_full = true;
        return false;
    }
  }
  return true;
}

// The storage of each file system met in one drop, asked of the Env once
// per device: every file of a file system is on the same storage.
class DropWalk::StorageMemo {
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

namespace {

// The row of a regular file found at `path`, whose first `root_length`
// bytes are the dropped path.
FoundFile Found(std::string path, const FileInfo& info, size_t root_length,
                uint8_t storage) {
  FoundFile file;
  file.path = std::move(path);
  file.attributes = info.attributes;
  file.size = info.size;
  file.origin.id = info.id;
  file.origin.root_length = root_length;
  file.origin.link_count = info.link_count;
  file.origin.storage = storage;
  return file;
}

// The folders still to be listed during one walk. A new folder takes the
// lowest free slot; the walk takes the lowest occupied slot next. Slots are
// added when none is free, so no folder is ever left out.
template <typename Folder>
class FolderQueue {
 public:
  explicit FolderQueue(Folder* first) {
    slots_.push_back(first);
    occupied_.push(0);
  }

  bool empty() const { return occupied_.empty(); }

  // Stores `folder` in the lowest free slot.
  void Put(Folder* folder) {
    size_t slot;
    if (free_.empty()) {
      slot = slots_.size();
      slots_.push_back(nullptr);
    } else {
      slot = free_.top();
      free_.pop();
    }
    slots_[slot] = folder;
    occupied_.push(slot);
  }

  // Takes the lowest occupied slot for listing. It stays occupied (no new
  // folder goes into it) until Release.
  size_t TakeLowest() {
    const size_t slot = occupied_.top();
    occupied_.pop();
    return slot;
  }
  Folder* folder(size_t slot) const { return slots_[slot]; }

  // Frees a slot that TakeLowest gave.
  void Release(size_t slot) {
    slots_[slot] = nullptr;
    free_.push(slot);
  }

 private:
  using MinHeap =
      std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>>;
  std::vector<Folder*> slots_;
  MinHeap occupied_;
  MinHeap free_;
};

}  // namespace

// The walk of one dropped folder's tree. Each folder met is a node that
// lives while it waits in the queue or a folder below it does; a node may
// hold its folder open. Paths are made only for the files found.
class DropWalk::TreeWalk {
 public:
  TreeWalk(DropWalk& owner, std::unique_ptr<FolderTree> top, std::string root)
      : owner_(owner),
        style_(owner.env_.path_style()),
        separator_(JoinSeparator(style_)),
        root_(std::move(root)),
        top_(MakeTop(std::move(top))),
        queue_(top_) {}

  bool done() const { return queue_.empty(); }
  size_t held() const { return held_.size(); }

  // Reaches and lists the folder of the lowest occupied slot.
  void Step(WalkBatch* batch) {
    const size_t slot = queue_.TakeLowest();
    Node* here = queue_.folder(slot);
    entries_.clear();
    FsStatus status = Reach(here);
    if (status == FsStatus::kOk) {
      status = here->tree->List(std::string(), here->id, &entries_);
    }
    if (status != FsStatus::kOk) {
      ++batch->LeftOutHere().unreadable;
      entries_.clear();
    } else {
      SetBelow(here);
    }
    for (FolderEntry& entry : entries_) {
      // Only "." and ".." are skipped; the Env leaves them out already, but
      // a name of either kind must never be walked into.
      if (entry.name.empty() || entry.name == "." || entry.name == ".." ||
          std::any_of(entry.name.begin(), entry.name.end(),
                      [this](char c) { return IsPathSeparator(style_, c); })) {
        continue;
      }
      if (entry.info.mount_point) {
        ++batch->LeftOutHere().mounts;
        continue;
      }
      switch (entry.info.kind) {
        case EntryKind::kRegular: {
          std::string path;
          path.reserve(root_.size() + below_.size() + entry.name.size());
          path.append(root_).append(below_).append(entry.name);
          const uint8_t storage =
              entry.info.id.known()
                  ? owner_.storage_->Of(path, root_.size(), entry.info.id)
                  : 0;
          batch->AddFile(
              Found(std::move(path), entry.info, root_.size(), storage));
          break;
        }
        case EntryKind::kDirectory: {
          nodes_.emplace_back();
          Node* child = &nodes_.back();
          child->self = std::prev(nodes_.end());
          child->parent = here;
          child->depth = here->depth + 1;
          child->serial = ++serials_;
          child->name = std::move(entry.name);
          child->id = entry.info.id;
          child->queued = true;
          ++here->children;
          queue_.Put(child);
          break;
        }
        case EntryKind::kSymlink:
          ++batch->LeftOutHere().links;
          break;
        case EntryKind::kOther:
          ++batch->LeftOutHere().special;
          break;
      }
    }
    queue_.Release(slot);
    here->queued = false;
    // Held on while subfolders wait for it; otherwise it goes.
    Forget(here);
  }

 private:
  struct Node {
    Node* parent = nullptr;
    size_t depth = 0;     // folders between it and the top, itself counted
    uint64_t serial = 0;  // unique in the walk, never reused
    std::string name;     // in the parent folder
    FileId id;            // as the parent's listing gave it
    size_t children = 0;  // nodes below it that live
    bool queued = false;  // waits in the queue, or is being listed
    std::unique_ptr<FolderTree> tree;    // the folder, while held
    std::list<Node*>::iterator in_held;  // while held, but for the top
    std::list<Node>::iterator self;
  };

  // Makes below_ the path of `folder` below the dropped folder, from the
  // beginning it shares with the folder listed before: the cost is the way
  // between the two in the tree, not the depth.
  void SetBelow(Node* folder) {
    std::vector<Node*> down;
    Node* at = folder;
    while (at->depth > 0 &&
           !(at->depth <= below_nodes_.size() &&
             below_nodes_[at->depth - 1].serial == at->serial)) {
      down.push_back(at);
      at = at->parent;
    }
    below_nodes_.resize(at->depth);
    below_.resize(below_nodes_.empty() ? 0 : below_nodes_.back().end);
    for (size_t i = down.size(); i-- > 0;) {
      below_.append(down[i]->name);
      below_.push_back(separator_);
      below_nodes_.push_back(BelowEntry{down[i]->serial, below_.size()});
    }
  }

  // The node of the dropped folder, held for the whole walk, first in
  // the queue.
  Node* MakeTop(std::unique_ptr<FolderTree> tree) {
    nodes_.emplace_back();
    Node* top = &nodes_.back();
    top->self = nodes_.begin();
    top->id = tree->id();
    top->tree = std::move(tree);
    top->queued = true;
    return top;
  }

  // Makes `folder` held: opened from its nearest held ancestor, and every
  // folder between them on the way, each by the name and identity its
  // parent listed.
  FsStatus Reach(Node* folder) {
    std::vector<Node*> chain;
    Node* at = folder;
    for (; at->tree == nullptr; at = at->parent) chain.push_back(at);
    Touch(at);
    for (size_t i = chain.size(); i-- > 0;) {
      Node* child = chain[i];
      Node* parent = child->parent;
      ++owner_.folder_opens_;
      const FsStatus status =
          parent->tree->OpenChild(child->name, child->id, &child->tree);
      if (status != FsStatus::kOk || child->tree == nullptr) {
        child->tree.reset();
        return status == FsStatus::kOk ? FsStatus::kNotFound : status;
      }
      Hold(child);
    }
    return FsStatus::kOk;
  }

  // A folder just opened becomes the most recently used; the least
  // recently used ones are let go beyond the budget. The budget is at
  // least 2, so the folder a chain is being opened from stays.
  void Hold(Node* node) {
    held_.push_back(node);
    node->in_held = std::prev(held_.end());
    while (held_.size() > owner_.held_folders_) LetGo(held_.front());
    owner_.most_held_ = std::max(owner_.most_held_, held_.size());
  }

  void Touch(Node* node) {
    if (node == top_ || node->tree == nullptr) return;
    held_.splice(held_.end(), held_, node->in_held);
  }

  void LetGo(Node* node) {
    node->tree.reset();
    held_.erase(node->in_held);
  }

  // Removes `node`, and then each ancestor in turn, once nothing waits in
  // or below it.
  void Forget(Node* node) {
    while (node != top_ && !node->queued && node->children == 0) {
      Node* parent = node->parent;
      if (node->tree != nullptr) LetGo(node);
      nodes_.erase(node->self);
      --parent->children;
      node = parent;
    }
  }

  DropWalk& owner_;
  const PathStyle style_;
  const char separator_;
  const std::string root_;  // the dropped folder, with its separator
  std::list<Node> nodes_;
  Node* top_ = nullptr;    // the dropped folder: always held
  std::list<Node*> held_;  // least recently used first; never the top
  FolderQueue<Node> queue_;
  std::vector<FolderEntry> entries_;
  uint64_t serials_ = 0;
  // The path below the dropped folder of the folder listed last, with a
  // trailing separator, and for each folder on it, from the top, the
  // node's serial and where its name in the path ends.
  std::string below_;
  struct BelowEntry {
    uint64_t serial;
    size_t end;
  };
  std::vector<BelowEntry> below_nodes_;
};

DropWalk::DropWalk(Env& env, std::vector<std::string> paths,
                   size_t held_folders)
    : env_(env),
      paths_(std::move(paths)),
      held_folders_(std::max<size_t>(held_folders, 2)),
      storage_(std::make_unique<StorageMemo>(env)) {}

DropWalk::~DropWalk() = default;

bool DropWalk::done() const {
  return tree_ == nullptr && next_path_ >= paths_.size();
}

size_t DropWalk::held() const { return tree_ ? tree_->held() : 0; }

bool DropWalk::Step(WalkBatch* batch) {
  if (tree_ != nullptr) {
    tree_->Step(batch);
    if (tree_->done()) tree_.reset();
    return true;
  }
  if (next_path_ >= paths_.size()) return false;
  const std::string path = TidyDroppedPath(env_, paths_[next_path_++]);
  FileInfo info;
  if (path.empty() || env_.GetInfo(path, &info) != FsStatus::kOk) {
    ++batch->LeftOutHere().missing;
    return true;
  }
  switch (info.kind) {
    case EntryKind::kRegular: {
      // The file's folder is the path the user dropped.
      const size_t root_length = FolderPartLength(env_.path_style(), path);
      const uint8_t storage =
          info.id.known() ? storage_->Of(path, root_length, info.id) : 0;
      batch->AddFile(Found(path, info, root_length, storage));
      break;
    }
    case EntryKind::kDirectory: {
      std::unique_ptr<FolderTree> top;
      if (env_.OpenTree(path, &top) != FsStatus::kOk || top == nullptr ||
          (info.id.known() && top->id() != info.id)) {
        ++batch->LeftOutHere().unreadable;
        break;
      }
      std::string root = path;
      if (!EndsWithSeparator(env_.path_style(), root)) {
        root.push_back(JoinSeparator(env_.path_style()));
      }
      tree_ = std::make_unique<TreeWalk>(*this, std::move(top), root);
      break;
    }
    case EntryKind::kSymlink:
      ++batch->LeftOutHere().links;
      break;
    case EntryKind::kOther:
      ++batch->LeftOutHere().special;
      break;
  }
  return true;
}

}  // namespace quilvarden
