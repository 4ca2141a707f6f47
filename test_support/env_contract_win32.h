// The Windows world of the Env contract tests: WinEnv on real files in a
// fresh folder under the user's temporary folder. Included by env_contract.h
// only.
//
// What Wine cannot show is left out through Can(): it has no FIFOs, shows a
// symlink as the entry it points to, lets root (as whom the tests run) write
// read-only files and folders, has no second user, and keeps the path an
// entry was opened under rather than following the entry as it moves. The
// in-memory Env covers the core's side of those cases.

#ifndef QUILVARDEN_TEST_SUPPORT_ENV_CONTRACT_WIN32_H_
#define QUILVARDEN_TEST_SUPPORT_ENV_CONTRACT_WIN32_H_

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/win_beneath.h"
#include "platform/win32/win_env.h"
#include "platform/win32/windows_api.h"
#include "test_support/real_folder.h"

namespace quilvarden {
namespace {

class WinBackend final : public Backend {
 public:
  WinBackend() { EXPECT_FALSE(folder_.path().empty()); }

  // None of the features: see the top of this file; an exclusive open
  // refuses every other reader, Windows swaps no two entries in one step,
  // and Win32 names hold text only.
  bool Can(Feature) const override { return false; }
  Env& env() override { return env_; }
  std::string Base() const override { return folder_.path(); }

  void File(const std::string& path, const std::string& content) override {
    Handle h(CreateFileW(W(path).c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(h.valid()) << path << ": " << GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(content.empty() || WriteFile(h.get(), content.data(),
                                             static_cast<DWORD>(content.size()),
                                             &written, nullptr));
    ASSERT_EQ(written, content.size());
  }
  void Folder(const std::string& path) override {
    ASSERT_TRUE(CreateDirectoryW(W(path).c_str(), nullptr))
        << path << ": " << GetLastError();
  }
  void Symlink(const std::string& path, const std::string&) override {
    ADD_FAILURE() << "no symlinks under Wine: " << path;
  }
  void Special(const std::string& path) override {
    ADD_FAILURE() << "no special files on Windows: " << path;
  }
  void ReadOnly(const std::string& path) override {
    SetAttribute(path, FILE_ATTRIBUTE_READONLY);
  }
  void Hide(const std::string& path) override {
    SetAttribute(path, FILE_ATTRIBUTE_HIDDEN);
  }
  void Unreadable(const std::string& folder) override {
    ADD_FAILURE() << "no ordinary user under Wine: " << folder;
  }
  std::optional<std::string> Content(const std::string& path) override {
    Handle h(CreateFileW(W(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h.valid()) return std::nullopt;
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(h.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
      content.append(buffer, got);
    }
    return content;
  }
  bool Exists(const std::string& path) override {
    return GetFileAttributesW(W(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  void Move(const std::string& from, const std::string& to) override {
    ASSERT_TRUE(
        MoveFileExW(W(from).c_str(), W(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        << from << ": " << GetLastError();
  }
  void Exchange(const std::string& a, const std::string&) override {
    ADD_FAILURE() << "no exchange of entries on Windows: " << a;
  }
  void Remove(const std::string& path) override {
    ASSERT_TRUE(DeleteFileW(W(path).c_str())) << path << ": " << GetLastError();
  }
  void HardLink(const std::string& path, const std::string& existing) override {
    ASSERT_TRUE(CreateHardLinkW(W(path).c_str(), W(existing).c_str(), nullptr))
        << path << ": " << GetLastError();
  }
  void Append(const std::string& path, const std::string& bytes) override {
    Handle h(CreateFileW(W(path).c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(h.valid()) << path;
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h.get(), bytes.data(),
                          static_cast<DWORD>(bytes.size()), &written, nullptr));
  }
  bool BindMount(const std::string&, const std::string&) override {
    return false;
  }
  void WriteOnly(const std::string& folder) override {
    ADD_FAILURE() << "no ordinary user under Wine: " << folder;
  }
  FsStatus AsUser(const std::function<FsStatus(Env&)>& call) override {
    return call(env_);
  }

 private:
  // Closes a Win32 handle at the end of a scope.
  class Handle {
   public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
      if (valid()) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }

   private:
    HANDLE h_;
  };

  static std::wstring W(const std::string& path) {
    std::wstring wide;
    EXPECT_TRUE(WideFilePath(path, &wide)) << path;
    return wide;
  }

  static void SetAttribute(const std::string& path, DWORD attribute) {
    const std::wstring wide = W(path);
    const DWORD now = GetFileAttributesW(wide.c_str());
    ASSERT_NE(now, INVALID_FILE_ATTRIBUTES) << path;
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), now | attribute)) << path;
  }

  // Made under the temporary folder, removed with everything in it.
  RealFolder folder_;
  WinEnv env_;
};

using RealBackend = WinBackend;
constexpr char kRealBackendName[] = "win32";
constexpr PathStyle kRealPathStyle = PathStyle::kWindows;

}  // namespace
}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_ENV_CONTRACT_WIN32_H_
