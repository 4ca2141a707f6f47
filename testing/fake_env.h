// An in-memory Env for tests: a tree of folders, regular files, symlinks and
// special entries, a settable clock and language, an options store, and fault
// injection for what a real disk cannot be made to show.
//
// Paths are absolute, '/'-separated exact bytes; a relative path counts from
// "/". Empty components and a trailing '/' are ignored; a symlink is followed
// only as an inner component of a path, never as the last one. The file
// system answers as the POSIX Env does for an ordinary (non-root) user:
// writing a read-only file, or renaming or deleting inside a read-only
// folder, is refused with kAccessDenied, and a file that is already open
// for overwriting is kBusy.

#ifndef QUILVARDEN_TESTING_FAKE_ENV_H_
#define QUILVARDEN_TESTING_FAKE_ENV_H_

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
};

// A failing write. The write that would carry the file's written byte count
// past `after_bytes` writes up to that count and then fails; the
// `at_call`-th write call (1 = the first) on the file fails without writing.
// Counts run over every handle opened on the path since the fault was set.
struct WriteFault {
  uint64_t after_bytes = UINT64_MAX;
  uint64_t at_call = 0;  // 0: no failing call
  FsStatus status = FsStatus::kIoError;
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
  FakeEnv();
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

  // --- Inspecting the tree. ---

  bool Exists(const std::string& path) const;  // without following a symlink
  // The content of the regular file at `path`; nullopt when there is none or
  // it was made by AddSizedFile.
  std::optional<std::string> Content(const std::string& path) const;
  // The size of the regular file at `path`; nullopt when there is none.
  std::optional<uint64_t> Size(const std::string& path) const;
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

  // Runs `hook` before each file-system call, with the call and its
  // (normalised) path; the hook may change the tree, for a file that
  // vanishes or is swapped for a symlink between two calls.
  void SetHook(std::function<void(FakeOp op, const std::string& path)> hook);

  // --- Clock, language, options store, instance marker. ---

  // TickCount answers the queued readings first, then the fixed value.
  void SetTickCount(uint32_t ticks) { ticks_ = ticks; }
  void QueueTickCounts(std::vector<uint32_t> readings);
  int tick_reads() const { return tick_reads_; }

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
  // While set, WriteOptions fails and leaves the stored value as it was.
  void FailOptionsWrites(bool fail) { fail_options_writes_ = fail; }

  void SetOtherInstanceRunning(bool running) { other_instance_ = running; }
  int instance_marker_calls() const { return instance_marker_calls_; }

  // --- Env. ---

  bool ReadOptions(size_t capacity, std::vector<uint8_t>* value) override;
  bool WriteOptions(const uint8_t* data, size_t size) override;
  bool CreateInstanceMarker() override;
  uint32_t TickCount() override;
  uint16_t SystemDefaultLangId() override { return system_lang_id_; }
  uint16_t UserDefaultLangId() override { return user_lang_id_; }

  FsStatus GetInfo(const std::string& path, FileInfo* info) override;
  FsStatus ListFolder(const std::string& folder,
                      std::vector<FolderEntry>* entries) override;
  FsStatus ClearReadOnly(const std::string& path) override;
  FsStatus OpenForOverwrite(const std::string& path,
                            std::unique_ptr<OverwriteFile>* file) override;
  FsStatus RenameNoReplace(const std::string& from,
                           const std::string& to) override;
  FsStatus DeleteFile(const std::string& path) override;

  // The tree's entry type, public for the handle class of the .cc file.
  struct Node;

 private:
  friend class FakeOverwriteFile;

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
  // Runs the hook and takes a pending fault of `op` on `path`: kOk, or the
  // status the call must answer.
  FsStatus Begin(FakeOp op, const std::string& path);
  // Notes the call among the events and returns `status`.
  FsStatus Record(FakeOp op, const std::string& path, FsStatus status,
                  const std::string& to = std::string());

  std::shared_ptr<Node> root_;
  std::map<std::pair<FakeOp, std::string>, Fault> faults_;
  std::vector<FakeEvent> events_;
  std::function<void(FakeOp, const std::string&)> hook_;

  uint32_t ticks_ = 0;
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
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TESTING_FAKE_ENV_H_
