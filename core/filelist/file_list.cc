/*
 * Holds the listed files as rows, keeps running totals over them and tells an observer what
 * changes. A path must first be taken by the path table; only then is its row stored and counted,
 * so a duplicate or a full table leaves rows and totals as they were. Added rows are announced
 * later, in one run, by FlushInserted. Changing a status or path, removing a row and clearing the
 * list all flush first, so the observer learns of a row before it learns of a change to it. The
 * status functions turn a row's state into display text.
 */
#include "core/filelist/file_list.h"

#include <algorithm>
#include <utility>

#include "core/env.h"
#include "core/texts/outcome_texts.h"
#include "core/texts/storage_texts.h"
#include "core/texts/string_table.h"

namespace quilvarden {

int StatusSlot(RowStatus status) {
  switch (status) {
    case RowStatus::kQueued:
      return kSlotQueued;
    case RowStatus::kProcessing:
      return kSlotProcessing;
    case RowStatus::kFilled:
      return kSlotFilled;
    case RowStatus::kNotFound:
      return kSlotNotFound;
    case RowStatus::kBusy:
      return kSlotBusy;
    case RowStatus::kReadOnly:
      return kSlotReadOnlyStatus;
    case RowStatus::kAccessDenied:
      return kSlotAccessDenied;
    case RowStatus::kWriteError:
      return kSlotWriteError;
    // These have no slot; StatusText answers them before it gets here. They are named instead of
    // caught by a default so that a compiler's enum switch warning can point out a status added
    // later.
    case RowStatus::kStopped:
    case RowStatus::kWaitingForFs:
    case RowStatus::kFilledNotRenamed:
    case RowStatus::kFilledNotDeleted:
    case RowStatus::kVerifyFailed:
    case RowStatus::kHoldUnknown:
    case RowStatus::kRenamedNotSynced:
    case RowStatus::kDeletedNotSynced:
    case RowStatus::kOldContentMayRemain:
    case RowStatus::kPlacementUnknown:
      break;
  }
  return kSlotQueued;
}

std::string_view StatusText(Language language, RowStatus status) {
  switch (status) {
    case RowStatus::kStopped:
      return TextOf(language, OwnText::kStatusStopped);
    case RowStatus::kWaitingForFs:
      return TextOf(language, OwnText::kStatusWaitingForFs);
    case RowStatus::kFilledNotRenamed:
      return TextOf(language, OwnText::kStatusFilledNotRenamed);
    case RowStatus::kFilledNotDeleted:
      return TextOf(language, OwnText::kStatusFilledNotDeleted);
    case RowStatus::kVerifyFailed:
      return VerifyFailedText(language);
    case RowStatus::kHoldUnknown:
      return OutcomeTextOf(language, OutcomeText::kHoldUnknown);
    case RowStatus::kRenamedNotSynced:
      return OutcomeTextOf(language, OutcomeText::kRenamedNotSynced);
    case RowStatus::kDeletedNotSynced:
      return OutcomeTextOf(language, OutcomeText::kDeletedNotSynced);
    case RowStatus::kOldContentMayRemain:
      return OutcomeTextOf(language, OutcomeText::kOldContentMayRemain);
    case RowStatus::kPlacementUnknown:
      return OutcomeTextOf(language, OutcomeText::kPlacementUnknown);
    default:
      return SlotText(language, StatusSlot(status));
  }
}

// Splits the path at the root length: "/net/deep/b" with 5 gives "/net/" and "deep/b". The length
// is capped at the path's size, since substr throws when it starts past the end; below is then
// empty.
FileLocation LocationOf(const FileRow& row) {
  FileLocation where;
  const size_t root = std::min(row.origin.root_length, row.path.size());
  where.root = row.path.substr(0, root);
  where.below = row.path.substr(root);
  where.id = row.origin.id;
  return where;
}

FileList::FileList(size_t capacity) : table_(capacity) {}

AddResult FileList::AddFileRow(std::string path, uint32_t attributes,
                               uint64_t size, Language language,
                               const RowOrigin& origin) {
  // The row is on the heap before Insert because the table is given the address of its path, which
  // stays the same when the pointer moves into rows_. If the table refuses it, the row is freed on
  // return.
  auto row = std::make_unique<FileRow>();
  row->path = std::move(path);
  row->origin = origin;
  row->size = size;
  row->attributes = attributes;
  row->status = RowStatus::kQueued;
  row->status_language = language;
  switch (table_.Insert(&row->path)) {
    case PathTable::InsertResult::kInserted:
      break;
    case PathTable::InsertResult::kAlreadyHeld:
      return AddResult::kAlreadyListed;
    case PathTable::InsertResult::kFull:
      return AddResult::kTableFull;
  }
  rows_.push_back(std::move(row));
  totals_.row_count = rows_.size();
  size_low_ += size;
  // An unsigned sum smaller than what was added has wrapped: 2^64 - 1 plus 2 leaves 1, and 1 < 2
  // counts one wrap.
  if (size_low_ < size) ++size_wraps_;
  UpdateTotalSize();
  if (attributes & kAttrReadOnly) ++totals_.read_only_count;
  return AddResult::kAdded;
}

uint64_t FileList::LinkedRowCount() const {
  uint64_t count = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]->origin.link_count > 1) ++count;
  }
  return count;
}

