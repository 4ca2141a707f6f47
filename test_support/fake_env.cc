/*
 * Keeps a whole file system in memory as a tree of shared nodes and plays the Env calls on it,
 * with faults that a test sets beforehand. A typical file call normalises its path into a key,
 * runs Begin (the hook, then an armed fault), looks the node up, acts on it and ends with Record,
 * which appends to the event list. Lookups go through Resolve where symlinks may be followed and
 * through WalkBeneath where just real folders of one mount count. Open files and held folders keep
 * their nodes by shared_ptr, so they follow a node through moves, while the folder paths in their
 * events stay those of the opening.
 */
#include "test_support/fake_env.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quilvarden {

// One entry of whatever kind; which fields matter depends on `kind`. Its name is not stored here
// but in the parent's `children`, so one node can sit under several names, which is how hard links
// work. There is no pointer to the parent either, which is why Resolve keeps a stack to answer
// "..".
struct FakeEnv::Node {
  EntryKind kind = EntryKind::kRegular;
  bool read_only = false;
  uint64_t device = 0;  // 0 until placed: then the folder's
  uint64_t inode = 0;
  // Set by AddMount. WalkBeneath refuses such a folder and ListChildren marks it as a mount point.
  bool mount_root = false;
  // A new node starts at 0 and gets its count from SetChild.
  uint32_t links = 0;  // names in folders

  // Regular files. A file made by AddSizedFile holds no content and only
  // tracks its size.
  bool has_content = true;
  std::string content;
  // Equal to content.size() while content is held: AddFile, Append and Store each keep the two in
  // step.
  uint64_t size = 0;

  std::string target;  // symlinks

  // Folders, in listing order.
  std::vector<std::pair<std::string, std::shared_ptr<Node>>> children;

  // Counts and faults that stay with the file through renames.
  uint64_t bytes_written = 0;
  // One for each WriteAt or WriteCopiesAt on an open handle, failed ones included; raw_write_calls
  // counts the attempts those are split into.
  uint64_t write_calls = 0;
  uint64_t raw_write_calls = 0;
  uint64_t syncs = 0;
  int open_handles = 0;
  // Copied into a handle when it is opened, so SetHoldCheck affects later opens only.
  HoldCheck hold_check = HoldCheck::kSystem;
  std::optional<WriteFault> write_fault;
  // Progress towards write_fault: bytes stored, and below it the writes that got as far as the
  // fault's own checks. FailWrites sets both to 0, so what was written before it does not count.
  uint64_t fault_bytes = 0;
  uint64_t fault_calls = 0;
  // The longest piece one attempt may store; 0 sets no limit.
  size_t short_write_max = 0;
  // Every n-th attempt is interrupted; 0 turns this off.
  int interrupt_every = 0;
  // The layouts ReadLayout answers in turn, the last one again and again;
  // empty: one extent over the whole file. nullopt: cannot tell.
  std::vector<std::optional<FileLayout>> layouts;
  // Belongs to the file and not to a handle, so two handles opened one after the other go on
  // through the same sequence.
  size_t layout_reads = 0;
  // Raised each time another process is said to come to the file.
  uint64_t contentions = 0;
  // Device reads fail until SetDevice picks another answer.
  FakeEnv::FakeDevice device_answer = FakeEnv::FakeDevice::kUnreadable;

  // Names are compared exactly, case included, whatever the path style; null when there is no such
  // name.
  std::shared_ptr<Node> Child(const std::string& name) const {
    for (const auto& child : children) {
      if (child.first == name) return child.second;
    }
    return nullptr;
  }

  // Lowers the link count while the entry still points to the node, then drops the entry. The node
  // lives on as long as a handle or another name holds it, so an open file survives its removal. A
  // name that is not there changes nothing.
  void RemoveChild(const std::string& name) {
    for (const auto& child : children) {
      if (child.first == name) --child.second->links;
    }
    children.erase(
        std::remove_if(children.begin(), children.end(),
                       [&](const auto& child) { return child.first == name; }),
        children.end());
  }

  // Puts `node` under `name`, in place of an entry of that name if any. A
  // node not yet on a device takes this folder's.
  void SetChild(const std::string& name, std::shared_ptr<Node> node) {
    // A node that already has a device keeps it, so a folder moved here from another mount still
    // differs from this one and WalkBeneath refuses to enter it.
    if (node->device == 0) node->device = device;
    ++node->links;
    for (auto& child : children) {
      if (child.first == name) {
        // Replacing in place keeps the entry's position in the listing; a new name goes to the
        // end.
        --child.second->links;
        child.second = std::move(node);
        return;
      }
    }
    children.emplace_back(name, std::move(node));
  }

  // Writes `count` bytes of the endless repetition of `block` (byte k of the
  // stream is block[k % block_size]) at `offset`.
  void Store(uint64_t offset, const uint8_t* block, size_t block_size,
             uint64_t stream_start, uint64_t count) {
    const uint64_t end = offset + count;
    // Without content the bytes themselves are dropped and just the size can grow.
    if (!has_content) {
      size = std::max(size, end);
      return;
    }
    // A write beyond the end fills the gap with zero bytes: 4 bytes of content and a write of 2 at
    // offset 6 give 8 bytes, with bytes 4 and 5 zero. Content never shrinks here.
    if (end > content.size()) content.resize(static_cast<size_t>(end), '\0');
    // With block "xyz", stream_start 4 and count 3, the bytes stored are block[1], block[2],
    // block[0], so "yzx". block_size must not be 0, because of the modulo.
    for (uint64_t i = 0; i < count; ++i) {
      content[static_cast<size_t>(offset + i)] =
          static_cast<char>(block[(stream_start + i) % block_size]);
    }
    size = content.size();
  }
};

namespace {

// The components of `path` with empty ones and "." dropped. A ".." stays:
// only resolution can tell which folder it names (after a symlink, or after
// a missing folder, it is not the lexical parent).
std::vector<std::string> Split(PathStyle style, const std::string& path) {
  // With "/" as the separator, "/a//./b/.." gives a, b and "..". Both "" and "/" give an empty
  // list, which Resolve takes for the root.
  std::vector<std::string> parts;
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = begin;
    while (end < path.size() && !IsPathSeparator(style, path[end])) ++end;
    const std::string part = path.substr(begin, end - begin);
    if (!part.empty() && part != ".") parts.push_back(part);
    begin = end + 1;
  }
  return parts;
}

// The result starts with "/" and has "/" between the parts whatever style they were split by, so a
// path has one spelling as a key. An empty list gives "/".
std::string Join(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

// The key form of faults and events: "/a//b/./" becomes "/a/b". Symlinks and ".." are not
// resolved, so two paths that reach one node by different ways have different keys.
std::string Normalise(PathStyle style, const std::string& path) {
  return Join(Split(style, path));
}

// Ends the walk through links that lead to each other: the 41st link followed for one path makes
// Resolve answer kNotFound.
constexpr int kMaxSymlinkHops = 40;

}  // namespace

