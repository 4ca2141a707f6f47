// The one interface through which the core reaches the operating system.
//
// The core never includes an OS header: settings storage, the instance
// marker, the clock, the language of the system and every file-system call go
// through Env. This header says only what every Env keeps, in the core's own
// terms; how a system keeps it is told beside each implementation:
// platform/posix/ (PosixEnv) and platform/win32/ (WinEnv) hold the systems'
// own Envs; test_support/ holds an in-memory, fault-injecting one (FakeEnv)
// and Envs that hand every call on to another (ForwardingEnv, and SlowEnv
// over it). The contract tests run the same cases against the system's own
// Env and FakeEnv, so the fake cannot drift from the real thing.

#ifndef QUILVARDEN_CORE_ENV_H_
#define QUILVARDEN_CORE_ENV_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/path_style.h"

namespace quilvarden {

// Outcome of a file-system call. Each platform maps its own error codes onto
// these in exactly one function.
enum class FsStatus : uint8_t {
  kOk,
  // The path names nothing (or no longer), a component is not a folder, or
  // the entry is not of the kind the call needs: a symlink or a special file
  // where a regular file is required, something that is not a folder where
  // a folder listing is asked for, a path too long for the system.
  kNotFound,
  // Permission refused: by the rights of the entry or of its folder, or by
  // storage that may not be written.
  kAccessDenied,
  // Another process has the file open, holds a lock on it, or runs it.
  kBusy,
  // The target name of a rename is taken.
  kExists,
  // Anything else: an I/O error, a full disk, a quota, or a step this Env
  // could not take (a sync or a read it cannot make). A call never answers
  // kOk for what it did not do.
  kIoError,
};

// Attribute bits of a file as the file list records them. Read-only: the
// system marks the file as one its owner may not write (ClearReadOnly takes
// the mark away). Hidden: the system marks the entry as one that ordinary
// listings leave out. Each Env's header tells what the marks are there.
constexpr uint32_t kAttrReadOnly = 0x1;
constexpr uint32_t kAttrHidden = 0x2;
constexpr uint32_t kAttrDirectory = 0x10;  // a real folder, never a link

enum class EntryKind : uint8_t {
  kRegular,
  kDirectory,
  kSymlink,  // a link of any kind the system has; never followed
  kOther,    // a special file: FIFO, socket, device
};

// Which file an entry is: the file system (or volume) that holds it and its
// number there. Two entries with the same FileId are names of one file. All
// zero: not known, and never equal to any real file's identity.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;

  bool known() const { return device != 0 || inode != 0; }
  friend bool operator==(const FileId& a, const FileId& b) {
    return a.device == b.device && a.inode == b.inode;
  }
  friend bool operator!=(const FileId& a, const FileId& b) { return !(a == b); }
};

// What the file list needs to know of one file-system entry. Gathered without
// following a symlink and without reading, writing or locking the entry, so
// that a special file is never disturbed and no one is kept from the entry.
struct FileInfo {
  EntryKind kind = EntryKind::kOther;
  uint32_t attributes = 0;  // kAttr* bits
  uint64_t size = 0;        // byte size of a regular file; 0 for other kinds
  FileId id;                // the entry's identity
  uint32_t link_count = 1;  // names the file has (hard links)
  // The entry is where another mount begins: another file system, or the
  // same one mounted again. Told by folder listings; GetInfo leaves it
  // false. (Where the system's mounts are links, they list as symlinks.)
  bool mount_point = false;
};

// Where a listed file is to be found again. `root` is the user's own part: a
// folder named by the user (a dropped folder, or a dropped file's folder),
// whose components may be symlinks. `below` is the rest, its components
// joined by the style's separator (see Env::path_style()), its last
// component the file's name; it is reached from `root` through real folders
// only: no symlink, no other mount, nothing above `root`. `id` is the
// identity the file had when it was listed. An empty `root` is the current
// folder.
struct FileLocation {
  std::string root;
  std::string below;
  FileId id;
};

// Kinds of storage where overwriting a file in place may not reach every
// copy of its content. A file's storage is a set of these bits; 0 means none
// is known (an ordinary disk, or a look that failed).
enum StorageKind : uint8_t {
  // Copy-on-write or snapshotting file systems, and file systems laid over
  // others: new bytes go to new blocks, the old ones remain.
  kStorageCopyOnWrite = 0x1,
  // Network file systems: the server may keep copies or snapshots.
  kStorageNetwork = 0x2,
  // Memory (a RAM disk): its pages may have been written to swap.
  kStorageMemory = 0x4,
  // A device without moving parts (flash): the drive remaps the blocks it
  // is given.
  kStorageFlash = 0x8,
  // Blocks of the file are shared with another file or a snapshot (a
  // reflinked copy, a deduplicated block): those copies remain whatever is
  // written to this file.
  kStorageShared = 0x10,
};
constexpr uint8_t kStorageKindCount = 5;

