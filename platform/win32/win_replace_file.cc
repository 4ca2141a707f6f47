/*
 * Replaces a file's content by way of a temporary file in the same folder. The path is checked
 * before anything is created, then a free temporary name is found, and the bytes are written,
 * flushed, closed and moved into place. One status runs through these later steps: each goes ahead
 * only while it is still good, so the first failure is the one returned and it leads to the
 * clean-up at the end.
 */
#include "platform/win32/win_replace_file.h"

#include <cstdio>

#include "platform/win32/wide_text.h"
#include "platform/win32/win_beneath.h"
#include "platform/win32/windows_api.h"

namespace quilvarden {

FsStatus ReplaceFileContent(const std::string& path, const std::string& bytes) {
  std::wstring wide;
  if (!Utf8ToWide(path, &wide) || wide.empty()) return FsStatus::kNotFound;
  // One kind of separator lets the split below find the last one: "C:/out/r.txt" gives the folder
  // "C:\out\" and the name "r.txt". Without a separator the folder is empty, and a path ending in
  // one has an empty name and is refused.
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  const size_t slash = wide.rfind(L'\\');
  const std::wstring folder =
      slash == std::wstring::npos ? std::wstring() : wide.substr(0, slash + 1);
  const std::wstring name =
      slash == std::wstring::npos ? wide : wide.substr(slash + 1);
  if (name.empty() || name == L"." || name == L"..") return FsStatus::kNotFound;
  const std::wstring target = ExtendedLengthPath(wide);
  // A missing target is fine, and an ordinary folder is refused; a folder that is a reparse point
  // goes on to the move.
  const DWORD there = GetFileAttributesW(target.c_str());
  if (there != INVALID_FILE_ATTRIBUTES &&
      (there & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
      (there & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return FsStatus::kNotFound;
  }

  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring temp;
  // The process id fills the high half, so two processes starting in the same tick try different
  // names.
  ULONGLONG seed =
      GetTickCount64() ^ (static_cast<ULONGLONG>(GetCurrentProcessId()) << 32);
  for (int attempt = 0; attempt < 100; ++attempt) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // The name takes 12 + 16 + 4 = 32 characters and a NUL, within the 40.
    wchar_t text[40];
    std::swprintf(text, 40, L".quilvarden-%016llx.tmp",
                  static_cast<unsigned long long>(seed));
    temp = ExtendedLengthPath(folder + text);
    file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    // Only a taken name is worth another try. Nothing has been created yet, so there is nothing to
    // delete.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return StatusOfWin32Error(error);
    }
  }
  if (file == INVALID_HANDLE_VALUE) return FsStatus::kIoError;

  FsStatus status = FsStatus::kOk;
  size_t done = 0;
  while (status == FsStatus::kOk && done < bytes.size()) {
    const size_t left = bytes.size() - done;
    // WriteFile takes a 32-bit count, so 3 GiB goes out as at least three writes.
    const DWORD chunk =
        left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
      status = StatusOfWin32Error(GetLastError());
    } else if (written == 0) {
      // A write that succeeds with no bytes would otherwise repeat for ever.
      status = FsStatus::kIoError;
    }
    done += written;
  }
  if (status == FsStatus::kOk && !FlushFileBuffers(file)) {
    status = StatusOfWin32Error(GetLastError());
  }
  // The handle is closed even after a failure, and before the move, because it was opened without
  // sharing. A close error never hides an earlier one.
  if (!CloseHandle(file) && status == FsStatus::kOk) {
    status = StatusOfWin32Error(GetLastError());
  }
  // The hidden mark was for the file while it was being written; the
  // report itself is an ordinary file.
  if (status == FsStatus::kOk &&
      !SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL)) {
    status = StatusOfWin32Error(GetLastError());
  }
  // Replacing what the user chose to write over is the point here.
  if (status == FsStatus::kOk &&
      !MoveFileExW(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    status = StatusOfWin32Error(GetLastError());
  }
  if (status != FsStatus::kOk) DeleteFileW(temp.c_str());
  return status;
}

}  // namespace quilvarden