// Where a path leads: the folder holding its last component, the name, and
// the entry (null when the folder has no such name). `status` is kNotFound
// when an inner component is missing, not a folder, or a symlink loop.
struct Resolved {
  FsStatus status = FsStatus::kOk;
  // Null when the path names the root or the walk failed, so Remove, Move and Exchange test it
  // before they change an entry.
  std::shared_ptr<FakeEnv::Node> parent;
  // Left empty when the path names the root or ends in "..".
  std::string name;
  std::shared_ptr<FakeEnv::Node> node;
};

// Walks one component at a time and keeps a stack of the folders passed, so ".." goes back the way
// the walk came and not by the text. An inner symlink is replaced in `pending` by the components
// of its target, and the walk goes on; a symlink in the last place is returned as it is. If /home
// links to "real", then "/home/f" goes on as real, f and ends at the f in /real.
static Resolved Resolve(PathStyle style,
                        const std::shared_ptr<FakeEnv::Node>& root,
                        const std::string& path) {
  Resolved result;
  std::vector<std::string> pending = Split(style, path);
  if (pending.empty()) {
    result.node = root;
    return result;
  }
  std::vector<std::shared_ptr<FakeEnv::Node>> stack = {root};
  int hops = 0;
  size_t next = 0;
  while (next < pending.size()) {
    const std::string part = pending[next++];
    const std::shared_ptr<FakeEnv::Node> folder = stack.back();
    if (part == "..") {
      // The root is its own parent: "/.." stays at "/".
      if (stack.size() > 1) stack.pop_back();
      continue;
    }
    // An inner component that is a regular file is pushed onto the stack below without a check and
    // caught here, when the next name is looked up in it.
    if (folder->kind != EntryKind::kDirectory) {
      result.status = FsStatus::kNotFound;
      return result;
    }
    std::shared_ptr<FakeEnv::Node> child = folder->Child(part);
    // The last component ends the walk with kOk even when `child` is null, so callers test `node`
    // for existence. ReplaceFileWith needs this to create a file that is not there yet.
    if (next == pending.size()) {
      result.parent = folder;
      result.name = part;
      result.node = child;
      return result;
    }
    if (child == nullptr) {
      result.status = FsStatus::kNotFound;
      return result;
    }
    if (child->kind == EntryKind::kSymlink) {
      if (++hops > kMaxSymlinkHops) {
        result.status = FsStatus::kNotFound;
        return result;
      }
      std::vector<std::string> target;
      // The target's components, ".." kept for the walk to take back.
      size_t begin = 0;
      const std::string& text = child->target;
      while (begin <= text.size()) {
        size_t end = begin;
        while (end < text.size() && !IsPathSeparator(style, text[end])) ++end;
        const std::string piece = text.substr(begin, end - begin);
        if (!piece.empty() && piece != ".") target.push_back(piece);
        begin = end + 1;
      }
      // An absolute target starts again from the root. A relative one counts from the folder that
      // holds the link, which is still on top of the stack since the link itself was not pushed.
      if (RootLength(style, text) > 0) stack = {root};
      // Puts the target in front of what is left to walk. At "link" in tree/link/f with the target
      // "../x", `next` is 2, so tree and link are dropped and `pending` becomes "..", x, f; the
      // walk then restarts at index 0.
      pending.erase(pending.begin(), pending.begin() + static_cast<long>(next));
      pending.insert(pending.begin(), target.begin(), target.end());
      next = 0;
      if (pending.empty()) {
        result.node = stack.back();
        return result;
      }
      continue;
    }
    stack.push_back(child);
  }
  // Only ".." components were left: the path names a folder on the stack.
  result.node = stack.back();
  if (stack.size() > 1) result.parent = stack[stack.size() - 2];
  return result;
}

// The handle of a file opened by FakeEnv::OpenForOverwrite. Its FakeEnv must
// outlive it.
class FakeOverwriteFile final : public OverwriteFile {
 public:
  // Counts itself as an open handle at once, which makes OpenForOverwrite answer kBusy until Close
  // or the destructor counts it back. Some initialisers read path_ and node_, so those two must
  // stay declared before folder_path_, size_, hold_check_ and contentions_at_open_: members are
  // initialised in the order of their declaration.
  FakeOverwriteFile(FakeEnv* env, std::shared_ptr<FakeEnv::Node> node,
                    std::shared_ptr<FakeEnv::Node> folder, std::string name,
                    std::string path)
      : env_(env),
        node_(std::move(node)),
        folder_(std::move(folder)),
        name_(std::move(name)),
        path_(std::move(path)),
        folder_path_(path_.substr(0, path_.rfind('/'))),
        size_(node_->size),
        hold_check_(node_->hold_check),
        contentions_at_open_(node_->contentions) {
    ++node_->open_handles;
  }

  ~FakeOverwriteFile() override {
    // After Close the handle has already been counted back; without the test the count would drop
    // twice.
    if (open_) --node_->open_handles;
  }

  uint64_t size() const override { return size_; }
  HoldCheck hold_check() const override { return hold_check_; }
  const std::string& name() const override { return name_; }
  bool removed() const override { return removed_; }

  // Reads the node, so growth by Append or by a write shows here, while size() keeps the value of
  // the open.
  FsStatus CurrentSize(uint64_t* size) override {
    if (!open_) return FsStatus::kIoError;
    *size = node_->size;
    return FsStatus::kOk;
  }

  FsStatus RenameNoReplace(const std::string& new_name) override {
    return Rename(new_name, /*sync=*/true);
  }
  FsStatus RenameNoReplaceUnsynced(const std::string& new_name) override {
    return Rename(new_name, /*sync=*/false);
  }
  FsStatus SyncFolder() override {
    // With no change waiting, no event is recorded and no armed fault is used up.
    if (!folder_unsynced_) return FsStatus::kOk;
    return SyncFolderNow();
  }

  // Acts on the folder node and the name held, not on a path, so it works after Close and after
  // the folder itself has moved. With `sync`, kIoError can also mean that the name did change and
  // the folder sync after it failed; name() tells which name holds.
  FsStatus Rename(const std::string& new_name, bool sync) {
    const std::string key = Here();
    FsStatus status = env_->Begin(FakeOp::kRename, key);
    const std::string target = FolderPath() + "/" + new_name;
    if (status == FsStatus::kOk) {
      // The new name must be a bare one, and the entry must still be this very node. If the file
      // was moved away and another put under its name, the pointers differ and nothing is renamed.
      if (removed_ || new_name.empty() || new_name == "." || new_name == ".." ||
          std::any_of(
              new_name.begin(), new_name.end(),
              [this](char c) { return IsPathSeparator(env_->style_, c); }) ||
          folder_->Child(name_) != node_) {
        status = FsStatus::kNotFound;
      } else if (folder_->Child(new_name) != nullptr) {
        // Also the answer when new_name is the name the file has now.
        status = FsStatus::kExists;
      } else if (folder_->read_only) {
        status = FsStatus::kAccessDenied;
      } else {
        // The count goes down by one and up by one, so it ends as it was; the entry moves to the
        // end of the listing.
        folder_->RemoveChild(name_);
        folder_->SetChild(new_name, node_);
        name_ = new_name;
        // Recorded before the folder sync, so a synced rename leaves two events, the rename and
        // then the folder sync.
        env_->Record(FakeOp::kRename, key, status, target);
        if (!sync) {
          folder_unsynced_ = true;
          return FsStatus::kOk;
        }
        return SyncFolderNow();
      }
    }
    return env_->Record(FakeOp::kRename, key, status, target);
  }

