// The registry keys that Windows tests make for their settings, all below
// HKCU and HKLM "Software\Tessmark\QuilvardenTests", and their removal.

#ifndef QUILVARDEN_TEST_SUPPORT_TEST_KEYS_WIN32_H_
#define QUILVARDEN_TEST_SUPPORT_TEST_KEYS_WIN32_H_

#include <string>

#include "platform/win32/windows_api.h"

namespace quilvarden {

constexpr wchar_t kTestKeysParent[] = L"Software\\Tessmark\\QuilvardenTests";

// Removes `key` (below kTestKeysParent) with everything in it under HKCU and
// HKLM. The parents stay while tests run: one removed while another test
// makes a key below it would fail that test (ERROR_KEY_DELETED). The end
// of the test session removes them (scripts/wine_prefix.sh).
inline void RemoveTestKey(const std::wstring& key) {
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    RegDeleteTreeW(root, key.c_str());
    RegDeleteKeyW(root, key.c_str());
  }
}

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_TEST_KEYS_WIN32_H_
