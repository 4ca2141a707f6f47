/*
 * Backs the shared test folder with Win32 calls on wide paths. One unique string, made in the
 * constructor, names the temporary base folder, the registry key and the mutex, which keeps the
 * Env's state apart from other runs; tests see only the "t" subfolder of the base. Operations
 * convert their path with W and report failure by their result, while listing and read-only
 * queries ask the Env. The destructor drops the Env first, then removes the folder and the key. A
 * second holder is simulated by a handle in this same process.
 */
#include <random>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/win_env.h"
#include "platform/win32/win_file_system.h"
#include "platform/win32/windows_api.h"
#include "test_support/real_folder.h"
#include "test_support/test_keys_win32.h"
// clang-format off
#include <winioctl.h>  // after <windows.h>, whose types it needs
// clang-format on

namespace quilvarden {
namespace {

// The \\?\ form of `path`, which reaches every entry whatever its name or
// the path's length; empty when `path` is no WTF-8.
std::wstring W(const std::string& path) {
  std::wstring wide;
  // The output is cleared on failure so that no partly converted path can reach a system call;
  // callers see an empty string.
  if (!WideFilePath(path, &wide)) wide.clear();
  return wide;
}

// Closes a Win32 handle at the end of a scope.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // CreateFileW reports failure as INVALID_HANDLE_VALUE while other Win32 calls use null, so
  // neither is closed.
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// Removes `path` and everything below it, read-only entries included; a
// reparse point is removed itself, never what it leads to.
void RemoveTree(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Windows refuses to delete a read-only entry, so the attributes are reset first. The copy read
  // above still tells which kind of entry this is.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // DeleteFileW removes files and links to files but fails on a folder link or junction, which
    // RemoveDirectoryW removes without touching its target.
    if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      // Every folder lists "." and ".."; following them would recurse into this folder again or
      // climb out of the tree.
      if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
    } while (FindNextFileW(find, &data));
    // An open search handle keeps the folder in use, so it must be closed before the folder is
    // removed.
    FindClose(find);
  }
  RemoveDirectoryW(path.c_str());
}

// The folder part of `path`, without its last separator; "" when none.
std::string Parent(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  // A separator below index 3 belongs to the drive root, which ends the recursion in MakeFolders:
  // "C:\a" gives "", while "C:\a\b" has its last separator at 4 and gives "C:\a".
  if (at == std::string::npos || at < 3) return std::string();
  return path.substr(0, at);
}

}  // namespace

struct RealFolder::Own {
  std::string base;  // holds path() and the Env's own state
  std::wstring key;  // the Env's settings key, below the user's
};

RealFolder::RealFolder() : own_(std::make_unique<Own>()) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  // The process id separates test programs running at once, and the random number separates
  // folders within one process.
  const std::string unique = std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(std::random_device{}());
  const std::string base =
      WideToUtf8(std::wstring(temp, length)) + "qvtest-" + unique;
  if (length > 0 && CreateDirectoryW(W(base).c_str(), nullptr)) {
    // Recorded before "t" is made, so the destructor removes the base even when that second step
    // fails.
    own_->base = base;
    if (CreateDirectoryW(W(base + "\\t").c_str(), nullptr)) {
      path_ = base + "\\t";
    }
  }
  WinEnvOptions options;
  Utf8ToWide(WideToUtf8(kTestKeysParent) + "\\" + unique, &own_->key);
  options.user_key = own_->key;
  options.machine_key = own_->key;
  Utf8ToWide("QuilvardenTests-" + unique, &options.mutex_name);
  env_ = std::make_unique<WinEnv>(options);
}

RealFolder::~RealFolder() {
  // The Env must go first, so that it no longer uses the folder or the key while they are being
  // removed.
  env_.reset();
  if (!own_->base.empty()) RemoveTree(W(own_->base));
  RemoveTestKey(own_->key);
}

std::string RealFolder::At(const std::string& relative) const {
  std::string path = path_;
  if (relative.empty()) return path;
  path.push_back('\\');
  // At("a/b/") gives path() followed by "\a\b\".
  for (const char c : relative) path.push_back(c == '/' ? '\\' : c);
  return path;
}

