// bench_list_window: how the real main window (offscreen) answers while a
// dropped tree is listed. Shows the window, lists TREE as a drop of it, and
// measures, until the listing is done and its rows are in the window's
// list:
//
//   ms              from the drop to the end of the listing;
//   longest_gap_ms  the longest time between two ticks of a 5 ms timer,
//                   that is, the longest the event loop did not run.
//
//   bench_list_window TREE
//
// Prints one line "rows=N ms=T longest_gap_ms=G view_rows=V".

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/engine/fill_pool.h"
#include "core/filelist/file_list.h"
#include "core/settings/extra_options.h"
#include "core/settings/settings_record.h"
#include "core/texts/string_table.h"
#include "core/window/layout.h"
#include "platform/posix/posix_env.h"
#include "ui/qt/main_window.h"

namespace quilvarden {
namespace {

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s TREE\n", argv[0]);
    return 2;
  }
  const std::string tree = argv[1];
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  // A state folder of its own: the user's settings are not touched.
  char state[] = "/tmp/qv-list-window.XXXXXX";
  if (::mkdtemp(state) == nullptr) return 2;
  PosixEnvOptions options;
  options.config_folder = std::string(state) + "/config";
  options.runtime_folder = std::string(state) + "/run";
  PosixEnv env(options);

  SettingsRecord settings;
  settings.language = Language::kEnglish;
  settings.passes = 1;
  settings.columnWidths = {407, 118, 103};
  Texts texts(settings.language);
  FileList files;
  FillPool fill(env);
  ExtraOptions extra;
  MainController controller(env, settings, texts, files, fill, extra);
  MainWindow window(controller);
  window.ShowPlaced();
  auto* list = static_cast<QTableView*>(window.Control(kIdFileList));

  QElapsedTimer clock;
  int64_t last_tick = -1;
  int64_t longest_gap = 0;
  int64_t done_ms = -1;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const int64_t now = clock.elapsed();
    if (last_tick >= 0) longest_gap = std::max(longest_gap, now - last_tick);
    last_tick = now;
    if (done_ms < 0 && !controller.listing()) {
      done_ms = now;
      QApplication::quit();
    }
  });
  QTimer::singleShot(0, [&] {
    clock.start();
    last_tick = 0;
    ticker.start();
    controller.ListPaths({tree}, false);
  });
  QApplication::exec();

  std::printf("rows=%zu ms=%lld longest_gap_ms=%lld view_rows=%d\n",
              files.size(), static_cast<long long>(done_ms),
              static_cast<long long>(longest_gap), list->model()->rowCount());
  std::fflush(stdout);
  std::error_code ignored;
  std::filesystem::remove_all(state, ignored);
  return files.size() > 0 ? 0 : 1;
}

}  // namespace
}  // namespace quilvarden

int main(int argc, char** argv) { return quilvarden::Main(argc, argv); }
