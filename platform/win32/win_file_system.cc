#include "platform/win32/win_file_system.h"

#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/win32/wide_text.h"
#include "platform/win32/win_beneath.h"
#include "platform/win32/win_extents.h"

namespace quilvarden {
namespace {

constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
constexpr auto kFileDispositionInformation =
    static_cast<FILE_INFORMATION_CLASS>(13);

// A dropped folder held open for one walk, or a folder of its tree.
class WinFolderTree final : public FolderTree {
 public:
  // `path` is the path `root` was opened under, in its \\?\ form.
  WinFolderTree(UniqueHandle root, const FileInfo& info, std::wstring path)
      : root_(std::move(root)), info_(info), path_(std::move(path)) {}

  FileId id() const override { return info_.id; }

  FsStatus List(const std::string& below, const FileId& expected,
                std::vector<FolderEntry>* entries) override {
    entries->clear();
    std::vector<std::wstring> parts;
    if (!SplitBelow(below, &parts)) return FsStatus::kNotFound;
    UniqueHandle folder;
    FileInfo info;
    const FsStatus status =
        WalkDown(root_.get(), info_, parts, parts.size(), &folder, &info);
    if (status != FsStatus::kOk) return status;
    if (info.id != expected) return FsStatus::kNotFound;
    std::wstring opened_path = path_;
    for (const std::wstring& part : parts) {
      opened_path = JoinWide(opened_path, part);
    }
    if (!OpenedPathLeadsTo(opened_path, info.id)) return FsStatus::kNotFound;
    return ListOpenFolder(folder.valid() ? folder.get() : root_.get(),
                          info_.id.device, entries);
  }

  FsStatus OpenChild(const std::string& name, const FileId& expected,
                     std::unique_ptr<FolderTree>* child) override {
    child->reset();
    std::wstring wide;
    if (!Utf8ToWide(name, &wide) || !IsBareName(wide)) {
      return FsStatus::kNotFound;
    }
    const std::vector<std::wstring> parts = {std::move(wide)};
    UniqueHandle folder;
    FileInfo info;
    const FsStatus status =
        WalkDown(root_.get(), info_, parts, 1, &folder, &info);
    if (status != FsStatus::kOk) return status;
    if (info.id != expected) return FsStatus::kNotFound;
    *child = std::make_unique<WinFolderTree>(std::move(folder), info,
                                             JoinWide(path_, parts[0]));
    return FsStatus::kOk;
  }

 private:
  UniqueHandle root_;
  FileInfo info_;
  std::wstring path_;
};

// A listed file opened for exclusive overwriting.
class WinOverwriteFile final : public OverwriteFile {
 public:
  WinOverwriteFile(ListedPlace place, UniqueHandle file, bool may_delete,
                   bool may_read, const FileInfo& info)
      : place_(std::move(place)),
        file_(std::move(file)),
        may_delete_(may_delete),
        may_read_(may_read),
        id_(info.id),
        size_(info.size),
        name_(WideToUtf8(place_.name)) {
    // A handle on the folder that may write it, for making name changes
    // durable; without one they are made but reported as not synced.
    OpenBelow(place_.folder_handle(), std::wstring(),
              FILE_LIST_DIRECTORY | FILE_ADD_FILE, kShareAll,
              FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT,
              &flush_folder_);
  }

  uint64_t size() const override { return size_; }
  // The open shared nothing: the system refuses it while any other handle
  // of the file is open, whoever holds that handle.
  HoldCheck hold_check() const override { return HoldCheck::kSystem; }
  const std::string& name() const override { return name_; }
  bool removed() const override { return removed_; }

  FsStatus CurrentSize(uint64_t* size) override {
    LARGE_INTEGER now;
    if (!file_.valid()) return FsStatus::kIoError;
    if (!GetFileSizeEx(file_.get(), &now)) return LastWin32Status();
    *size = static_cast<uint64_t>(now.QuadPart);
    return FsStatus::kOk;
  }

  FsStatus WriteAt(uint64_t offset, const uint8_t* data,
                   size_t count) override {
    if (!file_.valid()) return FsStatus::kIoError;
    while (count > 0) {
      const DWORD chunk =
          static_cast<DWORD>(std::min<size_t>(count, size_t{1} << 30));
      OVERLAPPED at = {};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      DWORD written = 0;
      if (!WriteFile(file_.get(), data, chunk, &written, &at)) {
        const FsStatus status = LastWin32Status();
        return status == FsStatus::kOk ? FsStatus::kIoError : status;
      }
      if (written == 0) return FsStatus::kIoError;
      offset += written;
      data += written;
      count -= written;
    }
    return FsStatus::kOk;
  }