  bool CanSyncFileSystem() const override { return env_->file_system_sync_; }

  // Covers the folder as well: a success clears folder_unsynced_, so a SyncFolder after it has
  // nothing to do. An armed fault is returned as kIoError whatever its status, while the event
  // keeps the status that was armed.
  FsStatus SyncFileSystem() override {
    if (!env_->file_system_sync_) return FsStatus::kIoError;
    const FsStatus status = env_->Begin(FakeOp::kFileSystemSync, path_);
    env_->Record(FakeOp::kFileSystemSync, path_, status);
    if (status != FsStatus::kOk) return FsStatus::kIoError;
    folder_unsynced_ = false;
    return status;
  }

  FsStatus RemoveUnsynced() override { return Delete(/*sync=*/false); }
  FsStatus Remove() override { return Delete(/*sync=*/true); }

  // Takes away the name only. The handle and other hard links still hold the node, so its content
  // stays readable through them. A second call finds removed_ set and gives kNotFound.
  FsStatus Delete(bool sync) {
    const std::string key = Here();
    FsStatus status = env_->Begin(FakeOp::kDelete, key);
    if (status == FsStatus::kOk) {
      if (removed_ || folder_->Child(name_) != node_) {
        status = FsStatus::kNotFound;
      } else if (folder_->read_only) {
        status = FsStatus::kAccessDenied;
      } else {
        folder_->RemoveChild(name_);
        // Set before the folder sync, so removed() is true even when that sync fails: the name is
        // gone by then.
        removed_ = true;
        env_->Record(FakeOp::kDelete, key, status);
        if (!sync) {
          folder_unsynced_ = true;
          return FsStatus::kOk;
        }
        return SyncFolderNow();
      }
    }
    return env_->Record(FakeOp::kDelete, key, status);
  }

  FsStatus WriteAt(uint64_t offset, const uint8_t* data,
                   size_t count) override {
    // A plain write is a repeating write whose block is as long as the whole, so byte k of the
    // stream is data[k].
    return Write(offset, data, count, count);
  }

  FsStatus WriteCopiesAt(uint64_t offset, const uint8_t* block,
                         size_t block_size, size_t copies) override {
    // The cast comes before the multiplication, so the total does not wrap at 32 bits where size_t
    // is that narrow.
    return Write(offset, block, block_size,
                 static_cast<uint64_t>(block_size) * copies);
  }

  FsStatus Sync() override {
    if (!open_) return FsStatus::kIoError;
    FsStatus status = env_->Begin(FakeOp::kSync, path_);
    // Only syncs that succeed are counted; the event list holds the failed ones too.
    if (status == FsStatus::kOk) ++node_->syncs;
    env_->Record(FakeOp::kSync, path_, status);
    return status;
  }

  // Reads back what the file holds; a file whose content is not held
  // cannot be read back.
  FsStatus BeginReadBack() override {
    if (!open_ || !node_->has_content) return FsStatus::kIoError;
    reading_back_ = true;
    return FsStatus::kOk;
  }

  FsStatus ReadBackAt(uint64_t offset, uint8_t* data, size_t count) override {
    if (!open_ || !reading_back_) return FsStatus::kIoError;
    const std::string& content = node_->content;
    // Compared by subtraction, since offset + count could overflow. With 10 bytes of content,
    // offset 8 and count 3 fail because 3 > 2, while offset 7 and count 3 just fit.
    if (offset > content.size() || count > content.size() - offset) {
      return FsStatus::kIoError;
    }
    std::memcpy(data, content.data() + offset, count);
    return FsStatus::kOk;
  }

  FsStatus ReadLayout(FileLayout* layout) override {
    *layout = FileLayout();
    if (!open_) return FsStatus::kIoError;
    FakeEnv::Node& node = *node_;
    // Counted before the answer is chosen, so a look that ends in kIoError also moves on to the
    // next layout.
    const size_t look = node.layout_reads++;
    if (node.layouts.empty()) {
      // Every byte where it always was: one run at an address of its own.
      if (node.size > 0) {
        // The address is the inode shifted up by 32 bits, so files of up to 4 GiB do not overlap:
        // inode 5 starts at 0x500000000. ReadDeviceAt computes the same base, and the two have to
        // agree. An empty file gets no extent.
        layout->extents.push_back(
            FileExtent{0, node.inode << 32, node.size, 0});
      }
      return FsStatus::kOk;
    }
    // With two layouts set, looks 0 and 1 take them in turn and look 5 reads layouts[1].
    const std::optional<FileLayout>& answer =
        node.layouts[std::min(look, node.layouts.size() - 1)];
    if (!answer) return FsStatus::kIoError;
    *layout = *answer;
    return FsStatus::kOk;
  }

  // Compares with the count taken at the open, so a Contend made before this handle existed does
  // not show. After Close the answer is false.
  bool Contended() override {
    return open_ && node_->contentions != contentions_at_open_;
  }

  // Keeps no state. ReadDeviceAt runs it again for each read, so a SetDevice between two reads
  // takes effect on the second.
  FsStatus BeginDeviceRead() override {
    if (!open_ || node_->device_answer == FakeEnv::FakeDevice::kUnreadable ||
        !node_->has_content) {
      return FsStatus::kIoError;
    }
    return FsStatus::kOk;
  }

  // The content at the addresses of the layout a look answers when no
  // layouts are set; any other address is outside the file's blocks.
  FsStatus ReadDeviceAt(uint64_t physical, uint8_t* data,
                        size_t count) override {
    if (BeginDeviceRead() != FsStatus::kOk) return FsStatus::kIoError;
    const uint64_t base = node_->inode << 32;
    const std::string& content = node_->content;
    // The range is checked relative to `base`, again without a sum that could overflow. For inode
    // 5 with 10 bytes, the address 0x500000008 passes with count 2 and fails with count 3.
    if (physical < base || physical - base > content.size() ||
        count > content.size() - (physical - base)) {
      return FsStatus::kIoError;
    }
    std::memcpy(data, content.data() + (physical - base), count);
    if (node_->device_answer == FakeEnv::FakeDevice::kStale) {
      // A stale device reports success, yet each byte differs from the content, since XOR with a
      // non-zero value changes it; only a comparison shows it.
      for (size_t i = 0; i < count; ++i) data[i] ^= 0x5a;
    }
    return FsStatus::kOk;
  }

  FsStatus Close() override {
    if (!open_) return FsStatus::kIoError;
    const FsStatus status = env_->Begin(FakeOp::kClose, path_);
    // The handle counts as closed even when an armed fault makes the status an error. A second
    // Close gives kIoError and records no event.
    open_ = false;
    --node_->open_handles;
    env_->Record(FakeOp::kClose, path_, status);
    return status;
  }

