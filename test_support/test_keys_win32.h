// The registry keys that Windows tests make for their settings, all below
// HKCU and HKLM "Software\Tessmark\QuilvardenTests", and their removal.

#ifndef QUILVARDEN_TEST_SUPPORT_TEST_KEYS_WIN32_H_
#define QUILVARDEN_TEST_SUPPORT_TEST_KEYS_WIN32_H_

#include <string>

#include "platform/win32/windows_api.h"

namespace quilvarden {

constexpr wchar_t kTestKeysParent[] = L"Software\\Tessmark\\QuilvardenTests";

// Removes `key` (below kTestKeysParent) with everything in it under HKCU and
// HKLM, then its parents QuilvardenTests and Tessmark while no one else has
// a key below them: RegDeleteKeyW never deletes a key that has subkeys.
inline void RemoveTestKey(const std::wstring& key) {
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    RegDeleteTreeW(root, key.c_str());
    RegDeleteKeyW(root, key.c_str());
    std::wstring parent = key;
    for (int up = 0; up < 2; ++up) {
      parent.resize(parent.rfind(L'\\'));
      if (RegDeleteKeyW(root, parent.c_str()) != ERROR_SUCCESS) break;
    }
  }
}

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_TEST_KEYS_WIN32_H_