  // Hands the kernel up to kCopiesBytes per WriteFile: the copies are laid
  // side by side in a buffer of this file's, since Win32 has no gathering
  // write for buffered files.
  FsStatus WriteCopiesAt(uint64_t offset, const uint8_t* block,
                         size_t block_size, size_t copies) override {
    if (!file_.valid()) return FsStatus::kIoError;
    if (block_size == 0 || copies == 0) return FsStatus::kOk;
    const size_t per_write =
        std::max<size_t>(1, std::min(copies, kCopiesBytes / block_size));
    if (per_write == 1) {
      for (size_t i = 0; i < copies; ++i, offset += block_size) {
        const FsStatus status = WriteAt(offset, block, block_size);
        if (status != FsStatus::kOk) return status;
      }
      return FsStatus::kOk;
    }
    copies_.resize(per_write * block_size);
    for (size_t i = 0; i < per_write; ++i) {
      std::memcpy(copies_.data() + i * block_size, block, block_size);
    }
    while (copies > 0) {
      const size_t now = std::min(copies, per_write);
      const FsStatus status = WriteAt(offset, copies_.data(), now * block_size);
      if (status != FsStatus::kOk) return status;
      offset += static_cast<uint64_t>(now) * block_size;
      copies -= now;
    }
    return FsStatus::kOk;
  }

  FsStatus Sync() override {
    if (!file_.valid()) return FsStatus::kIoError;
    return FlushFileBuffers(file_.get()) ? FsStatus::kOk : FsStatus::kIoError;
  }

  FsStatus ReadLayout(FileLayout* layout) override {
    if (!file_.valid()) return FsStatus::kIoError;
    return ReadRetrievalPointers(file_.get(), layout);
  }

  // The file is read through its own handle, so through the system's
  // cache: Windows drops no cached pages of a file on request, and reads
  // past the cache only through a handle of its own, which the exclusive
  // open leaves no room for. Every byte was synced before this is called.
  FsStatus BeginReadBack() override {
    if (!file_.valid() || !may_read_) return FsStatus::kIoError;
    reading_back_ = true;
    return FsStatus::kOk;
  }

  FsStatus ReadBackAt(uint64_t offset, uint8_t* data, size_t count) override {
    if (!file_.valid() || !reading_back_) return FsStatus::kIoError;
    while (count > 0) {
      const DWORD chunk =
          static_cast<DWORD>(std::min<size_t>(count, size_t{1} << 30));
      OVERLAPPED at = {};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      DWORD got = 0;
      // A read at or past the end answers no bytes (or ERROR_HANDLE_EOF):
      // the file is shorter than asked for.
      if (!ReadFile(file_.get(), data, chunk, &got, &at) || got == 0) {
        return FsStatus::kIoError;
      }
      offset += got;
      data += got;
      count -= got;
    }
    return FsStatus::kOk;
  }

  FsStatus Close() override {
    if (!file_.valid()) return FsStatus::kIoError;  // closed already
    if (removed_ && !OpenedPathLeadsTo(FilePath(), id_)) {
      // As in Remove: the removal is taken back rather than made through a
      // path that leads elsewhere now.
      if (SetDeleteOnClose(file_.get(), false) != FsStatus::kOk) {
        leaked_ = file_.Release();
        return FsStatus::kIoError;
      }
      removed_ = false;
    }
    if (!file_.Close()) return FsStatus::kIoError;
    // A removal asked for while the file was open takes effect now.
    if (removed_) return FlushFolder();
    return FsStatus::kOk;
  }

