#include "platform/win32/win_file_system.h"

#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/path_style.h"
#include "platform/win32/wide_text.h"

namespace quilvarden {
namespace {

constexpr PathStyle kStyle = PathStyle::kWindows;
constexpr ULONG kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr NTSTATUS kStatusFileIsADirectory = static_cast<NTSTATUS>(0xC00000BA);
constexpr NTSTATUS kStatusNotADirectory = static_cast<NTSTATUS>(0xC0000103);
constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
constexpr auto kFileDispositionInformation =
    static_cast<FILE_INFORMATION_CLASS>(13);

// Owns a Win32 handle; closes it at the end unless released.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() { Close(); }
  Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = nullptr; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Close();
      h_ = other.h_;
      other.h_ = nullptr;
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != nullptr; }
  // Gives up the handle without closing it.
  HANDLE Release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  // Closes the handle; false when CloseHandle reported a failure.
  bool Close() {
    if (h_ == nullptr) return true;
    const BOOL ok = CloseHandle(h_);
    h_ = nullptr;
    return ok != FALSE;
  }

 private:
  HANDLE h_ = nullptr;
};

FsStatus LastStatus() { return StatusOfWin32Error(GetLastError()); }

FsStatus StatusOfNt(NTSTATUS status) {
  // A folder where a file was asked for, or the reverse: not the entry the
  // call needs.
  if (status == kStatusFileIsADirectory || status == kStatusNotADirectory) {
    return FsStatus::kNotFound;
  }
  return StatusOfWin32Error(RtlNtStatusToDosError(status));
}

// Fills the kind, attributes and size from Win32 attribute bits. A reparse
// point of any kind (symlink, junction, mount point) is a symlink.
void SetKind(DWORD attributes, uint64_t size, FileInfo* info) {
  info->attributes = 0;
  info->size = 0;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    info->kind = EntryKind::kSymlink;
    return;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info->kind = EntryKind::kDirectory;
    info->attributes |= kAttrDirectory;
  } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    info->kind = EntryKind::kOther;
  } else {
    info->kind = EntryKind::kRegular;
    info->size = size;
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    info->attributes |= kAttrReadOnly;
  }
  if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0)
    info->attributes |= kAttrHidden;
}

FileId IdOf(DWORD volume_serial, uint64_t index) {
  return FileId{volume_serial, index};
}

// Describes the entry `h` is open on.
FsStatus Describe(HANDLE h, FileInfo* info) {
  BY_HANDLE_FILE_INFORMATION data;
  if (!GetFileInformationByHandle(h, &data)) return LastStatus();
  *info = FileInfo();
  SetKind(data.dwFileAttributes,
          (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
          info);
  if (info->kind == EntryKind::kRegular && GetFileType(h) != FILE_TYPE_DISK) {
    info->kind = EntryKind::kOther;
    info->size = 0;
  }
  info->id = IdOf(
      data.dwVolumeSerialNumber,
      (static_cast<uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow);
  info->link_count = data.nNumberOfLinks;
  return FsStatus::kOk;
}

// Whether this process runs under Wine, which keeps for each open entry
// the path it was opened under (the path of the folder it was opened
// relative to, then its name) and lists folders, renames and deletes
// through that path rather than through the entry the handle is open on.
// Once a folder on that path is moved and another entry takes its name,
// such a call would act on that other entry. Windows follows the handle.
bool NamesByOpenedPath() { return RunsUnderWine(); }

// `folder` and then `name`, one separator between them.
std::wstring JoinWide(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'\\') return folder + name;
  return folder + L"\\" + name;
}

// Whether `path`, the path an entry was opened under, still leads to the
// entry `id`; always true where the system follows handles. Checked right
// before each call that Wine makes through that path.
bool OpenedPathLeadsTo(const std::wstring& path, const FileId& id) {
  if (!NamesByOpenedPath()) return true;
  Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  FileInfo info;
  return h.valid() && Describe(h.get(), &info) == FsStatus::kOk &&
         info.id == id;
}

// Whether `name` is one component that names an entry of a folder.
bool IsBareName(std::wstring_view name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  return std::none_of(name.begin(), name.end(), [](wchar_t c) {
    // ':' would name a stream of a file, not a file.
    return c == L'\\' || c == L'/' || c == L':' || c == L'\0';
  });
}

// Opens the entry `name` (one component, or empty for `folder` itself) of
// the folder open as `folder`. The access asked for always includes
// SYNCHRONIZE; the handle does synchronous I/O.
FsStatus OpenBelow(HANDLE folder, const std::wstring& name, ACCESS_MASK access,
                   ULONG share, ULONG options, Handle* out) {
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(name.c_str());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, 0, folder, nullptr);
  IO_STATUS_BLOCK io;
  HANDLE h = nullptr;
  const NTSTATUS status = NtCreateFile(
      &h, access | SYNCHRONIZE, &attributes, &io, nullptr, 0, share, FILE_OPEN,
      options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (!NT_SUCCESS(status)) return StatusOfNt(status);
  *out = Handle(h);
  return FsStatus::kOk;
}

// The components of a path below a root, as UTF-16; false when one is ".."
// or no WTF-8, or when the path is too long for a component.
bool SplitBelow(const std::string& below, std::vector<std::wstring>* parts) {
  parts->clear();
  size_t begin = 0;
  while (begin <= below.size()) {
    size_t end = begin;
    while (end < below.size() && !IsPathSeparator(kStyle, below[end])) ++end;
    const std::string part = below.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty() || part == ".") continue;
    std::wstring wide;
    if (part == ".." || !Utf8ToWide(part, &wide) || !IsBareName(wide) ||
        wide.size() > 32767) {
      return false;
    }
    parts->push_back(std::move(wide));
  }
  return true;
}