 private:
  // Works in three stages: the faults decide how many bytes are allowed, the loop stores them in
  // pieces, then the counts and the event are noted. A failed write can therefore leave its first
  // part in the file. The event holds the bytes asked for, not the bytes stored.
  FsStatus Write(uint64_t offset, const uint8_t* block, size_t block_size,
                 uint64_t total) {
    if (!open_) return FsStatus::kIoError;
    FsStatus status = env_->Begin(FakeOp::kWrite, path_);
    FakeEvent event;
    event.op = FakeOp::kWrite;
    event.path = path_;
    event.offset = offset;
    event.bytes = total;
    FakeEnv::Node& node = *node_;
    ++node.write_calls;
    uint64_t allowed = total;
    // A fault from Begin comes first and lets no byte through; the file's own fault is looked at
    // only when Begin found none.
    if (status == FsStatus::kOk && node.write_fault) {
      const WriteFault& fault = *node.write_fault;
      ++node.fault_calls;
      // at_call counts from 1, and 0 turns it off. The test is for equality, so that one call
      // fails and later ones pass it.
      if (fault.at_call != 0 && node.fault_calls == fault.at_call) {
        allowed = 0;
        status = fault.status;
      } else if (fault.after_bytes != UINT64_MAX &&
                 total > fault.after_bytes -
                             std::min(fault.after_bytes, node.fault_bytes)) {
        // With after_bytes 10 and 8 bytes stored since the fault was set, a write of 5 stores 2
        // and fails, and the next one stores nothing and fails. The min keeps the subtraction from
        // going below zero; UINT64_MAX means no byte limit.
        allowed =
            fault.after_bytes - std::min(fault.after_bytes, node.fault_bytes);
        status = fault.status;
      }
    } else if (status != FsStatus::kOk) {
      allowed = 0;
    }
    // An empty block writes nothing, and Store, which takes indexes modulo block_size, must not be
    // reached with it.
    if (block_size == 0) allowed = 0;
    // The bytes reach the file in attempts of at most short_write_max bytes;
    // an interrupted attempt writes nothing and is made again.
    uint64_t done = 0;
    while (done < allowed) {
      ++node.raw_write_calls;
      // With interrupt_every 3, attempts 3, 6, 9 and so on store nothing, counted over the life of
      // the file. The value has to be 0 or at least 2: with 1 no attempt would store a byte and
      // the loop could not end.
      if (node.interrupt_every > 0 &&
          node.raw_write_calls % static_cast<uint64_t>(node.interrupt_every) ==
              0) {
        continue;
      }
      uint64_t piece = allowed - done;
      // With a limit of 4, a write of 10 bytes is stored as 4, 4 and 2.
      if (node.short_write_max > 0) {
        piece = std::min<uint64_t>(piece, node.short_write_max);
      }
      // Passing `done` as the start of the stream keeps the pattern unbroken across pieces: with
      // block "xyz" and pieces of 2, the second piece starts at "z".
      node.Store(offset + done, block, block_size, done, piece);
      done += piece;
    }
    if (node.write_fault && node.has_content) {
      // An offset in the file, not in this write. If the write stored that byte, it is changed
      // afterwards without touching `status`, so a write can report success and still read back
      // wrong.
      const uint64_t at = node.write_fault->corrupt_at;
      if (at >= offset && at - offset < done) {
        node.content[static_cast<size_t>(at)] ^= '\x5a';
      }
    }
    node.bytes_written += done;
    node.fault_bytes += done;
    event.status = status;
    // Pushed here directly because Record takes no offset and no byte count.
    env_->events_.push_back(event);
    return status;
  }

  // The folder's path at the open ("" for "/"), and the file's path in it
  // now; for keys and events only: the calls act on the folder held.
  std::string FolderPath() const { return folder_path_; }
  std::string Here() const { return FolderPath() + "/" + name_; }

  // Syncs the folder: every change of it made so far, a rename not yet
  // synced included, is then on the device.
  FsStatus SyncFolderNow() {
    // FailOp stores the root as "/", so the empty folder path has to become that for a fault on
    // the root to match.
    const std::string key = FolderPath().empty() ? "/" : FolderPath();
    const FsStatus status = env_->Begin(FakeOp::kFolderSync, key);
    env_->Record(FakeOp::kFolderSync, key, status);
    // Whatever status was armed, the caller gets kIoError, so kExists or kAccessDenied from Rename
    // still means that the name did not change.
    if (status != FsStatus::kOk) return FsStatus::kIoError;
    folder_unsynced_ = false;
    return status;
  }

  FakeEnv* env_;
  std::shared_ptr<FakeEnv::Node> node_;
  std::shared_ptr<FakeEnv::Node> folder_;
  std::string name_;
  // The key at the open. Writes, syncs and Close are recorded under it even after a rename, while
  // Rename and Delete use Here() with the current name.
  std::string path_;
  std::string folder_path_;
  uint64_t size_;
  const HoldCheck hold_check_;
  const uint64_t contentions_at_open_;
  bool open_ = true;
  bool removed_ = false;
  bool reading_back_ = false;
  bool folder_unsynced_ = false;  // a rename not yet synced
};

FakeEnv::FakeEnv(PathStyle style)
    : style_(style), root_(std::make_shared<Node>()) {
  root_->kind = EntryKind::kDirectory;
  // Device 0 stands for a node not yet placed, so the root needs another number for SetChild to
  // hand down.
  root_->device = 1;
  root_->inode = 1;
  // No folder holds the root, so its one link is set by hand.
  root_->links = 1;
}

// Leaves device and links at 0 for SetChild to fill in. Each node takes the next inode number, so
// a file put in the place of another does not get its identity.
std::shared_ptr<FakeEnv::Node> FakeEnv::NewNode(EntryKind kind) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->inode = next_inode_++;
  return node;
}

FakeEnv::~FakeEnv() = default;

// --- Building and inspecting the tree. ---

std::shared_ptr<FakeEnv::Node> FakeEnv::MakeParents(const std::string& path,
                                                    std::string* name) {
  // Finds the folder for the last component and creates those missing on the way. It goes by Child
  // and not by Resolve, so symlinks are not followed: an inner component that is no folder, a link
  // included, is replaced by a new empty folder.
  std::vector<std::string> parts = Split(style_, path);
  // A path that names the root has no last component; Place then does nothing.
  if (parts.empty()) return nullptr;
  *name = parts.back();
  parts.pop_back();
  std::shared_ptr<Node> folder = root_;
  for (const std::string& part : parts) {
    std::shared_ptr<Node> child = folder->Child(part);
    if (child == nullptr || child->kind != EntryKind::kDirectory) {
      child = NewNode(EntryKind::kDirectory);
      folder->SetChild(part, child);
    }
    folder = child;
  }
  return folder;
}

void FakeEnv::Place(const std::string& path, std::shared_ptr<Node> node) {
  std::string name;
  const std::shared_ptr<Node> folder = MakeParents(path, &name);
  if (folder != nullptr) folder->SetChild(name, std::move(node));
}

void FakeEnv::AddFolder(const std::string& path) {
  const Resolved found = Resolve(style_, root_, path);
  // An existing folder is kept with all it holds; Place would put an empty one over it.
  if (found.node != nullptr && found.node->kind == EntryKind::kDirectory) {
    return;
  }
  Place(path, NewNode(EntryKind::kDirectory));
}

