// bench_window_answers: how the window answers while one large file is
// destroyed. Drops FILE and NEXT on a real (offscreen) main window, clicks
// "K I L L" and answers Yes, then measures, until the run has stopped:
//
//   longest_gap_ms   the longest time between two ticks of a 5 ms timer,
//                    that is, the longest the event loop did not run;
//   stop_latency_ms  from a click on "STOP", made by another thread
//                    STOP_AFTER_MS after the run started (as a user's click
//                    reaches the window's queue whatever the window does),
//                    until the run no longer runs;
//   write_stop_ms    from that click until the last file data this process
//                    handed to the kernel (/proc/self/io wchar growing by
//                    more than 64 KiB between two ticks);
//   next_touched     1 when NEXT was changed after the click on STOP.
//
//   bench_window_answers [-n PASSES] [-s STOP_AFTER_MS] FILE NEXT
//
// Prints one line "longest_gap_ms=G stop_latency_ms=L write_stop_ms=W
// next_touched=T".

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/filelist/file_list.h"
#include "core/settings/settings_record.h"
#include "core/texts/string_table.h"
#include "core/window/layout.h"
#include "platform/posix/posix_env.h"
#include "ui/qt/main_window.h"

namespace quilvarden {
namespace {

// The time NEXT was last changed, in nanoseconds.
int64_t ChangeTime(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

// Bytes this process has handed to write calls so far.
long long BytesWritten() {
  std::FILE* io = std::fopen("/proc/self/io", "r");
  if (io == nullptr) return -1;
  long long value = -1;
  char line[128];
  while (std::fgets(line, sizeof line, io) != nullptr) {
    if (std::sscanf(line, "wchar: %lld", &value) == 1) break;
  }
  std::fclose(io);
  return value;
}

int Main(int argc, char** argv) {
  int passes = 3;
  int stop_after_ms = 3000;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc) {
      passes = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "-s") == 0 && i + 1 < argc) {
      stop_after_ms = std::atoi(argv[++i]);
    } else {
      paths.emplace_back(argv[i]);
    }
  }
  if (paths.size() != 2 || passes < 1 || stop_after_ms < 0) return 2;
  const int64_t next_before = ChangeTime(paths[1]);

  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  // A state folder of its own: the user's settings are not touched.
  char state[] = "/tmp/qv-window-bench.XXXXXX";
  if (::mkdtemp(state) == nullptr) return 2;
  PosixEnvOptions options;
  options.config_folder = std::string(state) + "/config";
  options.runtime_folder = std::string(state) + "/run";
  PosixEnv env(options);

  SettingsRecord settings;
  settings.language = Language::kEnglish;
  settings.passes = passes;
  settings.columnWidths = {407, 118, 103};
  Texts texts(settings.language);
  FileList files;
  FillPool fill(env);
  fill.SetOddWordMaskFromTickCount();
  fill.BuildFillPool();
  // The read-back check is off, as on a first start.
  ExtraOptions extra;
  MainController controller(env, settings, texts, files, fill, extra);
  MainWindow window(controller);
  window.ShowPlaced();
  window.Controller().ListPaths(paths, false);
  // The walk runs off the window's thread: its rows come through the loop.
  while (window.Controller().listing()) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  if (files.size() != 2) return 2;

  QElapsedTimer clock;
  clock.start();
  // Answers the start confirmation.
  QTimer answerer;
  answerer.setInterval(5);
  QObject::connect(&answerer, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && box->button(QMessageBox::Yes) != nullptr) {
      box->button(QMessageBox::Yes)->click();
    }
  });
  answerer.start();

  std::atomic<int64_t> clicked_ms{-1};
  std::thread clicker;
  int64_t last_tick = -1;
  int64_t longest_gap = 0;
  int64_t stopped_ms = -1;
  long long last_written = -1;
  int64_t last_write_ms = -1;  // the tick that first saw the last write
  bool started = false;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const int64_t now = clock.elapsed();
    const bool running = window.Controller().run().running();
    if (!started && running) {
      started = true;
      last_tick = now;
      QWidget* stop = window.Control(kIdStop);
      clicker = std::thread([&, stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(stop_after_ms));
        clicked_ms = clock.elapsed();
        QMetaObject::invokeMethod(stop, "click", Qt::QueuedConnection);
      });
      return;
    }
    if (!started) return;
    longest_gap = std::max(longest_gap, now - last_tick);
    last_tick = now;
    const long long written = BytesWritten();
    // The event loop's own wake-ups write a few bytes; file data comes in
    // chunks far larger.
    if (written - last_written > 65536) last_write_ms = now;
    last_written = written;
    if (!running) {
      // Stopped, or ended before the click with the file destroyed whole.
      stopped_ms = now;
      QApplication::quit();
    }
  });
  ticker.start();
  QTimer::singleShot(
      0, [&] { static_cast<QPushButton*>(window.Control(kIdKill))->click(); });
  QApplication::exec();
  if (clicker.joinable()) clicker.join();

  const int64_t latency = clicked_ms >= 0 ? stopped_ms - clicked_ms : -1;
  const int64_t write_stop =
      clicked_ms >= 0 ? std::max<int64_t>(0, last_write_ms - clicked_ms) : -1;
  const bool next_touched = ChangeTime(paths[1]) != next_before;
  std::printf(
      "longest_gap_ms=%lld stop_latency_ms=%lld write_stop_ms=%lld "
      "next_touched=%d\n",
      static_cast<long long>(longest_gap), static_cast<long long>(latency),
      static_cast<long long>(write_stop), next_touched ? 1 : 0);
  std::fflush(stdout);
  std::error_code ignored;
  std::filesystem::remove_all(state, ignored);
  return 0;
}

}  // namespace
}  // namespace quilvarden

int main(int argc, char** argv) { return quilvarden::Main(argc, argv); }