  FsStatus RenameNoReplace(const std::string& new_name) override {
    std::wstring wide;
    if (removed_ || !Utf8ToWide(new_name, &wide) || !IsBareName(wide)) {
      return FsStatus::kNotFound;
    }
    // Windows takes a rename onto the file's own name as done; its name
    // is taken all the same.
    if (wide == place_.name) return FsStatus::kExists;
    UniqueHandle reopened;
    HANDLE h = nullptr;
    const FsStatus got = DeleteCapableHandle(&reopened, &h);
    if (got != FsStatus::kOk) return got;
    if (!OpenedPathLeadsTo(FilePath(), id_) ||
        !OpenedPathLeadsTo(place_.folder_path, place_.folder_id)) {
      return FsStatus::kNotFound;
    }
    // The new name is given relative to the folder the file was opened in,
    // so it can be no other folder's entry.
    std::vector<char> buffer(offsetof(FILE_RENAME_INFO, FileName) +
                             (wide.size() + 1) * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = place_.folder_handle();
    info->FileNameLength = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, wide.c_str(),
                (wide.size() + 1) * sizeof(wchar_t));
    IO_STATUS_BLOCK io;
    const NTSTATUS status =
        NtSetInformationFile(h, &io, info, static_cast<ULONG>(buffer.size()),
                             kFileRenameInformation);
    if (!NT_SUCCESS(status)) return StatusOfNt(status);
    name_ = new_name;
    place_.name = wide;
    return FlushFolder();
  }

  // Makes the folder's changes not yet synced reach the device: kOk at once
  // when there are none; kIoError when the folder could not be opened for
  // that, or the flush fails.
  FsStatus SyncFolder() override {
    return unsynced_ ? FlushFolder() : FsStatus::kOk;
  }

  FsStatus Remove() override {
    if (removed_) return FsStatus::kNotFound;
    UniqueHandle reopened;
    HANDLE h = nullptr;
    const FsStatus got = DeleteCapableHandle(&reopened, &h);
    if (got != FsStatus::kOk) return got;
    if (!OpenedPathLeadsTo(FilePath(), id_)) return FsStatus::kNotFound;
    FsStatus status = SetDeleteOnClose(h, true);
    if (status != FsStatus::kOk) return status;
    // The entry goes when the last handle closes: at once for a handle
    // opened for this, at Close for the file still open.
    if (!reopened.valid()) {
      removed_ = true;
      return FsStatus::kOk;
    }
    if (!OpenedPathLeadsTo(FilePath(), id_)) {
      status = SetDeleteOnClose(h, false);
      // Without the mark taken back, the close would remove another entry:
      // the handle stays open until the object goes.
      if (status != FsStatus::kOk) leaked_ = reopened.Release();
      return FsStatus::kNotFound;
    }
    removed_ = true;
    if (!reopened.Close()) return FsStatus::kIoError;
    return FlushFolder();
  }

 private:
  // A handle of this file that may rename and remove it: the open one, or,
  // after Close, one opened again on the same folder's entry and checked
  // to be this file (`reopened` then owns it).
  FsStatus DeleteCapableHandle(UniqueHandle* reopened, HANDLE* h) {
    if (file_.valid()) {
      if (!may_delete_) return FsStatus::kAccessDenied;
      *h = file_.get();
      return FsStatus::kOk;
    }
    FileInfo info;
    const FsStatus status =
        OpenListedFile(place_.folder_handle(), place_.name, id_,
                       DELETE | FILE_READ_ATTRIBUTES, 0, reopened, &info);
    *h = reopened->get();
    return status;
  }

  // The path the file was opened under, in its \\?\ form.
  std::wstring FilePath() const {
    return JoinWide(place_.folder_path, place_.name);
  }

  // Marks the entry open as `h` for removal when its last handle closes,
  // or takes the mark back.
  static FsStatus SetDeleteOnClose(HANDLE h, bool remove) {
    // FILE_DISPOSITION_INFORMATION.
    struct {
      BOOLEAN delete_file;
    } disposition = {static_cast<BOOLEAN>(remove ? TRUE : FALSE)};
    IO_STATUS_BLOCK io;
    const NTSTATUS status = NtSetInformationFile(
        h, &io, &disposition, sizeof disposition, kFileDispositionInformation);
    return NT_SUCCESS(status) ? FsStatus::kOk : StatusOfNt(status);
  }

  // Makes a name change just made reach the device, and remembers whether
  // it did.
  FsStatus FlushFolder() {
    unsynced_ =
        !flush_folder_.valid() || !FlushFileBuffers(flush_folder_.get());
    return unsynced_ ? FsStatus::kIoError : FsStatus::kOk;
  }