// Makes a new node even when the name is taken, so the file then has a new identity and fresh
// counts, while handles open on the old one keep the old node.
void FakeEnv::AddFile(const std::string& path, const std::string& content) {
  auto node = NewNode(EntryKind::kRegular);
  node->content = content;
  node->size = content.size();
  Place(path, std::move(node));
}

// Content, BeginReadBack and device reads refuse such a file, and writing to it can only move its
// size.
void FakeEnv::AddSizedFile(const std::string& path, uint64_t size) {
  auto node = NewNode(EntryKind::kRegular);
  node->has_content = false;
  node->size = size;
  Place(path, std::move(node));
}

// The target is kept as text and looked up when a path leads through the link, so it may be
// missing now or be created later.
void FakeEnv::AddSymlink(const std::string& path, const std::string& target) {
  auto node = NewNode(EntryKind::kSymlink);
  node->target = target;
  Place(path, std::move(node));
}

void FakeEnv::AddSpecial(const std::string& path) {
  Place(path, NewNode(EntryKind::kOther));
}

// On a file this makes OpenForOverwrite answer kAccessDenied; on a folder it makes renames and
// removals by handle and ReplaceFileWith do so.
void FakeEnv::SetReadOnly(const std::string& path, bool read_only) {
  const std::shared_ptr<Node> node = Resolve(style_, root_, path).node;
  if (node != nullptr) node->read_only = read_only;
}

// Changes the tree directly: no hook, no fault and no event, and a read-only folder does not stop
// it.
void FakeEnv::Remove(const std::string& path) {
  const Resolved found = Resolve(style_, root_, path);
  if (found.parent != nullptr && found.node != nullptr) {
    found.parent->RemoveChild(found.name);
  }
}

// Both names share one node, so a write through one shows under the other. FindFile takes regular
// files only, so a folder cannot get a second name this way.
void FakeEnv::AddHardLink(const std::string& path,
                          const std::string& existing) {
  const std::shared_ptr<Node> node = FindFile(existing);
  if (node != nullptr) Place(path, node);
}

// The same node goes under the new name, so its identity, counts and open handles stay with it. An
// entry already at `to` is replaced.
void FakeEnv::Move(const std::string& from, const std::string& to) {
  const Resolved found = Resolve(style_, root_, from);
  if (found.parent == nullptr || found.node == nullptr) return;
  const std::shared_ptr<Node> node = found.node;
  found.parent->RemoveChild(found.name);
  Place(to, node);
}

void FakeEnv::Exchange(const std::string& a, const std::string& b) {
  const Resolved first = Resolve(style_, root_, a);
  const Resolved second = Resolve(style_, root_, b);
  if (first.node == nullptr || second.node == nullptr ||
      first.parent == nullptr || second.parent == nullptr) {
    return;
  }
  const std::shared_ptr<Node> node_a = first.node;
  const std::shared_ptr<Node> node_b = second.node;
  // Both entries were looked up before either changes. With one link each, this call leaves node_a
  // at 0 links and node_b at 2, and the next brings both back to 1.
  first.parent->SetChild(first.name, node_b);
  second.parent->SetChild(second.name, node_a);
}

void FakeEnv::AddMount(const std::string& path) {
  AddFolder(path);
  const std::shared_ptr<Node> node = Find(path);
  if (node == nullptr) return;
  // The new device goes to this folder and is handed to nodes placed in it later; those already
  // below keep the old one, so a mount is added before it is filled.
  node->device = next_device_++;
  node->mount_root = true;
}

// Grows the file as another process would: it needs no handle, records no event and leaves
// bytes_written alone.
void FakeEnv::Append(const std::string& path, const std::string& bytes) {
  const std::shared_ptr<Node> node = FindFile(path);
  if (node == nullptr) return;
  if (node->has_content) node->content += bytes;
  node->size += bytes.size();
}

FileId FakeEnv::IdOf(const std::string& path) const {
  const std::shared_ptr<Node> node = Find(path);
  if (node == nullptr) return FileId();
  return FileId{node->device, node->inode};
}

// A symlink in the last place is not followed, so Exists is true for a link whose target is
// missing, and FindFile turns down links.
std::shared_ptr<FakeEnv::Node> FakeEnv::Find(const std::string& path) const {
  const Resolved found = Resolve(style_, root_, path);
  return found.status == FsStatus::kOk ? found.node : nullptr;
}

std::shared_ptr<FakeEnv::Node> FakeEnv::FindFile(
    const std::string& path) const {
  std::shared_ptr<Node> node = Find(path);
  if (node == nullptr || node->kind != EntryKind::kRegular) return nullptr;
  return node;
}

bool FakeEnv::Exists(const std::string& path) const {
  return Find(path) != nullptr;
}

std::optional<std::string> FakeEnv::Content(const std::string& path) const {
  const std::shared_ptr<Node> node = FindFile(path);
  if (node == nullptr || !node->has_content) return std::nullopt;
  return node->content;
}

std::optional<uint64_t> FakeEnv::Size(const std::string& path) const {
  const std::shared_ptr<Node> node = FindFile(path);
  if (node == nullptr) return std::nullopt;
  return node->size;
}

// In listing order, not sorted; empty both for a missing path and for a file.
std::vector<std::string> FakeEnv::Names(const std::string& path) const {
  std::vector<std::string> names;
  const std::shared_ptr<Node> node = Find(path);
  if (node == nullptr) return names;
  for (const auto& child : node->children) names.push_back(child.first);
  return names;
}

// The counts belong to the node, so they follow a renamed file. A missing path reads as 0 too,
// here and in the counts below.
uint64_t FakeEnv::BytesWritten(const std::string& path) const {
  const std::shared_ptr<Node> node = FindFile(path);
  return node == nullptr ? 0 : node->bytes_written;
}

uint64_t FakeEnv::WriteCalls(const std::string& path) const {
  const std::shared_ptr<Node> node = FindFile(path);
  return node == nullptr ? 0 : node->write_calls;
}

uint64_t FakeEnv::RawWriteCalls(const std::string& path) const {
  const std::shared_ptr<Node> node = FindFile(path);
  return node == nullptr ? 0 : node->raw_write_calls;
}

uint64_t FakeEnv::Syncs(const std::string& path) const {
  const std::shared_ptr<Node> node = FindFile(path);
  return node == nullptr ? 0 : node->syncs;
}

int FakeEnv::OpenHandles(const std::string& path) const {
  const std::shared_ptr<Node> node = FindFile(path);
  return node == nullptr ? 0 : node->open_handles;
}

// --- Faults. ---

void FakeEnv::FailOp(FakeOp op, const std::string& path, FsStatus status,
                     int times) {
  // A negative `times` fails until ClearFaults, since Begin counts down positive values only.
  if (times == 0) return;
  // Calls look a fault up by their own key, so the path must be spelled the way the call names the
  // file; links are not resolved. Arming the same pair again replaces the earlier fault.
  faults_[{op, Normalise(style_, path)}] = Fault{status, times};
}

void FakeEnv::FailWrites(const std::string& path, WriteFault fault) {
  const std::shared_ptr<Node> node = FindFile(path);
  if (node == nullptr) return;
  // Kept on the node, so it follows the file through renames, unlike a fault of FailOp, which goes
  // by path.
  node->write_fault = fault;
  node->fault_bytes = 0;
  node->fault_calls = 0;
}

