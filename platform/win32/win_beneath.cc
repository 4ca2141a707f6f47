/*
 * Opens, describes and lists files and folders through handles, so that an entry is checked on the
 * same handle the caller goes on to use. A FileLocation enters at FindFolderOf, which opens the
 * root by its path, splits the rest with SplitBelow and has WalkDown open one component at a time
 * through OpenBelow; OpenListedFile then opens the last name and compares its identity.
 * DescribeHandle supplies the kind and identity those steps judge by. Failed system calls become
 * FsStatus values through StatusOfWin32Error, and UniqueHandle closes what an early return leaves
 * behind.
 */
#include "platform/win32/win_beneath.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/path_style.h"
#include "platform/win32/wide_text.h"

namespace quilvarden {
namespace {

constexpr PathStyle kStyle = PathStyle::kWindows;
constexpr NTSTATUS kStatusFileIsADirectory = static_cast<NTSTATUS>(0xC00000BA);
constexpr NTSTATUS kStatusNotADirectory = static_cast<NTSTATUS>(0xC0000103);

// Fills the kind, attributes and size from Win32 attribute bits. A reparse
// point of any kind (symlink, junction, mount point) is a symlink.
void SetKind(DWORD attributes, uint64_t size, FileInfo* info) {
  info->attributes = 0;
  info->size = 0;
  // Tested before the directory bit because a junction carries both: as kDirectory it would pass
  // WalkDown's check. The attributes and size stay 0 for such an entry.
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

// Both DescribeHandle and ListOpenFolder build identities here, so an id from a listing can be
// compared with one read from a handle.
FileId IdOf(DWORD volume_serial, uint64_t index) {
  return FileId{volume_serial, index};
}

// Whether this process runs under Wine, which keeps for each open entry
// the path it was opened under (the path of the folder it was opened
// relative to, then its name) and lists folders, renames and deletes
// through that path rather than through the entry the handle is open on.
// Once a folder on that path is moved and another entry takes its name,
// such a call would act on that other entry. Windows follows the handle.
bool NamesByOpenedPath() { return RunsUnderWine(); }

}  // namespace

// Must come right after the failed call, before another Win32 call can replace the thread's last
// error.
FsStatus LastWin32Status() { return StatusOfWin32Error(GetLastError()); }

FsStatus StatusOfNt(NTSTATUS status) {
  // A folder where a file was asked for, or the reverse: not the entry the
  // call needs.
  if (status == kStatusFileIsADirectory || status == kStatusNotADirectory) {
    // Decided before the translation below, which would turn a folder opened as a file into
    // ERROR_ACCESS_DENIED and so report kAccessDenied.
    return FsStatus::kNotFound;
  }
  return StatusOfWin32Error(RtlNtStatusToDosError(status));
}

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

// Resolves the path as text, without looking at the disk: it completes the root, then drops or
// applies "." and "..". This has to happen before the prefix goes on, because behind it Win32 no
// longer interprets those components. `wide` is left empty on false.
bool WideFilePath(const std::string& path, std::wstring* wide) {
  wide->clear();
  // A NUL inside would end the string early for a W function taking a C string, which would then
  // open a different, shorter path.
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  std::string full = path;
  size_t root = RootLength(kStyle, full);
  if (root == 2) {
    // "C:f" counts from the drive's own current folder, which only Win32
    // knows: the path cannot be prefixed.
    return Utf8ToWide(full, wide);
  }
  if (root <= 1) {
    // The first call returns the size with the terminating NUL, the second the length without it.
    // A length not below the size means the current folder changed to a longer one in between, and
    // the buffer does not hold it.
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring current(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, &current[0]);
    if (length == 0 || length >= size) return false;
    current.resize(length);
    std::string base = WideToUtf8(current);
    // With C:\dir as current folder, "f" becomes C:\dir\f, while "\f" keeps just the drive's root
    // and becomes C:\f.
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
      // At the root there is nothing to take back, so C:\..\a is C:\a.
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

std::wstring JoinWide(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'\\') return folder + name;
  return folder + L"\\" + name;
}

bool OpenedPathLeadsTo(const std::wstring& path, const FileId& id) {
  if (!NamesByOpenedPath()) return true;
  // Opens the path afresh and compares identities; a path that cannot be opened or described
  // counts as leading elsewhere. The backup flag is what lets CreateFileW open a folder. The
  // answer holds for this moment, so ask again before the next call.
  UniqueHandle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                             nullptr));
  FileInfo info;
  return h.valid() && DescribeHandle(h.get(), &info) == FsStatus::kOk &&
         info.id == id;
}

bool IsBareName(std::wstring_view name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  // A separator inside a name would let one NtCreateFile call pass through several folders,
  // skipping the check WalkDown makes on each.
  return std::none_of(name.begin(), name.end(), [](wchar_t c) {
    // ':' would name a stream of a file, not a file.
    return c == L'\\' || c == L'/' || c == L':' || c == L'\0';
  });
}

FsStatus DescribeHandle(HANDLE h, FileInfo* info) {
  BY_HANDLE_FILE_INFORMATION data;
  if (!GetFileInformationByHandle(h, &data)) return LastWin32Status();
  *info = FileInfo();
  // The size, like the index below, arrives in two 32-bit halves. The high half is widened before
  // the shift, since shifting a 32-bit value by 32 is undefined; high 1 and low 5 make
  // 0x100000005.
  SetKind(data.dwFileAttributes,
          (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
          info);
  // The attribute bits alone do not tell a pipe or a console from a file, so the handle's type is
  // asked as well.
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

FsStatus OpenBelow(HANDLE folder, const std::wstring& name, ACCESS_MASK access,
                   ULONG share, ULONG options, UniqueHandle* out) {
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(name.c_str());
  // Counted in bytes, in a 16-bit field: 32767 units make 65534 bytes, the most that fits.
  // SplitBelow refuses longer components, which would be cut short here. The buffer is borrowed
  // from `name` for the call.
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, 0, folder, nullptr);
  IO_STATUS_BLOCK io;
  HANDLE h = nullptr;
  // FILE_OPEN takes an existing entry and never creates one. SYNCHRONIZE is added because
  // FILE_SYNCHRONOUS_IO_NONALERT requires it. `out` changes only on success.
  const NTSTATUS status = NtCreateFile(
      &h, access | SYNCHRONIZE, &attributes, &io, nullptr, 0, share, FILE_OPEN,
      options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (!NT_SUCCESS(status)) return StatusOfNt(status);
  *out = UniqueHandle(h);
  return FsStatus::kOk;
}

// "a/./b\" gives a and b, "a\..\b" is refused rather than resolved. Text with no components at all
// succeeds with `parts` empty, so the caller must check for that; after a refusal `parts` may hold
// the components before the bad one.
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

FsStatus OpenNamedFolder(const std::string& path, UniqueHandle* folder,
                         FileInfo* info) {
  std::wstring wide;
  if (!WideFilePath(path.empty() ? std::string(".") : path, &wide)) {
    return FsStatus::kNotFound;
  }
  // Without FILE_FLAG_OPEN_REPARSE_POINT a link is followed, so the description below is the
  // target's and a link to a folder passes as kDirectory. The backup flag is needed to open a
  // folder at all.
  UniqueHandle h(CreateFileW(wide.c_str(), kFolderAccess, kShareAll, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                             nullptr));
  if (!h.valid()) return LastWin32Status();
  const FsStatus status = DescribeHandle(h.get(), info);
  if (status != FsStatus::kOk) return status;
  if (info->kind != EntryKind::kDirectory) return FsStatus::kNotFound;
  *folder = std::move(h);
  return FsStatus::kOk;
}

FsStatus WalkDown(HANDLE base, const FileInfo& base_info,
                  const std::vector<std::wstring>& parts, size_t count,
                  UniqueHandle* folder, FileInfo* info) {
  // Holds the deepest folder so far. Each child is opened relative to it before the assignment at
  // the end of the loop closes it. For the parts a, b, f and a count of 2, a is opened below
  // `base` and b below a.
  UniqueHandle here;
  *info = base_info;
  for (size_t i = 0; i < count; ++i) {
    UniqueHandle next;
    FsStatus status = OpenBelow(here.valid() ? here.get() : base, parts[i],
                                kFolderAccess, kShareAll,
                                FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT |
                                    FILE_OPEN_FOR_BACKUP_INTENT,
                                &next);
    if (status != FsStatus::kOk) return status;
    status = DescribeHandle(next.get(), info);
    if (status != FsStatus::kOk) return status;
    // FILE_DIRECTORY_FILE already turns plain files away, but a junction counts as a directory
    // there; opened as itself, it is described as kSymlink and stops here. `info` then describes
    // the refused entry.
    if (info->kind != EntryKind::kDirectory ||
        info->id.device != base_info.id.device) {
      return FsStatus::kNotFound;
    }
    here = std::move(next);
  }
  *folder = std::move(here);
  return FsStatus::kOk;
}

FsStatus ListOpenFolder(HANDLE folder, uint64_t serial,
                        std::vector<FolderEntry>* entries) {
  entries->clear();
  // Elements of 64 bits give the records the 8-byte alignment they need; 8192 of them make 65536
  // bytes.
  std::vector<uint64_t> buffer(64 * 1024 / sizeof(uint64_t));
  const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(uint64_t));
  // Starts the listing over even if this handle was listed before; the calls after the first go on
  // from where the last one stopped.
  FILE_INFO_BY_HANDLE_CLASS next = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(folder, next, buffer.data(), bytes)) {
      const DWORD error = GetLastError();
      if (error == ERROR_NO_MORE_FILES) break;
      // A listing broken off midway is emptied, so that it cannot pass for a whole folder.
      entries->clear();
      return StatusOfWin32Error(error);
    }
    next = FileIdBothDirectoryInfo;
    const char* at = reinterpret_cast<const char*>(buffer.data());
    for (;;) {
      const auto* item = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      // The name has no terminating NUL and its length is in bytes, hence the division.
      const std::wstring name(item->FileName,
                              item->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        FolderEntry entry;
        entry.name = WideToUtf8(name);
        SetKind(item->FileAttributes,
                static_cast<uint64_t>(item->EndOfFile.QuadPart), &entry.info);
        entry.info.id = IdOf(static_cast<DWORD>(serial),
                             static_cast<uint64_t>(item->FileId.QuadPart));
        if (entry.info.kind == EntryKind::kRegular) {
          // The listing tells no link count: the file itself does. A file
          // the listing names is kept even when it cannot be opened by that
          // name (gone since, or a name the system lists but cannot open,
          // as Wine's in a locale that is not UTF-8): its row then tells
          // that it was not destroyed, where leaving it out would hide it.
          UniqueHandle file;
          FileInfo own;
          // The identity is compared because another file may have taken the name since the
          // listing; its link count must not end up in this row.
          if (OpenBelow(folder, name, FILE_READ_ATTRIBUTES, kShareAll,
                        FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT,
                        &file) == FsStatus::kOk &&
              DescribeHandle(file.get(), &own) == FsStatus::kOk &&
              own.id == entry.info.id) {
            entry.info.link_count = own.link_count;
          }
        }
        entries->push_back(std::move(entry));
      }
      // The offset counts from the start of the current record; 0 marks the last one in this
      // buffer, after which the outer loop asks for more.
      if (item->NextEntryOffset == 0) break;
      at += item->NextEntryOffset;
    }
  }
  return FsStatus::kOk;
}

