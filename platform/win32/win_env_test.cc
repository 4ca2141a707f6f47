#include "platform/win32/win_env.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/win32/win_beneath.h"
#include "platform/win32/windows_api.h"

namespace quilvarden {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr wchar_t kTestParent[] = L"Software\\Tessmark\\QuilvardenTests";

// A user key and a machine key of the test's own, both under
// HKEY_CURRENT_USER, removed at the end.
class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() {
    base_ = std::wstring(kTestParent) + L"\\env-" +
            std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter_);
    options_.user_root = HKEY_CURRENT_USER;
    options_.user_key = base_ + L"\\user";
    options_.machine_root = HKEY_CURRENT_USER;
    options_.machine_key = base_ + L"\\machine";
  }
  ~RegistryTest() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, base_.c_str());
  }

  // Sets the value Options under HKCU\`key` with registry type `type`.
  static void Put(const std::wstring& key, const Bytes& bytes,
                  DWORD type = REG_BINARY) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(h, kOptionsValueName, 0, type, bytes.data(),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(h);
  }

  // The value Options under HKCU\`key` and its type, or false.
  static bool Get(const std::wstring& key, Bytes* bytes, DWORD* type) {
    BYTE buffer[512];
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), kOptionsValueName,
                     RRF_RT_ANY, type, buffer, &size) != ERROR_SUCCESS) {
      return false;
    }
    bytes->assign(buffer, buffer + size);
    return true;
  }

  static Bytes Record(uint8_t fill, size_t size = 108) {
    return Bytes(size, fill);
  }

  static Bytes Read(WinEnv& env, size_t capacity = 108) {
    Bytes value = {0xEE};
    if (!env.ReadOptions(capacity, &value)) {
      EXPECT_TRUE(value.empty());
      return {0xFF, 0xFF};  // no value
    }
    return value;
  }

  std::wstring base_;
  WinEnvOptions options_;
  static int counter_;
};
int RegistryTest::counter_ = 0;

const Bytes kNone = {0xFF, 0xFF};

TEST_F(RegistryTest, NothingStoredReadsAsNone) {
  WinEnv env(options_);
  EXPECT_EQ(Read(env), kNone);
}

TEST_F(RegistryTest, StoreGoesToTheMachineKeyAsBinaryAndReadsBack) {
  WinEnv env(options_);
  Bytes record = Record(0);
  for (size_t i = 0; i < record.size(); ++i)
    record[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(env.WriteOptions(record.data(), record.size()));
  Bytes stored;
  DWORD type = 0;
  ASSERT_TRUE(Get(options_.machine_key, &stored, &type));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(stored, record);
  Bytes ignored;
  EXPECT_FALSE(Get(options_.user_key, &ignored, &type));
  WinEnv next(options_);
  EXPECT_EQ(Read(next), record);
}

// Which value a start reads, by what the user's and the machine's keys hold.
TEST_F(RegistryTest, UserValueComesFirstWhenItCanBeRead) {
  struct Case {
    const char* what;
    Bytes user;  // empty: none stored
    Bytes machine;
    Bytes read;
  } cases[] = {
      {"user only", Record(1), {}, Record(1)},
      {"machine only", {}, Record(2), Record(2)},
      {"both: the user's", Record(1), Record(2), Record(1)},
      {"user's too long: the machine's", Record(1, 109), Record(2), Record(2)},
      {"both too long", Record(1, 109), Record(2, 200), kNone},
      {"a short value as it is", Record(3, 21), Record(2), Record(3, 21)},
  };
  for (const Case& c : cases) {
    RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str());
    if (!c.user.empty()) Put(options_.user_key, c.user);
    if (!c.machine.empty()) Put(options_.machine_key, c.machine);
    WinEnv env(options_);
    EXPECT_EQ(Read(env), c.read) << c.what;
  }
}