// A row counts once for each storage bit it has, so the counts can add up to more than the rows. A
// storage of 0 adds nothing; the walk also gives 0 to files of unknown identity.
StorageCounts FileList::StorageRowCounts() const {
  StorageCounts counts{};
  for (size_t i = 0; i < rows_.size(); ++i) {
    const uint8_t storage = rows_[i]->origin.storage;
    if (storage == 0) continue;
    for (size_t kind = 0; kind < kStorageKindCount; ++kind) {
      if ((storage & (1u << kind)) != 0) ++counts[kind];
    }
  }
  return counts;
}

void FileList::FlushInserted() {
  if (flushed_rows_ >= rows_.size()) return;
  const size_t first = flushed_rows_;
  // Advanced before the call, so a flush made from inside RowsInserted finds nothing new and does
  // not announce the same rows twice.
  flushed_rows_ = rows_.size();
  if (observer_ != nullptr)
    observer_->RowsInserted(first, rows_.size() - first);
}

bool FileList::IsListed(std::string_view path) const {
  return table_.Contains(path);
}

void FileList::SetStatus(size_t index, RowStatus status, Language language,
                         uint8_t notes, const DeviceFacts& device) {
  if (index >= rows_.size()) return;
  FlushInserted();
  rows_[index]->status = status;
  rows_[index]->notes = notes;
  rows_[index]->device = device;
  rows_[index]->status_language = language;
  if (observer_ != nullptr) observer_->RowChanged(index);
}

void FileList::SetPath(size_t index, std::string new_path) {
  if (index >= rows_.size()) return;
  FlushInserted();
  // The table was given this string's address, so the new path goes in through the table and is
  // not assigned to the row directly.
  table_.Replace(&rows_[index]->path, std::move(new_path));
  if (observer_ != nullptr) observer_->RowChanged(index);
}

void FileList::RemoveRow(size_t index) {
  if (index >= rows_.size()) return;
  FlushInserted();
  const FileRow& row = *rows_[index];
  // The table forgets the row's path before the row's memory goes.
  table_.Remove(&row.path);
  // Undoes the wrap count of AddFileRow, tested before subtracting: taking 2 from a low part of 1
  // borrows one wrap and leaves 2^64 - 1.
  if (size_low_ < row.size) --size_wraps_;
  size_low_ -= row.size;
  UpdateTotalSize();
  if (row.attributes & kAttrReadOnly) --totals_.read_only_count;
  rows_.erase(index);
  totals_.row_count = rows_.size();
  // The flush above announced every row, so the mark simply follows the shorter list; left too
  // high, it would hide the next added row from the observer.
  flushed_rows_ = rows_.size();
  if (observer_ != nullptr) observer_->RowRemoved(index);
}

void FileList::SetHeld(size_t index, bool held) {
  if (index < rows_.size()) rows_[index]->held = held;
}

void FileList::Clear() {
  FlushInserted();
  // The table lets go of the rows' paths before the rows go.
  table_.ClearTable();
  rows_.clear();
  totals_ = ListTotals();
  size_low_ = 0;
  size_wraps_ = 0;
  flushed_rows_ = 0;
  if (observer_ != nullptr) observer_->RowsCleared();
}

}  // namespace quilvarden
