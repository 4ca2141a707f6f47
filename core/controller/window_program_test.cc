#include "core/controller/window_program.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/settings_record.h"
#include "core/window/layout.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/fake_main_view.h"

namespace quilvarden {
namespace {

// A front end with a fake window: hand-offs succeed or fail as told, the
// event loop runs what was handed to Later and then what the test scripts,
// and each time what was posted until the listing is done.
class FakeHost : public WindowHost {
 public:
  bool hand_off_answer = true;
  bool window_can_open = true;
  std::vector<std::vector<std::string>> handed;
  std::function<void(std::vector<std::string>)> take;
  std::function<void()> session_ended;
  std::vector<std::function<void()>> later;
  // What the user does while the loop runs; then the window is closed.
  std::function<void()> in_loop;
  FakeMainView view;
  MainController* controller = nullptr;
  bool opened = false, closed_window = false;

  bool HandOff(const std::vector<std::string>& paths) override {
    handed.push_back(paths);
    return hand_off_answer;
  }
  bool OpenWindow(MainController& c) override {
    if (!window_can_open) return false;
    opened = true;
    controller = &c;
    view.controller = &c;
    c.Attach(view, nullptr);
    return true;
  }
  void ListenForHandOffs(
      std::function<void(std::vector<std::string>)> t) override {
    take = std::move(t);
  }
  void ListenForSessionEnd(std::function<void()> ended) override {
    session_ended = std::move(ended);
  }
  // The session ends as the Win32 window sees it: the controller closes the
  // window, then the host is told.
  void EndSession() {
    controller->EndSession();
    session_ended();
  }
  void Later(std::function<void()> task) override {
    later.push_back(std::move(task));
  }
  void RunUntilClosed() override {
    for (auto& task : later) task();
    // The loop runs what the walker posts, as the window's loop would.
    EXPECT_TRUE(view.FinishListing(*controller));
    if (in_loop) in_loop();
    EXPECT_TRUE(view.FinishListing(*controller));
    view.RequestClose();
  }
  void CloseWindow() override {
    closed_window = true;
    if (controller != nullptr) controller->Detach();
  }
};

class WindowProgramTest : public ::testing::Test {
 protected:
  WindowProgramTest() {
    SettingsRecord record;
    record.language = Language::kEnglish;
    record.passes = 1;
    record.oneInstance = 1;
    StoreSettings(env_, record);
    stored_before_ = env_.stored_options();
  }

  FakeEnv env_;
  FakeHost host_;
  std::optional<std::vector<uint8_t>> stored_before_;
};

// With one instance allowed and another running, a start without files
// ends at once and one with files hands them over; both end with exit code
// 0, open nothing and store nothing. A hand-off that fails opens a window
// of this start's own, which lists the files.
TEST_F(WindowProgramTest, SecondStartEndsOrHandsItsFilesOver) {
  env_.SetOtherInstanceRunning(true);
  {
    WindowProgram program(env_, host_);
    EXPECT_EQ(program.Start({}), kEarlyEndExitCode);
  }
  {
    WindowProgram program(env_, host_);
    EXPECT_EQ(program.Start({"/a"}), kEarlyEndExitCode);
  }
  EXPECT_EQ(host_.handed, (std::vector<std::vector<std::string>>{{"/a"}}));
  EXPECT_FALSE(host_.opened);
  EXPECT_EQ(env_.stored_options(), stored_before_);

  host_.hand_off_answer = false;
  env_.AddFile("/a", "abc");
  WindowProgram program(env_, host_);
  EXPECT_EQ(program.Start({"/a"}), std::nullopt);
  EXPECT_TRUE(host_.opened);
  // Listed from the event loop, once the window is up.
  EXPECT_EQ(program.program().files().size(), 0u);
  EXPECT_EQ(program.Exec(), kNormalEndExitCode);
  EXPECT_EQ(program.program().files().size(), 1u);
}

// A normal end stores the window's state once, after the loop, and ends
// with exit code 1; files handed over by later starts are listed as such.
TEST_F(WindowProgramTest, NormalEndStoresTheStateAndEndsWithOne) {
  env_.AddFile("/later", "abc");
  host_.view.closing_state.normal_inner = {10, 20, 640, 360};
  host_.view.closing_state.column_widths = {300, 118, 150};
  std::optional<std::vector<uint8_t>> stored_in_loop;
  host_.in_loop = [&] {
    host_.take({"/later"});
    stored_in_loop = env_.stored_options();
  };
  WindowProgram program(env_, host_);
  ASSERT_EQ(program.Start({}), std::nullopt);
  EXPECT_EQ(program.Exec(), kNormalEndExitCode);
  EXPECT_EQ(program.program().files().size(), 1u);
  EXPECT_EQ(stored_in_loop, stored_before_);
  SettingsRecord stored;
  ASSERT_TRUE(LoadSettings(env_, &stored));
  EXPECT_EQ(stored.windowLeft, 10);
  EXPECT_EQ(stored.windowWidth, 640);
  EXPECT_EQ(stored.columnWidths[0], 300);
}

// At the session's end the window's state is stored before the host lets
// the system go on, as the process may end right then; if it lives on, the
// loop ends with a normal end that stores nothing more.
TEST_F(WindowProgramTest, SessionEndStoresBeforeTheHostAnswers) {
  host_.view.closing_state.normal_inner = {10, 20, 640, 360};
  std::optional<SettingsRecord> stored_at_end;
  host_.in_loop = [&] {
    ASSERT_TRUE(host_.session_ended);
    host_.view.checked[kIdDeleteFiles] = true;  // ticked by the user
    host_.EndSession();
    SettingsRecord record;
    if (LoadSettings(env_, &record)) stored_at_end = record;
    env_.SetStoredOptions(std::nullopt);
  };
  WindowProgram program(env_, host_);
  ASSERT_EQ(program.Start({}), std::nullopt);
  EXPECT_EQ(program.Exec(), kNormalEndExitCode);
  ASSERT_TRUE(stored_at_end.has_value());
  EXPECT_EQ(stored_at_end->windowWidth, 640);
  EXPECT_EQ(stored_at_end->deleteFiles, 1);
  EXPECT_FALSE(env_.stored_options().has_value());
}

// A window that cannot be made ends the start with exit code 1 and stores
// nothing.
TEST_F(WindowProgramTest, NoWindowEndsWithOneAndStoresNothing) {
  host_.window_can_open = false;
  {
    WindowProgram program(env_, host_);
    EXPECT_EQ(program.Start({}), kNormalEndExitCode);
  }
  EXPECT_EQ(env_.stored_options(), stored_before_);
}

}  // namespace
}  // namespace quilvarden