TEST_F(RegistryTest, ValueOfAnyTypeAndSizeIsTakenAsBytes) {
  Put(options_.machine_key, {'a', 'b', 'c'}, REG_SZ);
  WinEnv env(options_);
  EXPECT_EQ(Read(env), (Bytes{'a', 'b', 'c'}));
  Put(options_.machine_key, {}, REG_BINARY);
  EXPECT_EQ(Read(env), Bytes{});
  EXPECT_EQ(Read(env, 0), Bytes{});
  Put(options_.machine_key, {1});
  EXPECT_EQ(Read(env, 0), kNone);
}

// A store to the machine's key takes away an older user value, which the
// next start would otherwise read in its place.
TEST_F(RegistryTest, StoreToTheMachineKeyIsWhatTheNextStartReads) {
  Put(options_.user_key, Record(1));
  WinEnv env(options_);
  const Bytes record = Record(9);
  ASSERT_TRUE(env.WriteOptions(record.data(), record.size()));
  Bytes ignored;
  DWORD type = 0;
  EXPECT_FALSE(Get(options_.user_key, &ignored, &type));
  WinEnv next(options_);
  EXPECT_EQ(Read(next), record);
}

// Where the machine's key refuses the store (an ordinary user and
// HKEY_LOCAL_MACHINE on Windows), the record goes to the user's key and the
// next start reads it from there. Wine lets every user write
// HKEY_LOCAL_MACHINE and ignores a handle's access rights when a subkey is
// created; here the refusal is the registry's own: a lasting key may not be
// made below a volatile one.
TEST_F(RegistryTest, RefusedMachineStoreGoesToTheUserKey) {
  // The keys above it are lasting ones: a key that creating makes on its
  // way takes the options of the last.
  Put(options_.user_key + L"\\unused", {0});
  HKEY volatile_key = nullptr;
  const std::wstring volatile_name = base_ + L"\\volatile";
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, volatile_name.c_str(), 0,
                            nullptr, REG_OPTION_VOLATILE, KEY_READ, nullptr,
                            &volatile_key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(volatile_key);
  WinEnvOptions options = options_;
  options.machine_key = volatile_name + L"\\machine";
  WinEnv env(options);
  const Bytes record = Record(5);
  EXPECT_TRUE(env.WriteOptions(record.data(), record.size()));
  Bytes stored;
  DWORD type = 0;
  EXPECT_FALSE(Get(options.machine_key, &stored, &type))
      << "the machine store was not refused";
  ASSERT_TRUE(Get(options_.user_key, &stored, &type));
  EXPECT_EQ(stored, record);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  WinEnv next(options);
  EXPECT_EQ(Read(next), record);
}

TEST(InstanceMarkerTest, NameLivesWhileAnyInstanceLives) {
  WinEnvOptions options;
  options.mutex_name =
      L"QuilvardenTests-marker-" + std::to_wstring(GetCurrentProcessId());
  auto first = std::make_unique<WinEnv>(options);
  EXPECT_FALSE(first->CreateInstanceMarker());
  EXPECT_FALSE(first->CreateInstanceMarker()) << "a second call answers alike";
  EXPECT_EQ(first->InstanceFolder(), "") << "a mutex is in no folder";
  auto second = std::make_unique<WinEnv>(options);
  EXPECT_TRUE(second->CreateInstanceMarker());
  first.reset();
  auto third = std::make_unique<WinEnv>(options);
  EXPECT_TRUE(third->CreateInstanceMarker());
  second.reset();
  third.reset();
  WinEnv fourth(options);
  EXPECT_FALSE(fourth.CreateInstanceMarker());
}

TEST(InstanceMarkerTest, HoldsTheProgramsMutexName) {
  const wchar_t kName[] = L"TessmarkQuilvardenIsAlreadyRunning";
  {
    WinEnv env;
    env.CreateInstanceMarker();
    const HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, kName);
    EXPECT_NE(h, nullptr);
    if (h != nullptr) CloseHandle(h);
  }
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, kName), nullptr);
}