  ListedPlace place_;
  UniqueHandle file_;
  UniqueHandle flush_folder_;
  const bool may_delete_;
  const bool may_read_;
  bool reading_back_ = false;
  const FileId id_;
  const uint64_t size_;
  std::string name_;
  bool removed_ = false;
  bool unsynced_ = false;  // a name change has not reached the device
  // The largest write WriteCopiesAt makes, and its buffer.
  static constexpr size_t kCopiesBytes = size_t{4} << 20;
  std::vector<uint8_t> copies_;
  // A handle whose removal mark could not be taken back: never closed.
  HANDLE leaked_ = nullptr;
};

}  // namespace

FsStatus WinGetInfo(const std::string& path, FileInfo* info) {
  *info = FileInfo();
  std::wstring wide;
  if (!WideFilePath(path, &wide)) return FsStatus::kNotFound;
  UniqueHandle h(CreateFileW(
      wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return LastWin32Status();
  const FsStatus status = DescribeHandle(h.get(), info);
  if (status != FsStatus::kOk) *info = FileInfo();
  return status;
}

FsStatus WinListFolder(const std::string& folder,
                       std::vector<FolderEntry>* entries) {
  entries->clear();
  std::wstring wide;
  if (!WideFilePath(folder, &wide)) return FsStatus::kNotFound;
  UniqueHandle h(CreateFileW(
      wide.c_str(), kFolderAccess, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return LastWin32Status();
  FileInfo info;
  const FsStatus status = DescribeHandle(h.get(), &info);
  if (status != FsStatus::kOk) return status;
  if (info.kind != EntryKind::kDirectory) return FsStatus::kNotFound;
  return ListOpenFolder(h.get(), info.id.device, entries);
}

FsStatus WinOpenTree(const std::string& folder,
                     std::unique_ptr<FolderTree>* tree) {
  tree->reset();
  UniqueHandle h;
  FileInfo info;
  const FsStatus status = OpenNamedFolder(folder, &h, &info);
  if (status != FsStatus::kOk) return status;
  std::wstring path;
  WideFilePath(folder.empty() ? std::string(".") : folder, &path);
  *tree = std::make_unique<WinFolderTree>(std::move(h), info, std::move(path));
  return FsStatus::kOk;
}

FsStatus WinGetInfoAt(const FileLocation& where, FileInfo* info) {
  UniqueHandle file;
  FileInfo found;
  const FsStatus status = OpenListedForQuery(where, &file, &found);
  if (status == FsStatus::kOk) *info = found;
  return status;
}

FsStatus WinClearReadOnly(const FileLocation& where) {
  ListedPlace place;
  FsStatus status = FindFolderOf(where, &place);
  if (status != FsStatus::kOk) return status;
  UniqueHandle file;
  FileInfo found;
  status = OpenListedFile(place.folder_handle(), place.name, where.id,
                          FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                          kShareAll, &file, &found);
  if (status != FsStatus::kOk) return status;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic,
                                    sizeof basic)) {
    return LastWin32Status();
  }
  if ((basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0) {
    return FsStatus::kOk;
  }
  // Times of zero are left as they are.
  FILE_BASIC_INFO change = {};
  change.FileAttributes = basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY;
  if (change.FileAttributes == 0) change.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(file.get(), FileBasicInfo, &change,
                                  sizeof change)) {
    return LastWin32Status();
  }
  return FsStatus::kOk;
}

FsStatus WinOpenForOverwrite(const FileLocation& where,
                             std::unique_ptr<OverwriteFile>* file) {
  file->reset();
  ListedPlace place;
  FsStatus status = FindFolderOf(where, &place);
  if (status != FsStatus::kOk) return status;
  // Share mode 0: while the file is open, no other process may open it at
  // all, so no one else writes, renames or removes it. The file is opened
  // for reading too, so that it can be read back through the same handle
  // (no second handle could be opened beside it); a folder may refuse
  // removals, and a file may refuse reading, and still let the file be
  // written: the open asks for less until the file may be written.
  UniqueHandle h;
  FileInfo info;
  bool may_delete = true;
  bool may_read = true;
  for (int attempt = 0; attempt < 4; ++attempt) {
    may_delete = attempt < 2;
    may_read = attempt % 2 == 0;
    status = OpenListedFile(place.folder_handle(), place.name, where.id,
                            GENERIC_WRITE | FILE_READ_ATTRIBUTES |
                                (may_delete ? DELETE : 0) |
                                (may_read ? GENERIC_READ : 0),
                            0, &h, &info);
    if (status != FsStatus::kAccessDenied) break;
  }
  if (status != FsStatus::kOk) return status;
  *file = std::make_unique<WinOverwriteFile>(std::move(place), std::move(h),
                                             may_delete, may_read, info);
  return FsStatus::kOk;
}

}  // namespace quilvarden
