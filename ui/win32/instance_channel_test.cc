// The hand-off of a second start to the running instance's window.

#include "ui/win32/instance_channel.h"

#include <string>
#include <vector>

#include "core/program/hand_off_message.h"
#include "gtest/gtest.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_test_support.h"

namespace quilvarden {
namespace win32_test {
namespace {

// Bypasses the encoder and the sender's size check so that a test can choose the tag and the
// bytes; the result is WindowProc's own answer.
LRESULT SendRaw(HWND to, ULONG_PTR tag, const std::string& bytes) {
  COPYDATASTRUCT data{};
  data.dwData = tag;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = const_cast<char*>(bytes.data());
  return SendMessageW(to, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

TEST(InstanceChannelTest, PathsArriveWithTheirBytesAfterTheAnswer) {
  // With no running instance there is nobody to hand to.
  EXPECT_FALSE(SendPathsToRunningInstance({"C:\\a"}));

  std::vector<std::vector<std::string>> received;
  InstanceReceiver receiver;
  ASSERT_TRUE(receiver.Listen(GetModuleHandleW(nullptr),
                              [&](std::vector<std::string> paths) {
                                received.push_back(std::move(paths));
                              }));
  // Cyrillic, a character outside the 16-bit range and the three-byte form of a lone surrogate,
  // which is not valid UTF-8: the paths must come through byte for byte.
  const std::vector<std::string> paths = {u8"C:\\Жук.txt", u8"C:\\\U0001F600",
                                          std::string("\xED\xA0\x80", 3)};
  ASSERT_TRUE(SendPathsToRunningInstance(paths));
  // Delivered from the receiver's own loop, not within the send.
  EXPECT_TRUE(received.empty());
  Pump();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], paths);

  // Another tag, a malformed or a cut message: refused, nothing delivered.
  const std::string whole = EncodePathsMessage(paths);
  // The bytes are a valid message here, so the tag alone causes the refusal.
  EXPECT_EQ(SendRaw(receiver.hwnd(), 0x1234, whole), FALSE);
  EXPECT_EQ(SendRaw(receiver.hwnd(), kHandOffCopyDataTag, "garbage!"), FALSE);
  EXPECT_EQ(SendRaw(receiver.hwnd(), kHandOffCopyDataTag,
                    whole.substr(0, whole.size() - 1)),
            FALSE);
  // Pumped again so that a wrongly queued message would show as a second entry.
  Pump();
  EXPECT_EQ(received.size(), 1u);
}

TEST(InstanceChannelTest, HandedFilesWaitForTheNextRun) {
  Fixture f(FirstStartRecord(Language::kEnglish));
  f.env.AddFile("/d/a", "aaaa");
  f.env.AddFile("/d/b", "bbbb");
  ASSERT_TRUE(f.window->Create());
  InstanceReceiver receiver;
  ASSERT_TRUE(receiver.Listen(GetModuleHandleW(nullptr),
                              [&](std::vector<std::string> paths) {
                                f.controller->ListPaths(paths, true);
                              }));
  f.List({"/d/a"});
  f.answers = {IDYES};
  SendMessageW(f.Control(kIdKill), BM_CLICK, 0, 0);
  // The click is handled within SendMessageW and nothing is pumped between it and this send, so
  // the delivery waits for PumpUntil below.
  ASSERT_TRUE(SendPathsToRunningInstance({"/d/b"}));
  // Both conditions are needed: the status part tells that the run is over, the controller that no
  // listing is still going on.
  ASSERT_TRUE(PumpUntil([&] {
    return StatusText(f.Control(kIdStatusBar), 2) == L"Done." &&
           !f.controller->listing();
  }));
  // The row of the finished file stays beside the new one, while /d/b itself keeps its content.
  EXPECT_EQ(ItemCount(f.Control(kIdFileList)), 2);
  EXPECT_EQ(f.env.Content("/d/b"), "bbbb");
  EXPECT_FALSE(f.env.Exists("/d/a"));
}

}  // namespace
}  // namespace win32_test
}  // namespace quilvarden
