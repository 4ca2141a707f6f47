// The program-wide state of one window in English with one pass, the main
// window's controller over it and a fake view attached, for tests that
// build a fresh one per case:
//
//   FakeEnv env;
//   ControllerWorld w(env);  // a thread worker of the controller's own
//   w.controller.ListPaths({"/a"}, false);

#ifndef QUILVARDEN_TEST_SUPPORT_CONTROLLER_WORLD_H_
#define QUILVARDEN_TEST_SUPPORT_CONTROLLER_WORLD_H_

#include <cstddef>

#include "core/controller/main_controller.h"
#include "core/engine/fill_pool.h"
#include "core/engine/kill_worker.h"
#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/filelist/path_table.h"
#include "core/settings/extra_options.h"
#include "core/settings/settings_record.h"
#include "core/texts/string_table.h"
#include "test_support/fake_main_view.h"

namespace quilvarden {

struct ControllerWorld {
  // `env` (and `worker`, when given) must outlive the world.
  explicit ControllerWorld(Env& env,
                           size_t capacity = PathTable::kDefaultCapacity,
                           KillWorker* worker = nullptr)
      : settings(EnglishOnePass()),
        files(capacity),
        fill(env),
        extra(LoadExtraOptions(env)),
        controller(env, settings, texts, files, fill, extra, worker) {
    fill.BuildFillPool();
    controller.Attach(view, nullptr);
    view.controller = &controller;
  }
  ~ControllerWorld() { controller.Detach(); }

  static SettingsRecord EnglishOnePass() {
    SettingsRecord record;
    record.language = Language::kEnglish;
    record.passes = 1;
    return record;
  }

  SettingsRecord settings;
  Texts texts{Language::kEnglish};
  FileList files;
  FillPool fill;
  ExtraOptions extra;
  FakeMainView view;
  MainController controller;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_CONTROLLER_WORLD_H_
