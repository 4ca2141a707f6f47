#include "core/filelist/file_list.h"

#include <utility>

#include "core/env.h"
#include "core/shell/string_table.h"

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
  }
  return kSlotQueued;
}

FileList::FileList(size_t capacity) : table_(capacity) {}

AddResult FileList::AddFileRow(std::string path, uint32_t attributes,
                               uint64_t size, uint8_t language) {
  auto row = std::make_unique<FileRow>();
  row->path = std::move(path);
  row->size = size;
  row->attributes = attributes;
  row->status = RowStatus::kQueued;
  row->status_language = language;
  switch (table_.InsertHash(&row->path)) {
    case PathTable::InsertResult::kInserted:
      break;
    case PathTable::InsertResult::kAlreadyHeld:
      return AddResult::kAlreadyListed;
    case PathTable::InsertResult::kFull:
      return AddResult::kTableFull;
  }
  rows_.push_back(std::move(row));
  totals_.row_count = rows_.size();
  totals_.total_size += size;
  if (attributes & kAttrReadOnly) ++totals_.read_only_count;
  return AddResult::kAdded;
}

void FileList::FlushInserted() {
  if (flushed_rows_ >= rows_.size()) return;
  const size_t first = flushed_rows_;
  flushed_rows_ = rows_.size();
  if (observer_ != nullptr)
    observer_->RowsInserted(first, rows_.size() - first);
}

bool FileList::IsListed(std::string_view path) const {
  return table_.FindHash(path);
}

void FileList::SetStatus(size_t index, RowStatus status, uint8_t language) {
  if (index >= rows_.size()) return;
  FlushInserted();
  rows_[index]->status = status;
  rows_[index]->status_language = language;
  if (observer_ != nullptr) observer_->RowChanged(index);
}

void FileList::SetPath(size_t index, std::string new_path) {
  if (index >= rows_.size()) return;
  FlushInserted();
  table_.ReplaceHash(&rows_[index]->path, std::move(new_path));
  if (observer_ != nullptr) observer_->RowChanged(index);
}

void FileList::RemoveRow(size_t index) {
  if (index >= rows_.size()) return;
  FlushInserted();
  const FileRow& row = *rows_[index];
  // The table forgets the row's path before the row's memory goes.
  table_.RemoveHash(&row.path);
  totals_.total_size -= row.size;
  if (row.attributes & kAttrReadOnly) --totals_.read_only_count;
  rows_.erase(index);
  totals_.row_count = rows_.size();
  flushed_rows_ = rows_.size();
  if (observer_ != nullptr) observer_->RowRemoved(index);
}

void FileList::Clear() {
  FlushInserted();
  // The table lets go of the rows' paths before the rows go.
  table_.ClearTable();
  rows_.clear();
  totals_ = ListTotals();
  flushed_rows_ = 0;
  if (observer_ != nullptr) observer_->RowsCleared();
}

void FileList::ResetEmpty() {
  if (!rows_.empty()) return;
  table_.ResetHighWater();
  totals_.read_only_count = 0;
}

}  // namespace quilvarden