// A moment of the calendar as the system's clock told it.
struct WallTime {
  bool known = false;        // false: the clock could not be read
  int64_t unix_seconds = 0;  // seconds since 1970-01-01 00:00:00 UTC
  // Local time minus UTC at that moment, in minutes (east is positive).
  int32_t utc_offset_minutes = 0;
};

// A process seen holding a file open or locked.
struct HoldingProcess {
  uint64_t pid = 0;
  std::string name;  // the process's short name; may be empty

  friend bool operator==(const HoldingProcess& a, const HoldingProcess& b) {
    return a.pid == b.pid && a.name == b.name;
  }
};

// Who holds a file, as far as this user can see.
struct HolderReport {
  std::vector<HoldingProcess> holders;  // by process id, each once
  // Some processes could not be looked into: holders among them are not
  // listed.
  bool some_hidden = false;
};

// How OpenForOverwrite found out whether another process holds the file it
// opened.
enum class HoldCheck : uint8_t {
  // The system answered for every process: none had the file open, locked
  // or running.
  kSystem,
  // The system could not be asked (it offers no such answer for this file:
  // not to this user, or not on this file system), so the processes of
  // this computer were looked at: every one of them could be looked into,
  // and none had the file open or locked. What no process shows was not
  // seen: memory maps without an open descriptor, files the kernel itself
  // holds (a loop device, a file server), other computers.
  kProcessesLooked,
  // Neither could tell: the system could not be asked, and some processes
  // could not be looked into. Whether another process holds the file is
  // not known; it must not be taken as free.
  kUnknown,
};

// What one look for holders answered for one file.
struct HolderAnswer {
  bool looked = false;  // false: the Env could not look; `report` is empty
  HolderReport report;
};

// Bits of a FileExtent's flags.
enum ExtentFlag : uint32_t {
  // Another file or a snapshot shares these blocks.
  kExtentShared = 0x1,
  // The address is not where the bytes lie on the device as written: the
  // system does not know it yet or will not say, the bytes are encoded
  // (compressed, encrypted) or packed with others, or they live among the
  // file system's own records.
  kExtentNoAddress = 0x2,
};

// One run of a file's bytes on its device: `length` bytes from `logical` in
// the file lie from `physical` on, in the file system's own addresses.
struct FileExtent {
  uint64_t logical = 0;
  uint64_t physical = 0;
  uint64_t length = 0;
  uint32_t flags = 0;  // ExtentFlag bits

  friend bool operator==(const FileExtent& a, const FileExtent& b) {
    return a.logical == b.logical && a.physical == b.physical &&
           a.length == b.length && a.flags == b.flags;
  }
};

// Where a file's bytes lie, as its file system tells it.
struct FileLayout {
  // The whole content lives inside the file's own record in the file
  // system's table (it has no blocks of its own): writing it overwrites it
  // where it is. `extents` is then empty.
  bool resident = false;
  // In order of `logical`; a range of the file that no extent covers holds
  // no data on the device (a hole).
  std::vector<FileExtent> extents;
};

struct FolderEntry {
  std::string name;  // the bare name, exact bytes; never "." or ".."
  FileInfo info;
};

// A regular file opened for exclusive overwriting (while it is open, no
// other OpenForOverwrite of it succeeds), together with the folder it was
// opened in. A write puts every byte asked for into the file or fails: a
// status other than kOk means the bytes did not all reach the file. The
// name changes act on the entry of that folder only, and only while that
// entry still is this file.
class OverwriteFile {
 public:
  virtual ~OverwriteFile() = default;

  // The file's size when it was opened.
  virtual uint64_t size() const = 0;

  // How it was found, at the open, whether another process holds the file.
  // A file opened with kUnknown must not be overwritten: no other process
  // is known to keep off it.
  virtual HoldCheck hold_check() const = 0;

  // The file's name in its folder: the opened name, or the new one once a
  // rename was made (even when its sync failed).
  virtual const std::string& name() const = 0;

  // Looks at the opened file again: its size now, which another process
  // may have changed. Only while open.
  virtual FsStatus CurrentSize(uint64_t* size) = 0;