FsStatus FindFolderOf(const FileLocation& where, ListedPlace* place) {
  FileInfo root_info;
  FsStatus status = OpenNamedFolder(where.root, &place->root, &root_info);
  if (status != FsStatus::kOk) return status;
  std::vector<std::wstring> parts;
  // The empty case must leave here: below, parts.size() - 1 would wrap around to a huge count.
  if (!SplitBelow(where.below, &parts) || parts.empty()) {
    return FsStatus::kNotFound;
  }
  FileInfo folder_info;
  // The last part is the file and is not walked. For a file directly in the root the count is 0:
  // `folder` stays empty, folder_handle() falls back to the root, and folder_id is the root's
  // identity.
  status = WalkDown(place->root.get(), root_info, parts, parts.size() - 1,
                    &place->folder, &folder_info);
  if (status != FsStatus::kOk) return status;
  place->name = parts.back();
  place->folder_id = folder_info.id;
  WideFilePath(where.root.empty() ? std::string(".") : where.root,
               &place->folder_path);
  // Rebuilds as text the path just walked by handles, for OpenedPathLeadsTo: root C:\r with below
  // a/b/f gives \\?\C:\r\a\b, and f is the name.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    place->folder_path = JoinWide(place->folder_path, parts[i]);
  }
  return FsStatus::kOk;
}