bool RealFolder::MakeFolders(const std::string& path) {
  const std::wstring wide = W(path);
  if (wide.empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  const std::string parent = Parent(path);
  if (!parent.empty() && !MakeFolders(parent)) return false;
  // An existing folder counts as made. This also covers a trailing separator: the parent of
  // "C:\x\a\" is "C:\x\a", so the recursion has already made the folder.
  return CreateDirectoryW(wide.c_str(), nullptr) ||
         GetLastError() == ERROR_ALREADY_EXISTS;
}

bool RealFolder::WriteFile(const std::string& path,
                           const std::string& content) {
  const std::string parent = Parent(path);
  if (!parent.empty() && !MakeFolders(parent)) return false;
  const std::wstring wide = W(path);
  // CREATE_ALWAYS is refused on an existing read-only or hidden file, so its attributes are reset
  // first. For a new file this call fails harmlessly.
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  Handle h(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return false;
  size_t done = 0;
  while (done < content.size()) {
    DWORD written = 0;
    if (!::WriteFile(h.get(), content.data() + done,
                     static_cast<DWORD>(content.size() - done), &written,
                     nullptr) ||
        written == 0) {
      // A successful write of zero bytes also ends the loop, which would otherwise never advance.
      return false;
    }
    done += written;
  }
  return true;
}

bool RealFolder::MakeSparse(const std::string& path, uint64_t size,
                            const std::string& tail) {
  if (!WriteFile(path, "")) return false;
  // WriteFile has closed its own handle by now, so this open with share mode 0 does not collide
  // with it.
  Handle h(CreateFileW(W(path).c_str(), GENERIC_WRITE, 0, nullptr,
                       OPEN_EXISTING, 0, nullptr));
  if (!h.valid()) return false;
  DWORD returned = 0;
  // The result is ignored: on a file system without sparse files the length and content come out
  // the same and only more disk space is used.
  DeviceIoControl(h.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned,
                  nullptr);
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts or extends at the current file pointer, so the pointer has to move first.
  if (!SetFilePointerEx(h.get(), at, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(h.get())) {
    return false;
  }
  // The tail must fit in `size`: with size 4096 and 6 tail bytes, writing starts at 4090.
  at.QuadPart = static_cast<LONGLONG>(size - tail.size());
  DWORD written = 0;
  return SetFilePointerEx(h.get(), at, nullptr, FILE_BEGIN) &&
         ::WriteFile(h.get(), tail.data(), static_cast<DWORD>(tail.size()),
                     &written, nullptr) &&
         written == tail.size();
}

std::optional<std::string> RealFolder::ReadFile(const std::string& path) {
  // Sharing everything lets a test read a file that others have open, if they share reading. The
  // reparse flag opens a link itself, which the attribute check below then rejects.
  Handle h(CreateFileW(W(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr));
  if (!h.valid() || GetFileType(h.get()) != FILE_TYPE_DISK) {
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h.get(), &info) ||
      (info.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return std::nullopt;
  }
  std::string content;
  std::vector<char> buffer(65536);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(h.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                    &got, nullptr)) {
      return std::nullopt;
    }
    // A successful read of zero bytes marks the end of the file.
    if (got == 0) break;
    content.append(buffer.data(), got);
  }
  return content;
}

std::string RealFolder::ReadAt(const std::string& path, uint64_t offset,
                               size_t count) {
  Handle h(CreateFileW(W(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, 0, nullptr));
  if (!h.valid()) return {};
  std::string bytes(count, '\0');
  OVERLAPPED at = {};
  // On this synchronous handle the structure just carries the position, split in two halves:
  // offset 0x140000000 becomes Offset 0x40000000 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // With an explicit position, a read that starts at or past the end fails, which gives ""; one
  // that crosses the end succeeds with fewer bytes.
  if (!::ReadFile(h.get(), &bytes[0], static_cast<DWORD>(count), &got, &at)) {
    return {};
  }
  bytes.resize(got);
  return bytes;
}

bool RealFolder::Exists(const std::string& path) {
  return GetFileAttributesW(W(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RealFolder::IsEmptyFolder(const std::string& path) {
  std::vector<FolderEntry> entries;
  return env_->ListFolder(path, &entries) == FsStatus::kOk && entries.empty();
}

bool RealFolder::RemoveFile(const std::string& path) {
  const std::wstring wide = W(path);
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(wide.c_str()) != FALSE;
}

bool RealFolder::Move(const std::string& from, const std::string& to) {
  // Without MOVEFILE_COPY_ALLOWED, moving a file to another volume fails instead of becoming a
  // copy.
  return MoveFileExW(W(from).c_str(), W(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool RealFolder::SetReadOnly(const std::string& path, bool read_only) {
  const std::wstring wide = W(path);
  const DWORD now = GetFileAttributesW(wide.c_str());
  if (now == INVALID_FILE_ATTRIBUTES) return false;
  DWORD next = read_only ? (now | FILE_ATTRIBUTE_READONLY)
                         : (now & ~DWORD{FILE_ATTRIBUTE_READONLY});
  // Clearing read-only from a file with no other attribute leaves 0; FILE_ATTRIBUTE_NORMAL is the
  // value that stands for "none set".
  if (next == 0) next = FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributesW(wide.c_str(), next) != FALSE;
}

std::optional<bool> RealFolder::IsReadOnly(const std::string& path) {
  FileInfo info;
  if (env_->GetInfo(path, &info) != FsStatus::kOk) return std::nullopt;
  return (info.attributes & kAttrReadOnly) != 0;
}

bool RealFolder::Hide(const std::string& path) {
  const std::wstring wide = W(path);
  const DWORD now = GetFileAttributesW(wide.c_str());
  return now != INVALID_FILE_ATTRIBUTES &&
         SetFileAttributesW(wide.c_str(), now | FILE_ATTRIBUTE_HIDDEN);
}

struct OtherHolder::Own {
  // Kept apart from `holding`, since a handle can be open while its lock was refused, and it must
  // still be closed.
  HANDLE h = INVALID_HANDLE_VALUE;
  bool holding = false;
};

OtherHolder::OtherHolder(const std::string& path, Kind kind)
    : own_(std::make_unique<Own>()) {
  // kOpen: a reader that lets no one else open the file; kLock: one that
  // lets everyone in but locks every byte.
  own_->h = CreateFileW(
      W(path).c_str(), GENERIC_READ | (kind == Kind::kLock ? GENERIC_WRITE : 0),
      kind == Kind::kLock
          ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
          : 0,
      nullptr, OPEN_EXISTING, 0, nullptr);
  own_->holding = own_->h != INVALID_HANDLE_VALUE;
  if (own_->holding && kind == Kind::kLock) {
    OVERLAPPED at = {};
    // The zeroed structure starts the range at byte 0, and both length halves at MAXDWORD reach
    // past any real file's end. A conflicting lock fails at once instead of blocking the test.
    own_->holding =
        LockFileEx(own_->h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                   0, MAXDWORD, MAXDWORD, &at) != FALSE;
  }
}

OtherHolder::~OtherHolder() {
  // Closing the handle also releases its lock.
  if (own_->h != INVALID_HANDLE_VALUE) CloseHandle(own_->h);
}

bool OtherHolder::holding() const { return own_->holding; }

}  // namespace quilvarden