  // Writes `count` bytes of `data` at `offset`, in place.
  virtual FsStatus WriteAt(uint64_t offset, const uint8_t* data,
                           size_t count) = 0;

  // Writes `copies` back-to-back copies of the `block_size` bytes at `block`,
  // the first at `offset`. Equivalent to that many WriteAt calls, but may
  // hand the system several copies at once.
  virtual FsStatus WriteCopiesAt(uint64_t offset, const uint8_t* block,
                                 size_t block_size, size_t copies) = 0;

  // Makes every byte written so far reach the device. Only while open.
  virtual FsStatus Sync() = 0;

  // Where the opened file's bytes lie on its device now, read through the
  // opened file itself (never by its name), after the bytes written so far
  // have reached the device. kOk with `layout` filled; kIoError when this
  // file system cannot tell (it keeps no such map for this file, or will
  // not say). Only while open. The default cannot tell.
  virtual FsStatus ReadLayout(FileLayout* layout) {
    *layout = FileLayout();
    return FsStatus::kIoError;
  }

  // Whether the system has told, since the open, that another process
  // opened the file or cut or grew it: bytes written from then on may not
  // be where its content was. Cheap enough to ask between two chunks; once
  // true it stays true. An Env that cannot be told answers false, which
  // says nothing: the size and layout looks after the last pass remain.
  virtual bool Contended() { return false; }

  // Prepares reading the file back, after Sync, from as near its device as
  // this Env can reach: past the system's cache where it can, else through
  // it. Only while open; kOk when ReadBackAt may be called, kIoError when
  // this file cannot be read back.
  virtual FsStatus BeginReadBack() = 0;

  // Reads `count` bytes at `offset` (after BeginReadBack) into `data`, every
  // one of them: a short file or a failed read is kIoError.
  virtual FsStatus ReadBackAt(uint64_t offset, uint8_t* data, size_t count) = 0;

  // Prepares reading the device under the file system itself, after Sync,
  // at the addresses of the layout ReadLayout answered last: kOk when
  // ReadDeviceAt may be called; kAccessDenied without the right to read
  // that device; kIoError where the file system's addresses are not
  // places on one device this Env can open (a file system over several
  // devices or none: btrfs, a network, FUSE, memory) or no layout was
  // read. Only while open. The default cannot.
  virtual FsStatus BeginDeviceRead() { return FsStatus::kIoError; }

  // Reads `count` bytes of the device from address `physical` into `data`,
  // past every cache. Only inside one extent of the layout read last
  // (kIoError for any byte outside, nothing read): never another file's
  // blocks.
  virtual FsStatus ReadDeviceAt(uint64_t physical, uint8_t* data,
                                size_t count) {
    (void)physical, (void)data, (void)count;
    return FsStatus::kIoError;
  }

  // Closes the file. Reports a failure of the close itself; a second Close
  // answers kIoError. After Close the object answers size() and name() and
  // still renames and removes; the destructor closes a file not yet closed.
  virtual FsStatus Close() = 0;

  // Renames the file, in its folder, to the bare name `new_name`, never
  // replacing an existing entry: kExists when the name is taken; kNotFound
  // when the file's entry is gone or is no longer this file (nothing is
  // renamed then). On kOk the folder's change has reached the device; when
  // only that sync fails, the answer is kIoError and name() is the new name.
  virtual FsStatus RenameNoReplace(const std::string& new_name) = 0;

  // As RenameNoReplace, except that on kOk (and kIoError) the folder's
  // change may not yet have reached the device: the next Remove that
  // answers kOk makes it reach the device with its own, and otherwise
  // SyncFolder must be called before anyone is told of the new name. The
  // default renames with the sync, which every Env may do: a change that
  // reached the device at once is one SyncFolder need not make.
  virtual FsStatus RenameNoReplaceUnsynced(const std::string& new_name) {
    return RenameNoReplace(new_name);
  }
  // Makes the changes of the folder made through this file and not yet
  // known to be on the device (an unsynced rename, or a name change whose
  // sync failed) reach it: kOk at once when there are none; kIoError when
  // the sync fails or cannot be made, and the changes are still owed.
  virtual FsStatus SyncFolder() = 0;

  // Removes the file's entry from its folder, when that entry still is this
  // file (kNotFound otherwise, nothing removed). On kOk the folder's change
  // has reached the device; when only that sync fails, the answer is
  // kIoError and removed() is true. While the file is still open, an Env
  // may take the entry away only at Close, whose answer then includes the
  // folder's sync.
  virtual FsStatus Remove() = 0;
  // Whether Remove took the entry away (or marked it to go at Close).
  virtual bool removed() const = 0;

