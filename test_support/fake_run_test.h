// A test fixture over a kill run on the in-memory Env, its jobs run inline
// on the test's thread: the run and everything it works on (English texts,
// one pass, the fill pool built), with how a test lists files, runs them to
// the end and reads what reached the Env. A fixture derives from it and
// sets its own passes and check boxes.

#ifndef QUILVARDEN_TEST_SUPPORT_FAKE_RUN_TEST_H_
#define QUILVARDEN_TEST_SUPPORT_FAKE_RUN_TEST_H_

#include <string>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/kill_run.h"
#include "core/filelist/file_list.h"
#include "core/settings/settings_record.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/fake_run_view.h"
#include "test_support/listed_location.h"

namespace quilvarden {

class FakeRunTest : public ::testing::Test {
 protected:
  FakeRunTest() {
    settings_.language = Language::kEnglish;
    settings_.passes = 1;
    fill_.BuildFillPool();
  }

  // Adds a file of `content` at `path` (read-only when asked) and lists it
  // as the next row.
  void List(const std::string& path, const std::string& content,
            bool read_only = false) {
    env_.AddFile(path, content);
    if (read_only) env_.SetReadOnly(path, true);
    ASSERT_EQ(
        files_.AddFileRow(path, read_only ? kAttrReadOnly : 0, content.size(),
                          settings_.language, OriginOf(env_, path)),
        AddResult::kAdded);
  }

  // "K I L L", confirmed, then the run tick until the run arms it no more.
  void Run() {
    ASSERT_TRUE(run_.StartKillRun());
    RunToEnd();
  }

  // Fires the run tick until the run arms it no more.
  void RunToEnd() {
    for (int guard = 0; view_.armed && guard < 10000; ++guard) {
      run_.KillTimerTick();
    }
  }

  // The paths of the Env's events of kind `op`, in order; for a rename, the
  // new name.
  std::vector<std::string> EventPaths(FakeOp op) const {
    std::vector<std::string> paths;
    for (const FakeEvent& e : env_.events()) {
      if (e.op == op) paths.push_back(op == FakeOp::kRename ? e.to : e.path);
    }
    return paths;
  }

  FakeEnv env_;
  SettingsRecord settings_;
  FileList files_;
  FillPool fill_{env_};
  FakeRunView view_;
  KillRun run_{env_, settings_, files_, fill_, view_};
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_FAKE_RUN_TEST_H_