FsStatus OpenListedFile(HANDLE folder, const std::wstring& name,
                        const FileId& id, ACCESS_MASK access, ULONG share,
                        UniqueHandle* file, FileInfo* info) {
  UniqueHandle h;
  FsStatus status =
      OpenBelow(folder, name, access, share,
                FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, &h);
  if (status != FsStatus::kOk) return status;
  status = DescribeHandle(h.get(), info);
  if (status != FsStatus::kOk) return status;
  // Checked on the open handle rather than by name, so a rename after the open cannot change which
  // file was checked. On a mismatch `h` closes the file and `file` is untouched.
  if (info->kind != EntryKind::kRegular || info->id != id) {
    return FsStatus::kNotFound;
  }
  *file = std::move(h);
  return FsStatus::kOk;
}

bool RunsUnderWine() {
  // Wine's ntdll exports this function and Windows' does not. ntdll is loaded in every process, so
  // its handle needs no LoadLibrary; the static asks once and keeps the answer.
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"),
                                          "wine_get_version") != nullptr;
  return wine;
}

FsStatus OpenListedForQuery(const FileLocation& where, UniqueHandle* file,
                            FileInfo* info) {
  ListedPlace place;
  const FsStatus status = FindFolderOf(where, &place);
  if (status != FsStatus::kOk) return status;
  // The folder handles in `place` are closed on return; the file's handle does not depend on them
  // and stays usable.
  return OpenListedFile(place.folder_handle(), place.name, where.id,
                        FILE_READ_ATTRIBUTES, kShareAll, file, info);
}

}  // namespace quilvarden
