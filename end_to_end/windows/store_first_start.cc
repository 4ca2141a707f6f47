// Makes a first start's settings record and stores it as the program does,
// through the Windows Env with its real keys. registry_record.sh then reads
// the stored value back with Wine's reg tool.

#include "core/settings/settings_record.h"
#include "gtest/gtest.h"
#include "platform/win32/win_env.h"

namespace quilvarden {
namespace {

TEST(FirstStart, StoresItsRecord) {
  WinEnv env;
  SettingsRecord record;
  ASSERT_FALSE(LoadSettings(env, &record)) << "a record was stored already";
  StoreSettings(env, record);
  SettingsRecord next;
  ASSERT_TRUE(LoadSettings(env, &next));
  EXPECT_EQ(EncodeSettings(next), EncodeSettings(record));
}

}  // namespace
}  // namespace quilvarden