TEST(ClockTest, TickCountIsTheSystems) {
  WinEnv env;
  const DWORD before = GetTickCount();
  const uint32_t tick = env.TickCount();
  const DWORD after = GetTickCount();
  EXPECT_LE(static_cast<uint32_t>(tick - before),
            static_cast<uint32_t>(after - before));
}

// Run once in the test session's own locale and once under ru_RU.UTF-8;
// QV_EXPECTED_LANGID (hexadecimal) says what the locale must give.
TEST(LanguageTest, IdentifiersFollowTheLocale) {
  const char* expected = std::getenv("QV_EXPECTED_LANGID");
  if (expected == nullptr) GTEST_SKIP() << "QV_EXPECTED_LANGID is not set";
  const auto id = static_cast<uint16_t>(std::strtoul(expected, nullptr, 16));
  WinEnv env;
  EXPECT_EQ(env.UserDefaultLangId(), id);
  EXPECT_EQ(env.SystemDefaultLangId(), id);
  if (id == 0x0419) {
    EXPECT_EQ(GetACP(), 1251u) << "the ANSI code page of Russian Windows";
  }
}

// The form in which each path reaches the W functions: every absolute
// path prefixed, trailing dots and spaces kept, "." and ".." taken back as
// Win32 does, and a relative path made absolute under the current folder.
TEST(FileSystemTest, PathsReachWin32PrefixedAndExact) {
  wchar_t saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows"));
  struct Case {
    const char* path;
    const wchar_t* wide;  // null: refused
  } cases[] = {
      {"C:\\d\\both.", L"\\\\?\\C:\\d\\both."},
      {"C:\\d\\both \\", L"\\\\?\\C:\\d\\both "},
      {"C:\\", L"\\\\?\\C:\\"},
      {"C:/d//e/./f", L"\\\\?\\C:\\d\\e\\f"},
      {"C:\\d\\..\\..\\e", L"\\\\?\\C:\\e"},
      {"\\\\server\\share\\d", L"\\\\?\\UNC\\server\\share\\d"},
      {"\\\\?\\C:\\d\\f.", L"\\\\?\\C:\\d\\f."},
      {"system32\\x.", L"\\\\?\\C:\\windows\\system32\\x."},
      {"\\top", L"\\\\?\\C:\\top"},
      {"C:rel", L"C:rel"},
      {"C:\\\xC3\xA9\xE2\x82\xAC", L"\\\\?\\C:\\\u00E9\u20AC"},
      {"C:\\\xED\xA0\x80", L"\\\\?\\C:\\\xD800"},
      {"C:\\\xFF", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::wstring wide;
    EXPECT_EQ(WideFilePath(c.path, &wide), c.wide != nullptr) << c.path;
    if (c.wide != nullptr) {
      EXPECT_EQ(wide, c.wide) << c.path;
    }
  }
  SetCurrentDirectoryW(saved);
}

TEST(FileSystemTest, Win32ErrorsMapOntoTheCoresOutcomes) {
  struct Case {
    DWORD error;
    FsStatus status;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, FsStatus::kNotFound},
      {ERROR_PATH_NOT_FOUND, FsStatus::kNotFound},
      {ERROR_DIRECTORY, FsStatus::kNotFound},
      {ERROR_ACCESS_DENIED, FsStatus::kAccessDenied},
      {ERROR_WRITE_PROTECT, FsStatus::kAccessDenied},
      {ERROR_SHARING_VIOLATION, FsStatus::kBusy},
      {ERROR_LOCK_VIOLATION, FsStatus::kBusy},
      {ERROR_ALREADY_EXISTS, FsStatus::kExists},
      {ERROR_FILE_EXISTS, FsStatus::kExists},
      {ERROR_DISK_FULL, FsStatus::kIoError},
      {ERROR_CRC, FsStatus::kIoError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusOfWin32Error(c.error), c.status) << c.error;
  }
}

}  // namespace
}  // namespace quilvarden
