// The rows of the file list and their totals.

#ifndef QUILVARDEN_CORE_FILELIST_FILE_LIST_H_
#define QUILVARDEN_CORE_FILELIST_FILE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/engine/device_facts.h"
#include "core/env.h"
#include "core/filelist/gap_vector.h"
#include "core/filelist/path_table.h"
#include "core/texts/language.h"
#include "core/texts/storage_texts.h"

namespace quilvarden {

// The state a row's status column shows.
enum class RowStatus : uint8_t {
  kQueued,        // slot 18
  kProcessing,    // slot 9
  kFilled,        // slot 6
  kNotFound,      // slot 10
  kBusy,          // slot 13, "Used by another process"
  kReadOnly,      // slot 20
  kAccessDenied,  // slot 15
  kWriteError,    // slot 17
  // The overwrite was stopped part way (STOP or Exit): the file keeps its
  // name and is not deleted; its first bytes may be overwritten.
  kStopped,
  // The file is being written, but the file system has not answered for a
  // while (a stalled mount).
  kWaitingForFs,
  // Every pass was written and synced, but the file could not be renamed
  // (its folder refused it): it keeps its name.
  kFilledNotRenamed,
  // Filled and renamed, but the delete asked for was refused.
  kFilledNotDeleted,
  // Every pass was written and synced, but reading the file back did not
  // give the bytes of the last pass (or failed): it keeps its name and is
  // not deleted.
  kVerifyFailed,
  // Whether another process holds the file could not be told (the system
  // gave no answer, and some processes could not be looked into): the file
  // is untouched.
  kHoldUnknown,
  // Filled and renamed, but the folder's change could not be synced: the
  // new name may not be on the device yet.
  kRenamedNotSynced,
  // Filled, renamed and deleted, but the folder's change could not be
  // synced: the deletion may not be on the device yet, so the row stays.
  kDeletedNotSynced,
  // Every pass was written and synced, but some of the blocks that held
  // the file's content before were no longer the file's afterwards: the
  // passes went elsewhere and the old content may remain on the device.
  // The file may be renamed and deleted; the row stays.
  kOldContentMayRemain,
  // Every pass was written and synced, but the file system could not say
  // whether they landed where the content was. The row stays.
  kPlacementUnknown,
};

// What a row's tooltip adds to its status, as bits.
enum RowNote : uint8_t {
  // The system could not be asked whether another process had the file
  // open (HoldCheck::kProcessesLooked): the processes were looked at
  // instead, and none had it.
  kNoteHoldersLooked = 0x1,
};

// The string slot whose text shows `status`; kSlotQueued for a status whose
// text is one of our own (see StatusText).
int StatusSlot(RowStatus status);
// The text that shows `status` in `language`.
std::string_view StatusText(Language language, RowStatus status);

// Where a row's file was found, for finding exactly that file again.
struct RowOrigin {
  FileId id;  // the file's identity when it was listed
  // The leading bytes of the path that are the user's own part: a dropped
  // folder with its separator, or a dropped file's folder up to its last
  // separator (never less than the path's root).
  size_t root_length = 0;
  uint32_t link_count = 1;  // names the file had when listed
  // StorageKind bits of the storage that held the file when it was listed.
  uint8_t storage = 0;
};

struct FileRow {
  std::string path;  // exact bytes, as listed or as renamed
  RowOrigin origin;
  uint64_t size = 0;        // what the row added to the total size
  uint32_t attributes = 0;  // kAttr* bits read when the row was added
  RowStatus status = RowStatus::kQueued;
  uint8_t notes = 0;  // RowNote bits, written with the status
  // What was measured of where the passes landed, written with the status.
  DeviceFacts device;
  // Handed over by a second start while a run went on: the row waits for
  // the next run.
  bool held = false;
  // The language the status was written in.
  Language status_language = Language::kRussian;
};

// Where the file of `row` is to be found again: the path split at the
// origin's root length, and the identity it was listed with. A row of no
// known identity finds no file.
FileLocation LocationOf(const FileRow& row);

struct ListTotals {
  size_t row_count = 0;
  size_t read_only_count = 0;  // rows with kAttrReadOnly
  // Sum of the rows' sizes; UINT64_MAX when the sum does not fit.
  uint64_t total_size = 0;
};

// Told of every change to the rows, so a view can follow. Appends are told
// in batches (FlushInserted); every other change first flushes pending
// appends, so the indices an observer sees are always consistent.
class FileListObserver {
 public:
  virtual ~FileListObserver() = default;
  virtual void RowsInserted(size_t first, size_t count) = 0;
  virtual void RowChanged(size_t index) = 0;
  virtual void RowRemoved(size_t index) = 0;
  virtual void RowsCleared() = 0;
};

enum class AddResult : uint8_t { kAdded, kAlreadyListed, kTableFull };

class FileList {
 public:
  explicit FileList(size_t capacity = PathTable::kDefaultCapacity);
  FileList(const FileList&) = delete;
  FileList& operator=(const FileList&) = delete;