// Opens the folder the user named at `path` (reparse points followed, the
// last one too) for listing and opening below.
FsStatus OpenNamedFolder(const std::string& path, Handle* folder,
                         FileInfo* info) {
  std::wstring wide;
  if (!WideFilePath(path.empty() ? std::string(".") : path, &wide)) {
    return FsStatus::kNotFound;
  }
  Handle h(CreateFileW(wide.c_str(), kFolderAccess, kShareAll, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return LastStatus();
  const FsStatus status = Describe(h.get(), info);
  if (status != FsStatus::kOk) return status;
  if (info->kind != EntryKind::kDirectory) return FsStatus::kNotFound;
  *folder = std::move(h);
  return FsStatus::kOk;
}

// Walks the first `count` of `parts` down from the folder `base` (of
// identity `base_info`) through real folders of its volume only. `folder`
// gets the folder reached; `info` its description.
FsStatus WalkDown(HANDLE base, const FileInfo& base_info,
                  const std::vector<std::wstring>& parts, size_t count,
                  Handle* folder, FileInfo* info) {
  Handle here;
  *info = base_info;
  for (size_t i = 0; i < count; ++i) {
    Handle next;
    FsStatus status = OpenBelow(here.valid() ? here.get() : base, parts[i],
                                kFolderAccess, kShareAll,
                                FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT |
                                    FILE_OPEN_FOR_BACKUP_INTENT,
                                &next);
    if (status != FsStatus::kOk) return status;
    status = Describe(next.get(), info);
    if (status != FsStatus::kOk) return status;
    if (info->kind != EntryKind::kDirectory ||
        info->id.device != base_info.id.device) {
      return FsStatus::kNotFound;
    }
    here = std::move(next);
  }
  *folder = std::move(here);
  return FsStatus::kOk;
}

// Lists the folder open as `folder` on the volume `serial`, by its handle.
FsStatus ListOpenFolder(HANDLE folder, uint64_t serial,
                        std::vector<FolderEntry>* entries) {
  entries->clear();
  std::vector<uint64_t> buffer(64 * 1024 / sizeof(uint64_t));
  const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(uint64_t));
  FILE_INFO_BY_HANDLE_CLASS next = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(folder, next, buffer.data(), bytes)) {
      const DWORD error = GetLastError();
      if (error == ERROR_NO_MORE_FILES) break;
      entries->clear();
      return StatusOfWin32Error(error);
    }
    next = FileIdBothDirectoryInfo;
    const char* at = reinterpret_cast<const char*>(buffer.data());
    for (;;) {
      const auto* item = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      const std::wstring name(item->FileName,
                              item->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        FolderEntry entry;
        entry.name = WideToUtf8(name);
        SetKind(item->FileAttributes,
                static_cast<uint64_t>(item->EndOfFile.QuadPart), &entry.info);
        entry.info.id = IdOf(static_cast<DWORD>(serial),
                             static_cast<uint64_t>(item->FileId.QuadPart));
        bool keep = true;
        if (entry.info.kind == EntryKind::kRegular) {
          // The listing tells no link count: the file itself does.
          Handle file;
          FileInfo own;
          const FsStatus opened = OpenBelow(
              folder, name, FILE_READ_ATTRIBUTES, kShareAll,
              FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, &file);
          if (opened == FsStatus::kNotFound) {
            keep = false;  // gone since the folder was read
          } else if (opened == FsStatus::kOk &&
                     Describe(file.get(), &own) == FsStatus::kOk &&
                     own.id == entry.info.id) {
            entry.info.link_count = own.link_count;
          }
        }
        if (keep) entries->push_back(std::move(entry));
      }
      if (item->NextEntryOffset == 0) break;
      at += item->NextEntryOffset;
    }
  }
  return FsStatus::kOk;
}