void FakeEnv::SetShortWrites(const std::string& path, size_t max_bytes,
                             int interrupt_every) {
  const std::shared_ptr<Node> node = FindFile(path);
  if (node == nullptr) return;
  node->short_write_max = max_bytes;
  node->interrupt_every = interrupt_every;
}

void FakeEnv::ClearFaults() {
  faults_.clear();
  // Walks down from the root, so it reaches the files that still have a name. A file with two
  // names is visited twice, to the same effect. Layouts, device answers and hold checks are left
  // as they are.
  std::vector<std::shared_ptr<Node>> pending = {root_};
  while (!pending.empty()) {
    const std::shared_ptr<Node> node = pending.back();
    pending.pop_back();
    node->write_fault.reset();
    node->short_write_max = 0;
    node->interrupt_every = 0;
    for (const auto& child : node->children) pending.push_back(child.second);
  }
}

void FakeEnv::SetHook(
    std::function<void(FakeOp op, const std::string& path)> hook) {
  hook_ = std::move(hook);
}

// Runs before an operation looks at the tree, so a change made by the hook is what the operation
// then meets. The hook goes first, so it can even arm the fault that this same call returns.
FsStatus FakeEnv::Begin(FakeOp op, const std::string& path) {
  if (hook_) hook_(op, path);
  const auto it = faults_.find({op, path});
  if (it == faults_.end()) return FsStatus::kOk;
  const FsStatus status = it->second.status;
  // With `times` 2, two calls fail and the second erases the entry; the status was copied before,
  // as the entry is gone after that.
  if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
  return status;
}

// Hands the status back, so a caller can note and return it in one statement.
FsStatus FakeEnv::Record(FakeOp op, const std::string& path, FsStatus status,
                         const std::string& to) {
  FakeEvent event;
  event.op = op;
  event.path = path;
  event.to = to;
  event.status = status;
  events_.push_back(event);
  return status;
}

// --- Clock, options store, instance marker. ---

void FakeEnv::QueueTickCounts(std::vector<uint32_t> readings) {
  tick_queue_.insert(tick_queue_.end(), readings.begin(), readings.end());
}

uint32_t FakeEnv::TickCount() {
  ++tick_reads_;
  // Queued readings are used up first, in order; after them ticks_ is the answer. Both kinds are
  // counted as reads.
  if (tick_queue_.empty()) return ticks_;
  const uint32_t reading = tick_queue_.front();
  tick_queue_.pop_front();
  return reading;
}

bool FakeEnv::ReadOptions(size_t capacity, std::vector<uint8_t>* value) {
  ++options_reads_;
  value->clear();
  // A value longer than `capacity` is refused whole, not cut short, and `value` is left empty.
  if (!options_ || options_->size() > capacity) return false;
  *value = *options_;
  return true;
}

bool FakeEnv::WriteOptions(const uint8_t* data, size_t size) {
  ++options_writes_;
  // The attempt is already counted, and the stored value stays as it was.
  if (fail_options_writes_) return false;
  options_ = std::vector<uint8_t>(data, data + size);
  return true;
}

bool FakeEnv::CreateInstanceMarker() {
  ++instance_marker_calls_;
  return other_instance_;
}

// --- File system. ---

FsStatus FakeEnv::ReplaceFileWith(const std::string& path,
                                  const std::string& bytes) {
  const std::string key = Normalise(style_, path);
  // Taken, and so used up, before the lookup, but reported only if nothing is wrong with the path:
  // a missing folder, a folder under that name or a read-only parent comes first.
  const FsStatus fault = Begin(FakeOp::kWrite, key);
  const Resolved found = Resolve(style_, root_, key);
  FsStatus status = FsStatus::kOk;
  if (found.status != FsStatus::kOk || found.parent == nullptr ||
      found.parent->kind != EntryKind::kDirectory) {
    status = FsStatus::kNotFound;
  } else if (found.node != nullptr &&
             found.node->kind == EntryKind::kDirectory) {
    status = FsStatus::kNotFound;
  } else if (found.parent->read_only) {
    status = FsStatus::kAccessDenied;
  } else {
    status = fault;
  }
  if (status == FsStatus::kOk) AddFile(key, bytes);
  return Record(FakeOp::kWrite, key, status);
}

FsStatus FakeEnv::GetInfo(const std::string& path, FileInfo* info) {
  const std::string key = Normalise(style_, path);
  FsStatus status = Begin(FakeOp::kGetInfo, key);
  if (status != FsStatus::kOk) return Record(FakeOp::kGetInfo, key, status);
  const Resolved found = Resolve(style_, root_, key);
  // A kOk status with a null node means that only the last name is missing; the caller gets
  // kNotFound either way.
  if (found.status != FsStatus::kOk || found.node == nullptr) {
    return Record(FakeOp::kGetInfo, key, FsStatus::kNotFound);
  }
  *info = Describe(*found.node, found.name);
  return Record(FakeOp::kGetInfo, key, FsStatus::kOk);
}

// Leaves mount_point at its default, because that depends on the folder the entry is listed in;
// ListChildren sets it.
FileInfo FakeEnv::Describe(const Node& node, const std::string& name) {
  FileInfo info;
  info.kind = node.kind;
  if (node.read_only && node.kind != EntryKind::kSymlink) {
    info.attributes |= kAttrReadOnly;
  }
  // Goes by the name and not the node, so of two hard links to one file only the one with a
  // leading dot is hidden.
  if (!name.empty() && name[0] == '.') info.attributes |= kAttrHidden;
  if (node.kind == EntryKind::kDirectory) info.attributes |= kAttrDirectory;
  if (node.kind == EntryKind::kRegular) info.size = node.size;
  info.id = FileId{node.device, node.inode};
  info.link_count = node.links;
  return info;
}

FsStatus FakeEnv::ListFolder(const std::string& folder,
                             std::vector<FolderEntry>* entries) {
  entries->clear();
  const std::string key = Normalise(style_, folder);
  FsStatus status = Begin(FakeOp::kListFolder, key);
  if (status != FsStatus::kOk) return Record(FakeOp::kListFolder, key, status);
  const Resolved found = Resolve(style_, root_, key);
  // A symlink to a folder in the last place is not followed and gives kNotFound, unlike in
  // OpenTree.
  if (found.status != FsStatus::kOk || found.node == nullptr ||
      found.node->kind != EntryKind::kDirectory) {
    return Record(FakeOp::kListFolder, key, FsStatus::kNotFound);
  }
  ListChildren(*found.node, entries);
  return Record(FakeOp::kListFolder, key, FsStatus::kOk);
}

void FakeEnv::ListChildren(const Node& folder,
                           std::vector<FolderEntry>* entries) {
  for (const auto& child : folder.children) {
    FolderEntry entry;
    entry.name = child.first;
    entry.info = Describe(*child.second, child.first);
    // The device test also marks an entry that was moved here from another mount without being a
    // mount root itself.
    entry.info.mount_point =
        child.second->mount_root || child.second->device != folder.device;
    entries->push_back(std::move(entry));
  }
}