  // Whether SyncFileSystem can be asked of this file. The default cannot.
  virtual bool CanSyncFileSystem() const { return false; }
  // Makes every byte written so far to every file of this file's file
  // system, and every change of its folders, reach the device, with one
  // flush of the device's cache for all of them: what Sync would do for
  // each file, and SyncFolder for each folder, of that file system. kOk
  // only when the system reported no failure of any write made since this
  // file was opened, nor of the flush (a failure anywhere on that file
  // system answers kIoError: the caller cannot tell whose bytes were lost).
  // Also after Close, where the Env still can (kIoError where it cannot).
  virtual FsStatus SyncFileSystem() { return FsStatus::kIoError; }
  // As Remove, except that on kOk the folder's change (and an unsynced
  // rename before it) may not yet have reached the device: SyncFileSystem
  // or SyncFolder must be called before anyone is told of it. The default
  // removes with the sync.
  virtual FsStatus RemoveUnsynced() { return Remove(); }
};

// A dropped folder, held open for one walk, or a folder of its tree held
// open in its turn (OpenChild). Folders below it are reached through real
// folders only, never through a symlink, never into another mount, never
// above it, and each is checked to be the folder listed. What a tree lists
// and opens is always the folder it holds, whatever becomes of its name or
// of the names above it meanwhile.
class FolderTree {
 public:
  virtual ~FolderTree() = default;

  // The identity of the folder held (for a tree from Env::OpenTree, the
  // dropped folder itself).
  virtual FileId id() const = 0;

  // Lists the folder `below` (relative to the folder held, separated as
  // the Env's path style says, with or without a trailing separator; empty
  // for the folder held itself) as Env::ListFolder does, and marks each
  // mount point. kNotFound when a component is missing, a symlink, no
  // folder or another mount, or when the folder reached is not `expected`
  // (pass id() for an empty `below`).
  virtual FsStatus List(const std::string& below, const FileId& expected,
                        std::vector<FolderEntry>* entries) = 0;

  // Opens the subfolder `name` of the folder held (one bare name, as List
  // gives it) as a tree of its own, held open as this one is, so that what
  // is below it is reached without resolving any name above it again: one
  // call, whatever the depth. The subfolder stays on this tree's mount, and
  // so do the trees opened from it. kNotFound when `name` is no bare name,
  // the entry is missing, a symlink or no folder, where another mount
  // begins (another file system, or the same one mounted again), or is not
  // `expected`; nothing is opened then. Trees opened this way outlive the
  // tree they were opened from.
  virtual FsStatus OpenChild(const std::string& name, const FileId& expected,
                             std::unique_ptr<FolderTree>* child) = 0;
};

class Env {
 public:
  virtual ~Env() = default;

  // --- Settings store: one binary value of at most a fixed size. ---

  // Reads the stored value into `value`. Returns false, leaving `value`
  // empty, when there is no value, it cannot be read, or it is longer than
  // `capacity` bytes. A shorter value is returned as it is.
  virtual bool ReadOptions(size_t capacity, std::vector<uint8_t>* value) = 0;

  // Replaces the stored value atomically: a crash or a full disk leaves
  // either the old value or the new one. Returns false on failure; callers
  // may ignore it.
  virtual bool WriteOptions(const uint8_t* data, size_t size) = 0;

  // A second stored value of at most `capacity` bytes, kept beside the
  // first and read and written the same way (atomically).
  virtual bool ReadExtraOptions(size_t capacity,
                                std::vector<uint8_t>* value) = 0;
  virtual bool WriteExtraOptions(const uint8_t* data, size_t size) = 0;

  // --- Instance marker. ---

  // Marks this process as a running instance for the rest of its life and
  // reports whether another instance was already running. Called once, at
  // start-up. The mark stays while any instance that made it lives.
  virtual bool CreateInstanceMarker() = 0;

  // The folder that holds this process's mark, private to this user, where
  // a front end may keep the channel through which later starts reach this
  // instance; "" when there is none (no mark was made, or the mark is no
  // file). Valid after CreateInstanceMarker.
  virtual std::string InstanceFolder() const = 0;

  // --- Clock and language. ---

  // Milliseconds of a monotonic clock, truncated to 32 bits.
  virtual uint32_t TickCount() = 0;

