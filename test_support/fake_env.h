// An in-memory Env for tests: a tree of folders, regular files, symlinks and
// special entries, a settable clock and language, an options store, and fault
// injection for what a real disk cannot be made to show.
//
// Paths are absolute, '/'-separated exact bytes; a relative path counts from
// "/". In the Windows path style '\' separates as '/' does, and a root such
// as "C:\" or "\\server\share\" is an ordinary folder ("C:") or two
// below "/"; events and hooks see the '/'-separated form. Empty components
// and a trailing separator are ignored; a symlink is followed
// only as an inner component of a path, never as the last one. The file
// system answers as the POSIX Env does for an ordinary (non-root) user:
// writing a read-only file, or renaming or deleting inside a read-only
// folder, is refused with kAccessDenied, and a file that is already open
// for overwriting is kBusy.
//
// Every entry has an identity (a device and an inode number) that stays
// with it through renames; mounts give their trees a device of their own.
// Listed locations and folder trees are reached as on POSIX: the root as
// named, everything below it through real folders of the root's mount only,
// and the entry found must have the identity asked for. An opened file holds
// its folder, as a descriptor would: a folder renamed or swapped away
// afterwards is still the one its renames and removals act on.

#ifndef QUILVARDEN_TEST_SUPPORT_FAKE_ENV_H_
#define QUILVARDEN_TEST_SUPPORT_FAKE_ENV_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/env.h"

namespace quilvarden {

// The calls of FakeEnv that a fault or a hook can name.
enum class FakeOp : uint8_t {
  kGetInfo,
  kListFolder,
  kClearReadOnly,
  kOpen,
  kWrite,  // one WriteAt or WriteCopiesAt call
  kSync,
  kClose,
  kRename,  // keyed by the `from` path
  kDelete,
  // The sync of a folder after a rename or delete, keyed by the folder's
  // path; a failure leaves the name change made.
  kFolderSync,
  kOpenTree,
  // OverwriteFile::SyncFileSystem, keyed by the path the file was opened
  // at; a failure leaves every write and name change made.
  kFileSystemSync,
  // FolderTree::OpenChild, keyed by the subfolder's path.
  kOpenFolder,
};

// A failing write. The write that would carry the file's written byte count
// past `after_bytes` writes up to that count and then fails; the
// `at_call`-th write call (1 = the first) on the file fails without writing.
// Counts run over every handle opened on the path since the fault was set.
struct WriteFault {
  uint64_t after_bytes = UINT64_MAX;
  uint64_t at_call = 0;  // 0: no failing call
  FsStatus status = FsStatus::kIoError;
  // The byte at this offset of the file is stored changed whenever a write
  // covers it, while the write answers kOk (a device that keeps other bytes
  // than it was given). UINT64_MAX: none.
  uint64_t corrupt_at = UINT64_MAX;
};

// One file-system call as FakeEnv saw it, for tests of call order.
struct FakeEvent {
  FakeOp op;
  std::string path;     // normalised; for kRename the `from` path
  std::string to;       // kRename: the target
  uint64_t offset = 0;  // kWrite: where the call began
  uint64_t bytes = 0;   // kWrite: the bytes the call asked to write
  FsStatus status = FsStatus::kOk;
};

class FakeEnv : public Env {
 public:
  explicit FakeEnv(PathStyle style = PathStyle::kPosix);
  ~FakeEnv() override;

  FakeEnv(const FakeEnv&) = delete;
  FakeEnv& operator=(const FakeEnv&) = delete;