namespace {

// The folder a root path names, symlinks followed, the last component's
// too; null when it names no folder.
std::shared_ptr<FakeEnv::Node> ResolveRoot(
    PathStyle style, const std::shared_ptr<FakeEnv::Node>& root,
    const std::string& path) {
  // A component after the last one makes the last an inner component,
  // which resolution follows when it is a symlink.
  const Resolved found = Resolve(style, root, path + "/\x01");
  // Only `parent` matters. The added name is normally not found in it, which Resolve reports as
  // kOk with a null node.
  if (found.status != FsStatus::kOk || found.parent == nullptr ||
      found.parent->kind != EntryKind::kDirectory) {
    return nullptr;
  }
  return found.parent;
}

// The components of a relative path below a root; false when one is "..".
bool SplitBelowParts(PathStyle style, const std::string& below,
                     std::vector<std::string>* parts) {
  parts->clear();
  size_t begin = 0;
  while (begin <= below.size()) {
    size_t end = begin;
    while (end < below.size() && !IsPathSeparator(style, below[end])) ++end;
    const std::string part = below.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty() || part == ".") continue;
    // Refused by the text alone: "x/../f" gives false even where f exists.
    if (part == "..") return false;
    parts->push_back(part);
  }
  return true;
}

// Walks `parts` down from `base` through real folders of its mount only.
std::shared_ptr<FakeEnv::Node> WalkBeneath(
    const std::shared_ptr<FakeEnv::Node>& base,
    const std::vector<std::string>& parts, size_t count) {
  // `count` lets a caller stop early: FindListed walks all parts but the file's name. With 0 the
  // base itself is the answer.
  std::shared_ptr<FakeEnv::Node> here = base;
  for (size_t i = 0; i < count; ++i) {
    const std::shared_ptr<FakeEnv::Node> child = here->Child(parts[i]);
    // Child does not follow links, so a symlink shows its own kind and ends the walk. The base is
    // not tested, so a tree may start at a mount root.
    if (child == nullptr || child->kind != EntryKind::kDirectory ||
        child->mount_root || child->device != base->device) {
      return nullptr;
    }
    here = child;
  }
  return here;
}

// Builds the key for faults and events only; ".." stays in it, and the lookup is made separately.
// Root "/a" with "sub/" gives "/a/sub".
std::string JoinBelow(PathStyle style, const std::string& root,
                      const std::string& below) {
  return Normalise(style,
                   (root.empty() ? std::string("/") : root) + "/" + below);
}

}  // namespace

// A dropped folder held open, as a descriptor would hold it.
class FakeFolderTree final : public FolderTree {
 public:
  FakeFolderTree(FakeEnv* env, std::shared_ptr<FakeEnv::Node> root,
                 std::string path)
      : env_(env), root_(std::move(root)), path_(std::move(path)) {}

  FileId id() const override { return FileId{root_->device, root_->inode}; }

  // An empty `below` lists the held folder itself. `expected` is the identity from an earlier
  // listing, so a folder that has since been swapped for another of the same name gives kNotFound
  // and no entries.
  FsStatus List(const std::string& below, const FileId& expected,
                std::vector<FolderEntry>* entries) override {
    entries->clear();
    const std::string key = JoinBelow(env_->style_, path_, below);
    const FsStatus status = env_->Begin(FakeOp::kListFolder, key);
    if (status != FsStatus::kOk) {
      return env_->Record(FakeOp::kListFolder, key, status);
    }
    std::vector<std::string> parts;
    std::shared_ptr<FakeEnv::Node> folder;
    // With ".." among the parts `folder` stays null and the call ends in kNotFound below.
    if (SplitBelowParts(env_->style_, below, &parts)) {
      folder = WalkBeneath(root_, parts, parts.size());
    }
    if (folder == nullptr ||
        FileId{folder->device, folder->inode} != expected) {
      return env_->Record(FakeOp::kListFolder, key, FsStatus::kNotFound);
    }
    FakeEnv::ListChildren(*folder, entries);
    return env_->Record(FakeOp::kListFolder, key, FsStatus::kOk);
  }

  FsStatus OpenChild(const std::string& name, const FileId& expected,
                     std::unique_ptr<FolderTree>* child) override {
    child->reset();
    const std::string key = JoinBelow(env_->style_, path_, name);
    const FsStatus status = env_->Begin(FakeOp::kOpenFolder, key);
    if (status != FsStatus::kOk) {
      return env_->Record(FakeOp::kOpenFolder, key, status);
    }
    // Takes a single name where List takes a path: "a/b" and "a/" are refused even when those
    // folders exist.
    const bool bare = !name.empty() && name != "." && name != ".." &&
                      std::none_of(name.begin(), name.end(), [this](char c) {
                        return IsPathSeparator(env_->style_, c);
                      });
    std::shared_ptr<FakeEnv::Node> folder;
    if (bare) folder = WalkBeneath(root_, {name}, 1);
    if (folder == nullptr ||
        FileId{folder->device, folder->inode} != expected) {
      return env_->Record(FakeOp::kOpenFolder, key, FsStatus::kNotFound);
    }
    *child = std::make_unique<FakeFolderTree>(env_, folder, key);
    return env_->Record(FakeOp::kOpenFolder, key, FsStatus::kOk);
  }

 private:
  // Must outlive this tree and the trees opened from it, which get the same pointer.
  FakeEnv* env_;
  std::shared_ptr<FakeEnv::Node> root_;
  // For keys only; it keeps the path of the opening when the folder moves.
  std::string path_;
};

FsStatus FakeEnv::OpenTree(const std::string& folder,
                           std::unique_ptr<FolderTree>* tree) {
  tree->reset();
  const std::string key = Normalise(style_, folder);
  const FsStatus status = Begin(FakeOp::kOpenTree, key);
  if (status != FsStatus::kOk) return Record(FakeOp::kOpenTree, key, status);
  // Symlinks are followed on the way to this folder, its last component included; below it none
  // is.
  const std::shared_ptr<Node> root = ResolveRoot(style_, root_, key);
  if (root == nullptr) {
    return Record(FakeOp::kOpenTree, key, FsStatus::kNotFound);
  }
  *tree = std::make_unique<FakeFolderTree>(this, root, key);
  return Record(FakeOp::kOpenTree, key, FsStatus::kOk);
}

// The one lookup behind GetInfoAt, ClearReadOnly, OpenForOverwrite and StorageAt. It reaches the
// root through symlinks, walks below it without them, and then asks for a regular file with the
// listed identity. For "sub/f" it walks to sub and looks up f there. After kOk, Child(*name) of
// the folder is not null, which the callers rely on.
FsStatus FakeEnv::FindListed(const FileLocation& where,
                             std::shared_ptr<Node>* folder, std::string* name,
                             std::string* key) {
  *key = JoinBelow(style_, where.root, where.below);
  std::vector<std::string> parts;
  const std::shared_ptr<Node> root =
      ResolveRoot(style_, root_, Normalise(style_, where.root));
  if (root == nullptr || !SplitBelowParts(style_, where.below, &parts) ||
      parts.empty()) {
    return FsStatus::kNotFound;
  }
  *folder = WalkBeneath(root, parts, parts.size() - 1);
  if (*folder == nullptr) return FsStatus::kNotFound;
  *name = parts.back();
  const std::shared_ptr<Node> node = (*folder)->Child(*name);
  if (node == nullptr || node->kind != EntryKind::kRegular ||
      FileId{node->device, node->inode} != where.id) {
    return FsStatus::kNotFound;
  }
  return FsStatus::kOk;
}

