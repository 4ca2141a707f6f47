// Reaching entries below a folder the user named, by handles: never through
// a reparse point, never onto another volume, never above that folder, and
// each entry reached checked to be the one that was listed.
//
// Paths come in as the core keeps them (WTF-8, '\' or '/' between
// components) and reach Win32 as UTF-16 with the \\?\ prefix, so every name
// means exactly the entry it spells. The folder the user named is opened by
// its path (reparse points in it followed: the user chose them); every entry
// below it is opened with NtCreateFile relative to its parent folder's
// handle, one component at a time, with FILE_OPEN_REPARSE_POINT, and must be
// a real folder (or, last, a regular file) on the named folder's volume. An
// entry's identity is its volume serial number and its file index.
//
// Wine keeps for each open entry the path it was opened under and lists
// folders, renames and deletes through that path rather than through the
// entry the handle is open on: OpenedPathLeadsTo tells whether such a path
// still leads to the entry, so that those calls are refused rather than
// made on another entry that took its place.

#ifndef QUILVARDEN_PLATFORM_WIN32_WIN_BENEATH_H_
#define QUILVARDEN_PLATFORM_WIN32_WIN_BENEATH_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/env.h"
#include "platform/win32/windows_api.h"
// After windows.h, whose types it needs.
#include <winternl.h>

namespace quilvarden {

// Every share mode: an open that stands in no one's way.
constexpr ULONG kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a folder is opened with for listing it and opening below it.
constexpr ACCESS_MASK kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// Owns a Win32 handle; closes it at the end unless released.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h)
      : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~UniqueHandle() { Close(); }
  UniqueHandle(UniqueHandle&& other) noexcept : h_(other.h_) {
    other.h_ = nullptr;
  }
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Close();
      h_ = other.h_;
      other.h_ = nullptr;
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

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

// The one mapping of Win32 error codes onto FsStatus: ERROR_SUCCESS is kOk;
// a missing file, path, drive or network name, a drive not ready, a name
// Win32 cannot take or cannot resolve, a path too long, a folder where a
// file is asked for and a pending delete are kNotFound; a refused access,
// a write-protected volume and a privilege not held are kAccessDenied; a
// sharing or lock violation and a mapped file are kBusy; a name taken is
// kExists; every other code is kIoError, so a failure never reads as
// success.
FsStatus StatusOfWin32Error(DWORD error);
// StatusOfWin32Error of the calling thread's last error.
FsStatus LastWin32Status();
// The FsStatus of an NTSTATUS: a folder where a file was asked for, or the
// reverse, is kNotFound; any other code as its Win32 error maps.
FsStatus StatusOfNt(NTSTATUS status);

// The UTF-16 form of `path` that the W functions take literally: trailing
// separators dropped (except the root's), a relative path made absolute
// under the current folder, "." and ".." components taken back as Win32
// itself would, and \\?\ or \\?\UNC\ put in front. False when `path` is no
// WTF-8.
bool WideFilePath(const std::string& path, std::wstring* wide);

// `folder` and then `name`, one separator between them.
std::wstring JoinWide(const std::wstring& folder, const std::wstring& name);

// Whether `name` is one component that names an entry of a folder: not
// empty, "." or "..", and without a separator, a ':' (which would name a
// stream of a file) or a NUL.
bool IsBareName(std::wstring_view name);

// The components of `below` (relative, '\' or '/' between them, "." and
// empty components skipped) as UTF-16; false when one is "..", no WTF-8,
// no bare name, or too long for a component.
bool SplitBelow(const std::string& below, std::vector<std::wstring>* parts);

// Whether this process runs under Wine rather than on Windows.
bool RunsUnderWine();

// Whether `path`, the \\?\ path an entry was opened under, still leads to
// the entry `id`. Always true on Windows, which follows the handle; under
// Wine, checked right before each call that Wine makes through that path.
bool OpenedPathLeadsTo(const std::wstring& path, const FileId& id);

// Describes the entry open as `h` (any access) as the file list sees it:
// a reparse point of any kind (symlink, junction, mount point) is a
// symlink, a device or an entry that is no disk file is kOther;
// FILE_ATTRIBUTE_READONLY is kAttrReadOnly and FILE_ATTRIBUTE_HIDDEN is
// kAttrHidden; the identity is the volume serial and the file index.
FsStatus DescribeHandle(HANDLE h, FileInfo* info);

// Opens the entry `name` (one component, or empty for `folder` itself) of
// the folder open as `folder`, with `access`, `share` and the NtCreateFile
// `options`. The access asked for always includes SYNCHRONIZE; the handle
// does synchronous I/O.
FsStatus OpenBelow(HANDLE folder, const std::wstring& name, ACCESS_MASK access,
                   ULONG share, ULONG options, UniqueHandle* out);

// Opens the folder the user named at `path` ("" is the current folder),
// reparse points followed, the last one too, for listing and opening
// below; `info` gets its description. kNotFound when it is no folder.
FsStatus OpenNamedFolder(const std::string& path, UniqueHandle* folder,
                         FileInfo* info);

// Walks the first `count` of `parts` down from the folder `base` (of
// description `base_info`), each opened relative to the one before it:
// every component must be a real folder (no reparse point) on the volume of
// `base`, else kNotFound. `folder` gets the folder reached (none when
// `count` is 0: `base` itself), `info` its description.
FsStatus WalkDown(HANDLE base, const FileInfo& base_info,
                  const std::vector<std::wstring>& parts, size_t count,
                  UniqueHandle* folder, FileInfo* info);

// Lists the folder open as `folder` on the volume `serial`, by its handle
// (FileIdBothDirectoryInfo), without "." and "..", each entry described as
// DescribeHandle would (a regular file's link count read from the file
// itself); an entry that vanishes while it is read is left out.
FsStatus ListOpenFolder(HANDLE folder, uint64_t serial,
                        std::vector<FolderEntry>* entries);

// The listed file at `where`, found by FindFolderOf: the folder holding it
// (`folder`, or none when that is the root, which `root` then holds) and its
// name there.
struct ListedPlace {
  UniqueHandle root;
  UniqueHandle folder;
  std::wstring name;
  // The path the folder was opened under, in its \\?\ form, and its
  // identity.
  std::wstring folder_path;
  FileId folder_id;
  HANDLE folder_handle() const {
    return folder.valid() ? folder.get() : root.get();
  }
};

// Opens the root of `where` as the user named it and walks down to the
// folder of its file, as WalkDown does; kNotFound when `where.below` names
// no entry below the root.
FsStatus FindFolderOf(const FileLocation& where, ListedPlace* place);

// Opens the entry `name` of `folder` with `access` and `share`, never
// through a reparse point, and checks that it is the regular file `id`
// (kNotFound otherwise); `info` gets its description.
FsStatus OpenListedFile(HANDLE folder, const std::wstring& name,
                        const FileId& id, ACCESS_MASK access, ULONG share,
                        UniqueHandle* file, FileInfo* info);

// Opens the listed file at `where`, checked to be its regular file, for
// reading its attributes and its volume's only; it shares everything, so
// it stands in no one's way. `info` gets its description.
FsStatus OpenListedForQuery(const FileLocation& where, UniqueHandle* file,
                            FileInfo* info);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_WIN32_WIN_BENEATH_H_