  // --- Building the tree. Missing parent folders are created; an entry of
  // the same name is replaced. Entries of a folder list in the order they
  // were created. ---

  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, const std::string& content);
  // A regular file of `size` bytes whose content is not held (for files of
  // many GiB). Writes to it are checked and counted, their bytes dropped;
  // Content() answers nullopt.
  void AddSizedFile(const std::string& path, uint64_t size);
  void AddSymlink(const std::string& path, const std::string& target);
  // A FIFO, socket or device: never opened.
  void AddSpecial(const std::string& path);
  // Sets or clears the owner-write bit of any entry (kAttrReadOnly).
  void SetReadOnly(const std::string& path, bool read_only);
  // Removes the entry (a folder with everything in it). Open handles keep
  // writing to the removed file, as on POSIX.
  void Remove(const std::string& path);
  // Gives the regular file at `existing` a further name `path`.
  void AddHardLink(const std::string& path, const std::string& existing);
  // Moves the entry at `from` to `to` (replacing what is there), keeping
  // its identity, as rename(2) does.
  void Move(const std::string& from, const std::string& to);
  // Swaps the entries at `a` and `b`, as renameat2(RENAME_EXCHANGE) does.
  void Exchange(const std::string& a, const std::string& b);
  // Makes the folder at `path` (created when missing) the root of a mount:
  // it and everything made below it afterwards get a device of their own.
  void AddMount(const std::string& path);
  // Appends `bytes` to the regular file at `path`, as another process that
  // writes to it would.
  void Append(const std::string& path, const std::string& bytes);

  // --- Inspecting the tree. ---

  bool Exists(const std::string& path) const;  // without following a symlink
  // The content of the regular file at `path`; nullopt when there is none or
  // it was made by AddSizedFile.
  std::optional<std::string> Content(const std::string& path) const;
  // The size of the regular file at `path`; nullopt when there is none.
  std::optional<uint64_t> Size(const std::string& path) const;
  // The identity of the entry at `path` (last component not followed); all
  // zero when there is none.
  FileId IdOf(const std::string& path) const;
  // The names in the folder at `path`, in listing order.
  std::vector<std::string> Names(const std::string& path) const;
  // Bytes written and write calls made to the file at `path` (counts follow
  // the file through renames), syncs of it, and handles still open on it.
  uint64_t BytesWritten(const std::string& path) const;
  uint64_t WriteCalls(const std::string& path) const;
  uint64_t Syncs(const std::string& path) const;
  int OpenHandles(const std::string& path) const;

  // Every file-system call so far, in order (failed ones included).
  const std::vector<FakeEvent>& events() const { return events_; }
  void ClearEvents() { events_.clear(); }

  // --- Faults. ---

  // The next `times` calls of `op` on `path` (every call when `times` is
  // negative) answer `status` and change nothing. kWrite, kSync and kClose
  // act on handles opened on `path`; a failing kClose still closes.
  void FailOp(FakeOp op, const std::string& path, FsStatus status,
              int times = -1);
  void FailWrites(const std::string& path, WriteFault fault);
  // Each write reaching the file writes at most `max_bytes` before the
  // handle must resume it, and every `interrupt_every`-th such attempt is
  // interrupted (0: none). The handle resumes both, so callers still see
  // every byte written; RawWriteCalls counts the attempts.
  void SetShortWrites(const std::string& path, size_t max_bytes,
                      int interrupt_every = 0);
  uint64_t RawWriteCalls(const std::string& path) const;
  // Removes every fault and short-write setting.
  void ClearFaults();
  // Whether opened files offer SyncFileSystem (CanSyncFileSystem); off
  // until set.
  void OfferFileSystemSync(bool offer) { file_system_sync_ = offer; }

  // The layouts OverwriteFile::ReadLayout of the file at `path` answers, one
  // per look in turn (over every handle opened on it from now on), the last
  // one for every look after it; nullopt: the file system cannot tell.
  // Until set, every look answers one extent over the whole file at an
  // address of its own, the same each time: written in place. StorageAt
  // adds kStorageShared while the first of `looks` has a shared extent.
  void SetLayouts(const std::string& path,
                  std::vector<std::optional<FileLayout>> looks);
  // What the device under the file at `path` answers to a read of the
  // file's blocks (OverwriteFile::BeginDeviceRead, ReadDeviceAt): until set,
  // it cannot be read (kIoError). kHolds: the file's content, at the
  // addresses of the layout answered when no layouts are set; kStale: the
  // same with every byte changed (a device that keeps other bytes than the
  // file system shows).
  enum class FakeDevice : uint8_t { kUnreadable, kHolds, kStale };
  void SetDevice(const std::string& path, FakeDevice device);
  // As the system telling the handles open on the file at `path` that
  // another process opened, cut or grew it: their Contended() answers true
  // from now on. Handles opened later are not told.
  void Contend(const std::string& path);