FsStatus FakeEnv::GetInfoAt(const FileLocation& where, FileInfo* info) {
  const std::string key = JoinBelow(style_, where.root, where.below);
  FsStatus status = Begin(FakeOp::kGetInfo, key);
  if (status != FsStatus::kOk) return Record(FakeOp::kGetInfo, key, status);
  std::shared_ptr<Node> folder;
  std::string name, found_key;
  status = FindListed(where, &folder, &name, &found_key);
  if (status == FsStatus::kOk) *info = Describe(*folder->Child(name), name);
  return Record(FakeOp::kGetInfo, key, status);
}

FsStatus FakeEnv::ClearReadOnly(const FileLocation& where) {
  const std::string key = JoinBelow(style_, where.root, where.below);
  FsStatus status = Begin(FakeOp::kClearReadOnly, key);
  if (status != FsStatus::kOk) {
    return Record(FakeOp::kClearReadOnly, key, status);
  }
  std::shared_ptr<Node> folder;
  std::string name, found_key;
  status = FindListed(where, &folder, &name, &found_key);
  if (status == FsStatus::kOk) folder->Child(name)->read_only = false;
  return Record(FakeOp::kClearReadOnly, key, status);
}

FsStatus FakeEnv::OpenForOverwrite(const FileLocation& where,
                                   std::unique_ptr<OverwriteFile>* file) {
  file->reset();
  const std::string key = JoinBelow(style_, where.root, where.below);
  FsStatus status = Begin(FakeOp::kOpen, key);
  if (status != FsStatus::kOk) return Record(FakeOp::kOpen, key, status);
  std::shared_ptr<Node> folder;
  std::string name, found_key;
  status = FindListed(where, &folder, &name, &found_key);
  if (status != FsStatus::kOk) return Record(FakeOp::kOpen, key, status);
  const std::shared_ptr<Node> node = folder->Child(name);
  // Checked before the open handles, so a file both read-only and open gives kAccessDenied. Close
  // counts a handle back, so the file can be opened again while the closed handle object still
  // exists.
  if (node->read_only) {
    return Record(FakeOp::kOpen, key, FsStatus::kAccessDenied);
  }
  // Like a write lease, refused while any handle has the file open.
  if (node->open_handles > 0) {
    return Record(FakeOp::kOpen, key, FsStatus::kBusy);
  }
  *file = std::make_unique<FakeOverwriteFile>(this, node, folder, name, key);
  return Record(FakeOp::kOpen, key, FsStatus::kOk);
}

// --- The storage of its devices, the holders of its files and the second
// options value. ---

void FakeEnv::SetStorage(const std::string& path, uint8_t storage) {
  // Kept by device, so it holds for each file on the device of `path`. The path has to exist: a
  // missing one gives a default FileId.
  storage_[IdOf(path).device] = storage;
}

void FakeEnv::SetHolders(const std::string& path, HolderReport report) {
  const FileId id = IdOf(path);
  for (auto& known : holders_) {
    // Replaces the report for the same identity, so a file has one report at most. Going by
    // identity, it stays with a file that is renamed.
    if (known.first == id) {
      known.second = std::move(report);
      return;
    }
  }
  holders_.emplace_back(id, std::move(report));
}

// Same capacity rule as ReadOptions, but not counted in options_reads_.
bool FakeEnv::ReadExtraOptions(size_t capacity, std::vector<uint8_t>* value) {
  value->clear();
  if (!extra_options_ || extra_options_->size() > capacity) return false;
  *value = *extra_options_;
  return true;
}

bool FakeEnv::WriteExtraOptions(const uint8_t* data, size_t size) {
  // The same switch fails WriteOptions, so a test cannot fail just one of the two values with it.
  if (fail_options_writes_) return false;
  extra_options_ = std::vector<uint8_t>(data, data + size);
  return true;
}

uint8_t FakeEnv::StorageAt(const FileLocation& where) {
  ++storage_calls_;
  std::shared_ptr<Node> folder;
  std::string name, key;
  // A listed file on a device without a SetStorage also gives 0 unless its blocks are shared, so 0
  // does not tell the two apart.
  if (FindListed(where, &folder, &name, &key) != FsStatus::kOk) return 0;
  const auto found = storage_.find(where.id.device);
  uint8_t storage = found == storage_.end() ? 0 : found->second;
  // Shared blocks are told by the layout the file has now.
  const Node& node = *folder->Child(name);
  // Looks at the first layout set, however many ReadLayout has answered, and does not count as a
  // look itself.
  if (!node.layouts.empty() && node.layouts.front() &&
      std::any_of(node.layouts.front()->extents.begin(),
                  node.layouts.front()->extents.end(), [](const FileExtent& e) {
                    return (e.flags & kExtentShared) != 0;
                  })) {
    // Added to the device's value, so this one bit can differ between files of one device.
    storage |= kStorageShared;
  }
  return storage;
}

void FakeEnv::SetLayouts(const std::string& path,
                         std::vector<std::optional<FileLayout>> looks) {
  const std::shared_ptr<Node> node = FindFile(path);
  if (node == nullptr) return;
  node->layouts = std::move(looks);
  // The sequence starts from its first layout again, for handles already open too.
  node->layout_reads = 0;
}

void FakeEnv::SetDevice(const std::string& path, FakeDevice device) {
  const std::shared_ptr<Node> node = FindFile(path);
  if (node != nullptr) node->device_answer = device;
}

void FakeEnv::Contend(const std::string& path) {
  const std::shared_ptr<Node> node = FindFile(path);
  if (node != nullptr) ++node->contentions;
}

bool FakeEnv::FindHolders(const FileLocation& where, HolderReport* report) {
  ++holder_calls_;
  // One look for one file here; FindHoldersOfEach counts one look for a whole batch and leaves
  // holder_calls_ alone.
  ++holder_looks_;
  *report = HolderReport();
  // A file with no report set leaves the empty report, and the answer is still true.
  for (const auto& known : holders_) {
    if (known.first == where.id) *report = known.second;
  }
  return true;
}

void FakeEnv::FindHoldersOfEach(const std::vector<FileLocation>& files,
                                std::vector<HolderAnswer>* answers) {
  ++holder_looks_;
  // Fills in one answer for each file, in the order of `files`, each a success with an empty
  // report; the loop then changes only those for which SetHolders gave one.
  answers->assign(files.size(), HolderAnswer{true, HolderReport()});
  for (size_t i = 0; i < files.size(); ++i) {
    for (const auto& known : holders_) {
      if (known.first == files[i].id) (*answers)[i].report = known.second;
    }
  }
}

void FakeEnv::SetHoldCheck(const std::string& path, HoldCheck check) {
  const std::shared_ptr<Node> node = FindFile(path);
  if (node != nullptr) node->hold_check = check;
}

}  // namespace quilvarden