  // The calendar's time now, with the local offset from UTC. The default
  // answers "not known".
  virtual WallTime Now() { return WallTime(); }

  // The name of this computer and of the user this process runs as, UTF-8
  // where the system gives names as text, else its exact bytes; "" when the
  // system does not tell (the default).
  virtual std::string HostName() { return std::string(); }
  virtual std::string UserName() { return std::string(); }

  // Language identifiers of the system's and the user's default locale:
  // 0x0419 for Russian as used in Russia (see core/texts/language.h).
  virtual uint16_t SystemDefaultLangId() = 0;
  virtual uint16_t UserDefaultLangId() = 0;

  // --- File system. Paths are exact bytes, spelt in the Env's style. ---

  // How this Env's paths are separated and rooted. The same for the Env's
  // whole life.
  virtual PathStyle path_style() const = 0;

  // Describes the entry at `path` as FileInfo says: a symlink in the last
  // component is described, not followed.
  virtual FsStatus GetInfo(const std::string& path, FileInfo* info) = 0;

  // Lists the folder at `folder` (with or without a trailing separator), in
  // the order the file system returns the entries, without "." and "..".
  // Each entry is described as GetInfo would; an entry that vanishes while
  // the folder is read is left out. A symlink to a folder is no folder: it
  // gives kNotFound.
  virtual FsStatus ListFolder(const std::string& folder,
                              std::vector<FolderEntry>* entries) = 0;

  // Opens the folder at `folder` (its components may be symlinks, the last
  // one too: the user named it) for a walk of its tree.
  virtual FsStatus OpenTree(const std::string& folder,
                            std::unique_ptr<FolderTree>* tree) = 0;

  // The entries at a location, and what finding a listed file again means
  // for each: the root is resolved as the user named it; every component of
  // `below` is reached as FolderTree::List reaches folders; the file itself
  // is never reached through a symlink; and it must be the file `id` names.
  // Anything else is kNotFound, and nothing is changed.

  // Describes the listed file at `where` as GetInfo would.
  virtual FsStatus GetInfoAt(const FileLocation& where, FileInfo* info) = 0;

  // Gives the owner the right to write the listed file at `where`.
  virtual FsStatus ClearReadOnly(const FileLocation& where) = 0;

  // Opens the listed file at `where` for exclusive overwriting. Never opens a
  // special file (kNotFound); kBusy when another process is found to have
  // the file open, locked or running; kAccessDenied when writing is not
  // permitted. An opened file's hold_check() tells how far "not busy" was
  // found out.
  virtual FsStatus OpenForOverwrite(const FileLocation& where,
                                    std::unique_ptr<OverwriteFile>* file) = 0;

  // Makes `bytes` the whole content of the file at `path` (a file the user
  // named to be written, such as a saved report): they are written to a new
  // file beside it, synced, and that file is renamed over `path`, so that
  // `path` names either what it named before or a file of every byte of
  // `bytes`, never only some of them. An entry at `path` that is a symlink is
  // replaced, not followed; a folder there is kNotFound. kAccessDenied when the
  // folder may not be written, kNotFound when it does not exist, kIoError for
  // anything else (a full disk, a failed sync). On failure the new file is
  // removed and `path` is untouched. The default writes nothing (kIoError).
  virtual FsStatus ReplaceFileWith(const std::string& path,
                                   const std::string& bytes) {
    (void)path;
    (void)bytes;
    return FsStatus::kIoError;
  }

  // --- What the user is told about a file. ---

  // The StorageKind bits of the storage that holds the listed file at
  // `where` (reached as GetInfoAt reaches it); 0 when none applies or the
  // look fails.
  virtual uint8_t StorageAt(const FileLocation& where) = 0;

  // The processes other than this one that hold the listed file at `where`
  // open or locked (the file `where.id` names; where the system can only be
  // asked by name, the file found again as GetInfoAt finds it). False, with
  // an empty report, when this Env cannot look. Slow (it may look at every
  // process): not for the window's thread.
  virtual bool FindHolders(const FileLocation& where, HolderReport* report) = 0;
  // The holders of each of `files`, as FindHolders would answer for it:
  // `answers` gets one answer per file, in the order of `files`. Costs about
  // one FindHolders whatever the number of files, where the system can be
  // asked about many files at once; an Env that cannot asks one by one.
  virtual void FindHoldersOfEach(const std::vector<FileLocation>& files,
                                 std::vector<HolderAnswer>* answers) = 0;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_ENV_H_
