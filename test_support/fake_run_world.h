// A kill run over the in-memory Env together with everything it works on,
// for the engine's tests that build a fresh one for each case:
//
//   FakeRunWorld world;
//   auto& [env, settings, files, fill, view, run] = world;

#ifndef QUILVARDEN_TEST_SUPPORT_FAKE_RUN_WORLD_H_
#define QUILVARDEN_TEST_SUPPORT_FAKE_RUN_WORLD_H_

#include "core/engine/fill_pool.h"
#include "core/engine/kill_run.h"
#include "core/filelist/file_list.h"
#include "core/settings/settings_record.h"
#include "test_support/fake_env.h"
#include "test_support/fake_run_view.h"

namespace quilvarden {

struct FakeRunWorld {
  FakeEnv env;
  SettingsRecord settings;
  FileList files;
  FillPool fill{env};
  FakeRunView view;
  KillRun run{env, settings, files, fill, view};
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_FAKE_RUN_WORLD_H_
