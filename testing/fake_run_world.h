// A kill run over the in-memory Env together with everything it works on,
// for the engine's tests that build a fresh one for each case:
//
//   FakeRunWorld world;
//   auto& [env, settings, files, fill, view, run] = world;

#ifndef QUILVARDEN_TESTING_FAKE_RUN_WORLD_H_
#define QUILVARDEN_TESTING_FAKE_RUN_WORLD_H_

#include "core/engine/fill_pool.h"
#include "core/engine/kill_run.h"
#include "core/filelist/file_list.h"
#include "core/shell/settings_record.h"
#include "testing/fake_env.h"
#include "testing/fake_run_view.h"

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

#endif  // QUILVARDEN_TESTING_FAKE_RUN_WORLD_H_