// A dropped folder held open for one walk.
class WinFolderTree final : public FolderTree {
 public:
  // `path` is the path `root` was opened under, in its \\?\ form.
  WinFolderTree(Handle root, const FileInfo& info, std::wstring path)
      : root_(std::move(root)), info_(info), path_(std::move(path)) {}

  FileId id() const override { return info_.id; }

  FsStatus List(const std::string& below, const FileId& expected,
                std::vector<FolderEntry>* entries) override {
    entries->clear();
    std::vector<std::wstring> parts;
    if (!SplitBelow(below, &parts)) return FsStatus::kNotFound;
    Handle folder;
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

 private:
  Handle root_;
  FileInfo info_;
  std::wstring path_;
};

// The listed file at `where`: the folder holding it (`folder`, or none
// when that is the root, which `root` then holds) and its name there.
struct ListedPlace {
  Handle root;
  Handle folder;
  std::wstring name;
  // The path the folder was opened under, in its \\?\ form, and its
  // identity.
  std::wstring folder_path;
  FileId folder_id;
  HANDLE folder_handle() const {
    return folder.valid() ? folder.get() : root.get();
  }
};

FsStatus FindFolderOf(const FileLocation& where, ListedPlace* place) {
  FileInfo root_info;
  FsStatus status = OpenNamedFolder(where.root, &place->root, &root_info);
  if (status != FsStatus::kOk) return status;
  std::vector<std::wstring> parts;
  if (!SplitBelow(where.below, &parts) || parts.empty()) {
    return FsStatus::kNotFound;
  }
  FileInfo folder_info;
  status = WalkDown(place->root.get(), root_info, parts, parts.size() - 1,
                    &place->folder, &folder_info);
  if (status != FsStatus::kOk) return status;
  place->name = parts.back();
  place->folder_id = folder_info.id;
  WideFilePath(where.root.empty() ? std::string(".") : where.root,
               &place->folder_path);
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    place->folder_path = JoinWide(place->folder_path, parts[i]);
  }
  return FsStatus::kOk;
}

// Opens the entry `name` of `folder` with `access` and `share`, and checks
// that it is the regular file `id`.
FsStatus OpenListedFile(HANDLE folder, const std::wstring& name,
                        const FileId& id, ACCESS_MASK access, ULONG share,
                        Handle* file, FileInfo* info) {
  Handle h;
  FsStatus status =
      OpenBelow(folder, name, access, share,
                FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, &h);
  if (status != FsStatus::kOk) return status;
  status = Describe(h.get(), info);
  if (status != FsStatus::kOk) return status;
  if (info->kind != EntryKind::kRegular || info->id != id) {
    return FsStatus::kNotFound;
  }
  *file = std::move(h);
  return FsStatus::kOk;
}

