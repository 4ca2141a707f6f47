// The report of a run on real files whose names are hard to write down: a
// line break, bytes that are not UTF-8, a path of 4 000 bytes. Each comes
// back from the saved JSON byte for byte, beside the name it now has.

#include <chrono>
#include <string>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/report/json_test_util.h"
#include "core/report/run_report.h"
#include "core/window/layout.h"
#include "core/window/menu_commands.h"
#include "gtest/gtest.h"
#include "test_support/controller_world.h"
#include "test_support/listed_location.h"
#include "test_support/real_folder.h"

namespace quilvarden {
namespace {

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(
        static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The exact bytes of the name under `key` of `entry`.
std::string NameOf(const JsonValue& entry, const std::string& key) {
  return entry.Has(key + "_hex") ? FromHex(entry[key + "_hex"].text)
                                 : entry[key].text;
}

TEST(ReportRealFilesTest, OddNamesComeBackFromTheSavedJsonByteForByte) {
  RealFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const bool posix = folder.env().path_style() == PathStyle::kPosix;
  std::vector<std::string> paths = {folder.At("plain.txt"),
                                    folder.At("Жук.txt")};
  if (posix) {
    paths.push_back(folder.At("line\nbreak"));
    paths.push_back(folder.At("caf\xE9-\xFF"));
    // Folders of 250-byte names down to a path of 4 000 bytes.
    std::string deep = folder.At("");
    while (deep.size() + 251 < 4000 - 20) deep += "/" + std::string(250, 'd');
    ASSERT_TRUE(folder.MakeFolders(deep));
    deep += "/" + std::string(4000 - deep.size() - 1, 'f');
    ASSERT_EQ(deep.size(), 4000u);
    paths.push_back(deep);
  }
  for (const std::string& path : paths) {
    ASSERT_TRUE(folder.WriteFile(path, "content")) << path;
  }
  // What a filled file shows on this file system.
  const std::string filled(
      StatusKey(FilledStatusAt(folder.env(), paths.front())));
  ControllerWorld w(folder.env());
  w.controller.ListPaths(paths, false);
  ASSERT_TRUE(w.view.FinishListing(w.controller));
  ASSERT_EQ(w.files.size(), paths.size());

  w.view.answers.push_back(true);
  w.controller.Command(kIdKill);
  KillRun& run = w.controller.run();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (run.running() || run.in_flight()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    w.view.Fire(ViewTimer::kRunTick);
    if (run.in_flight()) w.view.WaitPosted();
    w.view.RunPosted();
  }

  const std::string target = folder.At("report.json");
  w.view.save_answers.push_back({target, 1});
  w.controller.Command(kCommandSaveReport);
  const std::optional<std::string> saved = folder.ReadFile(target);
  ASSERT_TRUE(saved.has_value());
  JsonValue json;
  std::string error;
  ASSERT_TRUE(JsonReader::Read(*saved, &json, &error)) << error;
  const JsonValue& entries = json["files"];
  ASSERT_EQ(entries.items.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i].substr(0, 200));
    EXPECT_EQ(NameOf(entries[i], "path"), paths[i]);
    EXPECT_EQ(entries[i]["status"].text, filled);
    // Without "Delete files" the file keeps its new name, which its row
    // shows.
    EXPECT_EQ(NameOf(entries[i], "new_path"), w.files.row(i).path);
    EXPECT_TRUE(folder.ReadFile(w.files.row(i).path).has_value());
  }
}

}  // namespace
}  // namespace quilvarden