  void SetObserver(FileListObserver* observer) { observer_ = observer; }

  // AddFileRow: appends a row with status "queued" in `language`, found at
  // `origin`, unless the
  // same bytes are already listed (kAlreadyListed, nothing changes) or the
  // path table is full (kTableFull, nothing changes). The observer hears of
  // it at the next FlushInserted.
  AddResult AddFileRow(std::string path, uint32_t attributes, uint64_t size,
                       Language language,
                       const RowOrigin& origin = RowOrigin());

  // Tells the observer, in one batch, of the rows added since the last flush.
  void FlushInserted();

  size_t size() const { return rows_.size(); }
  const FileRow& row(size_t index) const { return *rows_[index]; }
  const ListTotals& totals() const { return totals_; }
  // The rows whose file had other names (hard links) when it was listed.
  uint64_t LinkedRowCount() const;
  // How many rows are on each kind of storage (a row counts once under each
  // of its kinds).
  StorageCounts StorageRowCounts() const;
  // Whether a row shows exactly the bytes of `path`.
  bool IsListed(std::string_view path) const;
  const PathTable& table() const { return table_; }

  // SetStatus, SetPath and RemoveRow do nothing when `index` is not below
  // size(). Each first flushes pending appends, then tells the observer.

  // Sets the status of row `index`, written in `language`, with its notes
  // (RowNote bits) and what was measured on the device.
  void SetStatus(size_t index, RowStatus status, Language language,
                 uint8_t notes = 0, const DeviceFacts& device = DeviceFacts());

  // Shows a renamed file under its new path; the path table follows. The
  // new path is taken even when another row already shows the same bytes
  // (the file on disk now has that name), and it is then listed twice.
  void SetPath(size_t index, std::string new_path);

  // Removes one row; totals and path table follow. The row's own size and
  // attributes are what is subtracted, so the totals always equal the sum
  // of the remaining rows. The rows after `index` move up by one and keep
  // their order; nothing else moves, so a caller that holds a position
  // past `index` lowers it by one to stay on the same row. Removals near
  // the previous one cost O(1) amortised: a run that removes the row at its
  // position, row after row, costs the same per row at any length.
  void RemoveRow(size_t index);

  // Marks row `index` as held for the next run, or no longer held.
  void SetHeld(size_t index, bool held);

  // Removes every row and empties the path table; totals become 0.
  void Clear();

 private:
  // Each row lives at a fixed address, so the path table can hold the
  // row's own path instead of a copy.
  GapVector<std::unique_ptr<FileRow>> rows_;
  ListTotals totals_;
  PathTable table_;
  FileListObserver* observer_ = nullptr;
  size_t flushed_rows_ = 0;
  // The exact sum of the rows' sizes: low 64 bits, and how many times the
  // low part has wrapped. totals_.total_size shows it saturated.
  uint64_t size_low_ = 0;
  uint64_t size_wraps_ = 0;
  void UpdateTotalSize() {
    totals_.total_size = size_wraps_ != 0 ? UINT64_MAX : size_low_;
  }
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_FILELIST_FILE_LIST_H_