// A listed file opened for exclusive overwriting.
class WinOverwriteFile final : public OverwriteFile {
 public:
  WinOverwriteFile(ListedPlace place, Handle file, bool may_delete,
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
  const std::string& name() const override { return name_; }
  bool removed() const override { return removed_; }

  FsStatus CurrentSize(uint64_t* size) override {
    LARGE_INTEGER now;
    if (!file_.valid()) return FsStatus::kIoError;
    if (!GetFileSizeEx(file_.get(), &now)) return LastStatus();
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
        const FsStatus status = LastStatus();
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
    if (!file_.valid()) return FsStatus::kOk;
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
    Handle reopened;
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

  FsStatus Remove() override {
    if (removed_) return FsStatus::kNotFound;
    Handle reopened;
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
  FsStatus DeleteCapableHandle(Handle* reopened, HANDLE* h) {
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

  // Makes the folder's changes not yet synced reach the device: kOk at once
  // when there are none; kIoError when the folder could not be opened for
  // that, or the flush fails.
  FsStatus SyncFolder() override {
    return unsynced_ ? FlushFolder() : FsStatus::kOk;
  }

  // Makes a name change just made reach the device, and remembers whether
  // it did.
  FsStatus FlushFolder() {
    unsynced_ =
        !flush_folder_.valid() || !FlushFileBuffers(flush_folder_.get());
    return unsynced_ ? FsStatus::kIoError : FsStatus::kOk;
  }

  ListedPlace place_;
  Handle file_;
  Handle flush_folder_;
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

FsStatus StatusOfWin32Error(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return FsStatus::kOk;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY:
    case ERROR_DELETE_PENDING:
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_CANT_ACCESS_FILE:
      return FsStatus::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_NETWORK_ACCESS_DENIED:
      return FsStatus::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return FsStatus::kBusy;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return FsStatus::kExists;
    default:
      return FsStatus::kIoError;
  }
}

bool WideFilePath(const std::string& path, std::wstring* wide) {
  wide->clear();
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  std::string full = path;
  size_t root = RootLength(kStyle, full);
  if (root == 2) {
    // "C:f" counts from the drive's own current folder, which only Win32
    // knows: the path cannot be prefixed.
    return Utf8ToWide(full, wide);
  }
  if (root <= 1) {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring current(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, &current[0]);
    if (length == 0 || length >= size) return false;
    current.resize(length);
    std::string base = WideToUtf8(current);
    if (root == 1) base.resize(RootLength(kStyle, base));
    if (!EndsWithSeparator(kStyle, base)) base.push_back('\\');
    full = base + full.substr(root);
    root = RootLength(kStyle, full);
  }
  std::vector<std::string> parts;
  size_t begin = root;
  while (begin <= full.size()) {
    size_t end = begin;
    while (end < full.size() && !IsPathSeparator(kStyle, full[end])) ++end;
    std::string part = full.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::string tidy = full.substr(0, root);
  for (const std::string& part : parts) {
    if (!EndsWithSeparator(kStyle, tidy)) tidy.push_back('\\');
    tidy += part;
  }
  std::wstring text;
  if (!Utf8ToWide(tidy, &text)) return false;
  *wide = ExtendedLengthPath(text);
  return true;
}

FsStatus WinGetInfo(const std::string& path, FileInfo* info) {
  *info = FileInfo();
  std::wstring wide;
  if (!WideFilePath(path, &wide)) return FsStatus::kNotFound;
  Handle h(CreateFileW(
      wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return LastStatus();
  const FsStatus status = Describe(h.get(), info);
  if (status != FsStatus::kOk) *info = FileInfo();
  return status;
}

FsStatus WinListFolder(const std::string& folder,
                       std::vector<FolderEntry>* entries) {
  entries->clear();
  std::wstring wide;
  if (!WideFilePath(folder, &wide)) return FsStatus::kNotFound;
  Handle h(CreateFileW(
      wide.c_str(), kFolderAccess, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.valid()) return LastStatus();
  FileInfo info;
  const FsStatus status = Describe(h.get(), &info);
  if (status != FsStatus::kOk) return status;
  if (info.kind != EntryKind::kDirectory) return FsStatus::kNotFound;
  return ListOpenFolder(h.get(), info.id.device, entries);
}

FsStatus WinOpenTree(const std::string& folder,
                     std::unique_ptr<FolderTree>* tree) {
  tree->reset();
  Handle h;
  FileInfo info;
  const FsStatus status = OpenNamedFolder(folder, &h, &info);
  if (status != FsStatus::kOk) return status;
  std::wstring path;
  WideFilePath(folder.empty() ? std::string(".") : folder, &path);
  *tree = std::make_unique<WinFolderTree>(std::move(h), info, std::move(path));
  return FsStatus::kOk;
}

namespace {

// Opens the listed file at `where` for its attributes only, sharing
// everything, checked to be that file.
FsStatus OpenListedForAttributes(const FileLocation& where, Handle* file,
                                 FileInfo* found) {
  ListedPlace place;
  const FsStatus status = FindFolderOf(where, &place);
  if (status != FsStatus::kOk) return status;
  return OpenListedFile(place.folder_handle(), place.name, where.id,
                        FILE_READ_ATTRIBUTES, kShareAll, file, found);
}

}  // namespace

FsStatus WinGetInfoAt(const FileLocation& where, FileInfo* info) {
  Handle file;
  FileInfo found;
  const FsStatus status = OpenListedForAttributes(where, &file, &found);
  if (status == FsStatus::kOk) *info = found;
  return status;
}

FsStatus WinClearReadOnly(const FileLocation& where) {
  ListedPlace place;
  FsStatus status = FindFolderOf(where, &place);
  if (status != FsStatus::kOk) return status;
  Handle file;
  FileInfo found;
  status = OpenListedFile(place.folder_handle(), place.name, where.id,
                          FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                          kShareAll, &file, &found);
  if (status != FsStatus::kOk) return status;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic,
                                    sizeof basic)) {
    return LastStatus();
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
    return LastStatus();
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
  Handle h;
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

bool RunsUnderWine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"),
                                          "wine_get_version") != nullptr;
  return wine;
}

FsStatus WinOpenListedForQuery(const FileLocation& where, HANDLE* file) {
  *file = nullptr;
  Handle h;
  FileInfo found;
  const FsStatus status = OpenListedForAttributes(where, &h, &found);
  if (status != FsStatus::kOk) return status;
  // The caller's own handle of the file checked; `h` closes with this scope.
  if (!DuplicateHandle(GetCurrentProcess(), h.get(), GetCurrentProcess(), file,
                       0, FALSE, DUPLICATE_SAME_ACCESS)) {
    *file = nullptr;
    return LastStatus();
  }
  return FsStatus::kOk;
}

}  // namespace quilvarden
