// A real race on real files: the worker thread writes hundreds of small
// files while the window's thread removes rows and clicks STOP at random
// moments. Whatever the moment, the files changed are exactly the rows that
// report a result, and a removed row's file is never touched.

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/window/layout.h"
#include "gtest/gtest.h"
#include "test_support/controller_world.h"
#include "test_support/real_folder.h"

namespace quilvarden {
namespace {

constexpr int kFiles = 150;

std::string NameOf(int i) {
  char name[16];
  std::snprintf(name, sizeof(name), "f%03d", i);
  return name;
}
std::string ContentOf(int i) { return "the content of file " + NameOf(i); }

bool Processed(RowStatus status) {
  return status != RowStatus::kQueued && status != RowStatus::kProcessing;
}

TEST(RemovalRaceTest, FilesChangedAreExactlyTheRowsWithAResult) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RealFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) {
      paths.push_back(folder.At(NameOf(i)));
      ASSERT_TRUE(folder.WriteFile(paths.back(), ContentOf(i)));
    }
    ControllerWorld w(folder.env());
    FakeMainView& view = w.view;
    FileList& files = w.files;
    MainController& controller = w.controller;
    controller.ListPaths(paths, false);
    ASSERT_TRUE(view.FinishListing(controller));
    ASSERT_EQ(files.size(), paths.size());

    std::mt19937 random(seed);
    std::set<std::string> removed;
    view.answers.push_back(true);
    controller.Command(kIdKill);
    const bool stops = seed % 2 == 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(60);
    KillRun& run = controller.run();
    while (run.running() || run.in_flight()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline);
      view.RunPosted();
      view.Fire(ViewTimer::kRunTick);
      const unsigned roll = random() % 100;
      // The Delete key on a row ahead of the one being written: just after
      // it, or further on, past the small files already started with it.
      const size_t ahead = 1 + (roll % 2 == 0 ? 0 : random() % 96);
      if (roll < 20 && run.position() + ahead < files.size()) {
        const size_t index = run.position() + ahead;
        const std::string path = files.row(index).path;
        controller.RemoveRow(index);
        if (files.size() <= index || files.row(index).path != path) {
          removed.insert(path);
        }
      } else if (stops && roll == 20 && files.size() > 0 && random() % 4 == 0) {
        controller.Command(kIdStop);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    }

    size_t results = 0;
    for (size_t i = 0; i < files.size(); ++i) {
      if (Processed(files.row(i).status)) ++results;
    }
    size_t changed = 0;
    for (int i = 0; i < kFiles; ++i) {
      const auto content = folder.ReadFile(paths[i]);
      const bool untouched = content.has_value() && *content == ContentOf(i);
      if (!untouched) ++changed;
      if (removed.count(paths[i]) != 0) {
        EXPECT_TRUE(untouched) << paths[i] << " was removed from the list";
      }
    }
    EXPECT_EQ(changed, results);
    EXPECT_FALSE(removed.empty());
    for (size_t i = 0; i < files.size(); ++i) {
      if (files.row(i).status == RowStatus::kQueued) {
        EXPECT_EQ(folder.ReadFile(files.row(i).path).value_or(""),
                  ContentOf(std::stoi(
                      files.row(i).path.substr(files.row(i).path.size() - 3))));
      }
    }
  }
}

}  // namespace
}  // namespace quilvarden
