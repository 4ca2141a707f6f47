// Helpers of the Win32 window tests: the program-wide state a window needs
// over an in-memory Env, message boxes answered as a user would, waits
// bounded by measured time, and reading back what the controls show.

#ifndef QUILVARDEN_UI_WIN32_WIN32_TEST_SUPPORT_H_
#define QUILVARDEN_UI_WIN32_WIN32_TEST_SUPPORT_H_

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/engine/fill_pool.h"
#include "core/filelist/file_list.h"
#include "core/settings/settings_record.h"
#include "core/texts/string_table.h"
#include "test_support/fake_env.h"
#include "ui/win32/main_window.h"
#include "ui/win32/wide.h"

// DROPFILES.
#include <shlobj.h>

namespace quilvarden {
namespace win32_test {

// A record as a first start makes it, in `language`.
inline SettingsRecord FirstStartRecord(Language language) {
  SettingsRecord record;
  record.language = language;
  record.passes = 1;
  record.columnWidths = {407, 118, 103};
  return record;
}

// One message box the window asked for.
struct AskedBox {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT flags;
};

// The state the application owns, the controller over it (with a worker
// thread of its own) and the window over the controller, not yet created,
// over the in-memory `env` or, when one is given, over `real_env`. Message
// boxes are not shown: each is recorded and answered with the next of
// `answers` (IDNO when none is left).
struct Fixture {
  explicit Fixture(SettingsRecord record,
                   std::unique_ptr<Env> real_env = nullptr)
      : real(std::move(real_env)),
        settings(record),
        texts(record.language),
        fill(used()),
        extra(LoadExtraOptions(used())) {
    fill.BuildFillPool();
    controller = std::make_unique<MainController>(used(), settings, texts,
                                                  files, fill, extra);
    window =
        std::make_unique<MainWindow>(GetModuleHandleW(nullptr), *controller);
    window->SetMessageBox([this](HWND owner, const std::wstring& text,
                                 const std::wstring& caption, UINT flags) {
      asked.push_back({owner, text, caption, flags});
      if (while_asking) while_asking();
      if (answers.empty()) return IDNO;
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }

  Env& used() { return real ? *real : static_cast<Env&>(env); }
  HWND Control(int id) const { return window->Control(id); }
  // Lists `paths` as a drop of them would, and handles the window's
  // messages until the listing is done.
  void List(const std::vector<std::string>& paths);

  FakeEnv env;
  std::unique_ptr<Env> real;
  SettingsRecord settings;
  Texts texts;
  FileList files;
  FillPool fill;
  ExtraOptions extra;
  // The window goes first, and detaches the controller as it goes.
  std::unique_ptr<MainController> controller;
  std::unique_ptr<MainWindow> window;
  std::vector<AskedBox> asked;
  std::deque<int> answers;
  std::function<void()> while_asking;
};

// Handles the messages waiting for this thread.
inline void Pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Handles messages until `done` holds or `timeout_ms` have passed by the
// clock; true when `done` held.
inline bool PumpUntil(const std::function<bool()>& done,
                      DWORD timeout_ms = 10000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeout_ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  }
  return true;
}

inline void Fixture::List(const std::vector<std::string>& paths) {
  controller->ListPaths(paths, false);
  EXPECT_TRUE(PumpUntil([this] { return !controller->listing(); }));
}

inline std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

inline std::wstring StatusText(HWND status, int part) {
  const LRESULT length = SendMessageW(status, SB_GETTEXTLENGTHW, part, 0);
  std::wstring text(static_cast<size_t>(LOWORD(length)) + 1, L'\0');
  SendMessageW(status, SB_GETTEXTW, part,
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(LOWORD(length));
  return text;
}

inline std::wstring ItemText(HWND list, int item, int column) {
  wchar_t buffer[1024] = {};
  LVITEMW request{};
  request.iSubItem = column;
  request.pszText = buffer;
  request.cchTextMax = 1024;
  SendMessageW(list, LVM_GETITEMTEXTW, item,
               reinterpret_cast<LPARAM>(&request));
  return buffer;
}

inline int ItemCount(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

inline std::wstring ColumnHeader(HWND list, int column) {
  wchar_t buffer[256] = {};
  LVCOLUMNW request{};
  request.mask = LVCF_TEXT;
  request.pszText = buffer;
  request.cchTextMax = 256;
  SendMessageW(list, LVM_GETCOLUMNW, column,
               reinterpret_cast<LPARAM>(&request));
  return buffer;
}

inline std::wstring MenuText(HMENU menu, UINT command) {
  wchar_t buffer[256] = {};
  GetMenuStringW(menu, command, buffer, 256, MF_BYCOMMAND);
  return buffer;
}

inline bool MenuChecked(HMENU menu, UINT command) {
  return (GetMenuState(menu, command, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// A control's rectangle in the client coordinates of `parent`.
inline RECT ClientRect(HWND parent, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// An HDROP as the shell makes it: wide names after a DROPFILES header,
// each with its NUL, and one more NUL at the end. The receiver frees it.
inline HDROP MakeDrop(const std::vector<std::wstring>& names) {
  size_t chars = 1;
  for (const std::wstring& name : names) chars += name.size() + 1;
  const size_t bytes = sizeof(DROPFILES) + chars * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* text = reinterpret_cast<wchar_t*>(header + 1);
  for (const std::wstring& name : names) {
    std::copy(name.begin(), name.end(), text);
    text += name.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// Runs `steps` on the first dialog owned by `owner` once it is open (from
// within its modal loop); a dialog still open after 5 s is closed, so a
// test cannot hang on it.
struct PendingDialog {
  HWND owner = nullptr;
  std::function<void(HWND dialog)> steps;
  DWORD since = 0;
  UINT_PTR timer = 0;
};
inline PendingDialog pending_dialog;

struct DialogSearch {
  HWND owner;
  HWND found;
};

inline BOOL CALLBACK MatchOwnedDialog(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<DialogSearch*>(data);
  if (GetWindow(window, GW_OWNER) == s->owner && IsWindowVisible(window)) {
    s->found = window;
    return FALSE;
  }
  return TRUE;
}

inline HWND OwnedDialog(HWND owner) {
  DialogSearch search{owner, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), &MatchOwnedDialog,
                    reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline void CALLBACK PendingDialogTick(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND dialog = OwnedDialog(pending_dialog.owner);
  if (dialog != nullptr && pending_dialog.steps) {
    auto steps = std::move(pending_dialog.steps);
    pending_dialog.steps = nullptr;
    pending_dialog.since = GetTickCount();
    steps(dialog);
    return;
  }
  if (dialog != nullptr && GetTickCount() - pending_dialog.since > 5000) {
    SendMessageW(dialog, WM_CLOSE, 0, 0);
  }
  if (dialog == nullptr &&
      (!pending_dialog.steps || GetTickCount() - pending_dialog.since > 5000)) {
    pending_dialog.steps = nullptr;
    KillTimer(nullptr, timer);
  }
}

inline void WhenDialogOpens(HWND owner,
                            std::function<void(HWND dialog)> steps) {
  pending_dialog.owner = owner;
  pending_dialog.steps = std::move(steps);
  pending_dialog.since = GetTickCount();
  pending_dialog.timer = SetTimer(nullptr, 0, 20, &PendingDialogTick);
}

}  // namespace win32_test
}  // namespace quilvarden

#endif  // QUILVARDEN_UI_WIN32_WIN32_TEST_SUPPORT_H_