  // Runs `hook` before each file-system call, with the call and its
  // (normalised) path; the hook may change the tree, for a file that
  // vanishes or is swapped for a symlink between two calls.
  void SetHook(std::function<void(FakeOp op, const std::string& path)> hook);

  // --- Clock, language, options store, instance marker. ---

  // TickCount answers the queued readings first, then the fixed value.
  void SetTickCount(uint32_t ticks) { ticks_ = ticks; }
  void QueueTickCounts(std::vector<uint32_t> readings);
  int tick_reads() const { return tick_reads_; }

  // What Now, HostName and UserName answer (not known and "" until set).
  void SetNow(WallTime now) { now_ = now; }
  void SetNames(std::string host, std::string user) {
    host_name_ = std::move(host);
    user_name_ = std::move(user);
  }

  void SetLangIds(uint16_t system_lang_id, uint16_t user_lang_id) {
    system_lang_id_ = system_lang_id;
    user_lang_id_ = user_lang_id;
  }

  // The stored value; nullopt means none.
  void SetStoredOptions(std::optional<std::vector<uint8_t>> value) {
    options_ = std::move(value);
  }
  const std::optional<std::vector<uint8_t>>& stored_options() const {
    return options_;
  }
  int options_writes() const { return options_writes_; }
  int options_reads() const { return options_reads_; }
  // While set, WriteOptions and WriteExtraOptions fail and leave the stored
  // values as they were.
  void FailOptionsWrites(bool fail) { fail_options_writes_ = fail; }

  void SetOtherInstanceRunning(bool running) { other_instance_ = running; }
  int instance_marker_calls() const { return instance_marker_calls_; }

  // --- Storage, holders and the second options value. ---

  // Every file on the device of the entry at `path` is on `storage`
  // (StorageKind bits); files of other devices are on none.
  void SetStorage(const std::string& path, uint8_t storage);
  int storage_calls() const { return storage_calls_; }
  // FindHolders of the file at `path` answers `report`; of any other file,
  // no holders.
  void SetHolders(const std::string& path, HolderReport report);
  // FindHolders calls, and looks (a FindHolders or FindHoldersOfEach call,
  // which answers every file it is given in one look).
  int holder_calls() const { return holder_calls_; }
  int holder_looks() const { return holder_looks_; }
  // The file at `path`, opened for overwriting from now on, tells `check`
  // as its hold_check() (kSystem until set).
  void SetHoldCheck(const std::string& path, HoldCheck check);
  void SetStoredExtraOptions(std::optional<std::vector<uint8_t>> value) {
    extra_options_ = std::move(value);
  }
  const std::optional<std::vector<uint8_t>>& stored_extra_options() const {
    return extra_options_;
  }

  // --- Env. ---

  bool ReadExtraOptions(size_t capacity, std::vector<uint8_t>* value) override;
  bool WriteExtraOptions(const uint8_t* data, size_t size) override;
  uint8_t StorageAt(const FileLocation& where) override;
  bool FindHolders(const FileLocation& where, HolderReport* report) override;
  void FindHoldersOfEach(const std::vector<FileLocation>& files,
                         std::vector<HolderAnswer>* answers) override;

  bool ReadOptions(size_t capacity, std::vector<uint8_t>* value) override;
  bool WriteOptions(const uint8_t* data, size_t size) override;
  bool CreateInstanceMarker() override;
  // The mark is a flag of this object, which no folder holds: "".
  std::string InstanceFolder() const override { return std::string(); }
  uint32_t TickCount() override;
  WallTime Now() override { return now_; }
  std::string HostName() override { return host_name_; }
  std::string UserName() override { return user_name_; }
  // As on POSIX: the folder must exist (kNotFound) and be writable
  // (kAccessDenied); a folder at `path` is kNotFound. A fault set with
  // FailOp(kWrite, path) fails the write of the new file, and `path` keeps
  // what it held. A new file replaces whatever entry was there.
  FsStatus ReplaceFileWith(const std::string& path,
                           const std::string& bytes) override;
  uint16_t SystemDefaultLangId() override { return system_lang_id_; }
  uint16_t UserDefaultLangId() override { return user_lang_id_; }

