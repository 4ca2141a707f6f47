#include "platform/win32/win_holders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/win_beneath.h"
#include "test_support/real_folder.h"

namespace quilvarden {
namespace {

TEST(RestartManagerNameTest, TheExtendedPrefixGoes) {
  const struct {
    const wchar_t* final_name;
    const wchar_t* name;
  } kCases[] = {
      {L"\\\\?\\C:\\d\\f.txt", L"C:\\d\\f.txt"},
      {L"\\\\?\\UNC\\server\\share\\f", L"\\\\server\\share\\f"},
      {L"\\\\?\\Volume{1234}\\f", L"\\\\?\\Volume{1234}\\f"},
      {L"C:\\plain", L"C:\\plain"},
      {L"\\\\?\\C:", L"\\\\?\\C:"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(RestartManagerName(c.final_name), c.name)
        << WideToUtf8(c.final_name);
  }
}

RM_PROCESS_INFO Process(DWORD pid, const std::wstring& name) {
  RM_PROCESS_INFO info = {};
  info.Process.dwProcessId = pid;
  name.copy(info.strAppName, CCH_RM_MAX_APP_NAME + 1);
  return info;
}

// Each other process once, by process id, named in UTF-8; a name that
// fills the whole field (no NUL) is taken as far as the field goes.
TEST(ReportOfProcessesTest, OthersOnceEachInOrderOfProcessId) {
  const std::wstring full(CCH_RM_MAX_APP_NAME + 1, L'x');
  const std::vector<RM_PROCESS_INFO> list = {
      Process(30, L"\u0420\u0435\u0434\u0430\u043a\u0442\u043e\u0440"),
      Process(7, L"self"),
      Process(12, full),
      Process(30, L"again"),
  };
  const HolderReport report = ReportOfProcesses(list.data(), list.size(), 7);
  EXPECT_FALSE(report.some_hidden);
  ASSERT_EQ(report.holders.size(), 2u);
  EXPECT_EQ(report.holders[0].pid, 12u);
  EXPECT_EQ(report.holders[0].name, std::string(full.size(), 'x'));
  EXPECT_EQ(report.holders[1].pid, 30u);
  EXPECT_EQ(report.holders[1].name, "Редактор");
}

// On Windows the file is asked about by the name it has when found again as
// listed, and this process's own handle is never reported; under Wine,
// whose Restart Manager finds nobody, there is no answer. A file no longer
// there as listed gives no answer either.
TEST(WinEnvHoldersTest, ThisProcessIsNoHolderAndAFileGoneIsNoAnswer) {
  RealFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.At("held");
  ASSERT_TRUE(folder.WriteFile(path, "content"));
  Env& env = folder.env();
  FileInfo info;
  ASSERT_EQ(env.GetInfo(path, &info), FsStatus::kOk);
  const FileLocation where{folder.path() + "\\", "held", info.id};
  HolderReport report;
  {
    const OtherHolder holder(path, OtherHolder::Kind::kOpen);
    EXPECT_EQ(env.FindHolders(where, &report), !RunsUnderWine());
    EXPECT_TRUE(report.holders.empty());
  }
  ASSERT_TRUE(folder.RemoveFile(path));
  report.some_hidden = true;
  EXPECT_FALSE(env.FindHolders(where, &report));
  EXPECT_TRUE(report.holders.empty());
  EXPECT_FALSE(report.some_hidden);
}

}  // namespace
}  // namespace quilvarden