  PathStyle path_style() const override { return style_; }

  FsStatus GetInfo(const std::string& path, FileInfo* info) override;
  FsStatus ListFolder(const std::string& folder,
                      std::vector<FolderEntry>* entries) override;
  FsStatus OpenTree(const std::string& folder,
                    std::unique_ptr<FolderTree>* tree) override;
  FsStatus GetInfoAt(const FileLocation& where, FileInfo* info) override;
  FsStatus ClearReadOnly(const FileLocation& where) override;
  FsStatus OpenForOverwrite(const FileLocation& where,
                            std::unique_ptr<OverwriteFile>* file) override;

  // The tree's entry type, public for the handle classes of the .cc file.
  struct Node;

 private:
  friend class FakeOverwriteFile;
  friend class FakeFolderTree;

  // The folder holding the listed file at `where` (reached as on POSIX) and
  // the file's name in it; kOk only when that entry is the regular file
  // `where.id`. `key` gets the file's normalised path.
  FsStatus FindListed(const FileLocation& where, std::shared_ptr<Node>* folder,
                      std::string* name, std::string* key);

  struct Fault {
    FsStatus status;
    int times;
  };

  // The folder that will hold `path`, made with its parents as needed (an
  // entry in the way is replaced by a folder); `name` gets the last
  // component. Null for "/".
  std::shared_ptr<Node> MakeParents(const std::string& path, std::string* name);
  void Place(const std::string& path, std::shared_ptr<Node> node);
  // The entry at `path` (last component not followed), or null.
  std::shared_ptr<Node> Find(const std::string& path) const;
  std::shared_ptr<Node> FindFile(const std::string& path) const;
  static FileInfo Describe(const Node& node, const std::string& name);
  // Describes the entries of `folder` as a listing does, mount points
  // marked.
  static void ListChildren(const Node& folder,
                           std::vector<FolderEntry>* entries);
  // Runs the hook and takes a pending fault of `op` on `path`: kOk, or the
  // status the call must answer.
  FsStatus Begin(FakeOp op, const std::string& path);
  // Notes the call among the events and returns `status`.
  FsStatus Record(FakeOp op, const std::string& path, FsStatus status,
                  const std::string& to = std::string());

  std::shared_ptr<Node> NewNode(EntryKind kind);

  const PathStyle style_;
  std::shared_ptr<Node> root_;
  uint64_t next_inode_ = 2;
  uint64_t next_device_ = 2;
  std::map<std::pair<FakeOp, std::string>, Fault> faults_;
  bool file_system_sync_ = false;
  std::vector<FakeEvent> events_;
  std::function<void(FakeOp, const std::string&)> hook_;

  uint32_t ticks_ = 0;
  WallTime now_;
  std::string host_name_;
  std::string user_name_;
  std::deque<uint32_t> tick_queue_;
  int tick_reads_ = 0;
  uint16_t system_lang_id_ = 0x0409;
  uint16_t user_lang_id_ = 0x0409;
  std::optional<std::vector<uint8_t>> options_;
  int options_writes_ = 0;
  int options_reads_ = 0;
  bool fail_options_writes_ = false;
  bool other_instance_ = false;
  int instance_marker_calls_ = 0;
  std::map<uint64_t, uint8_t> storage_;  // by device
  int storage_calls_ = 0;
  std::vector<std::pair<FileId, HolderReport>> holders_;
  int holder_calls_ = 0;
  int holder_looks_ = 0;
  std::optional<std::vector<uint8_t>> extra_options_;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_FAKE_ENV_H_
