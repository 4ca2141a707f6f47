// Listing a large folder tree through a drop: the helper of list_tree.sh.
//
//   bench_list_tree make TREE FILES   creates TREE with FILES small files in
//                                     1 000 folders three levels deep
//   bench_list_tree deep TREE DEPTH   creates TREE with DEPTH folders "d",
//                                     one in the other, each holding one
//                                     small file "f"
//   bench_list_tree list TREE         drops TREE on the window's controller
//                                     over a window without a screen whose
//                                     event loop ticks every 5 ms, as a
//                                     drop onto the window is listed: the
//                                     walk on the walker's thread, the rows
//                                     added on this one. Prints one line:
//     rows=N ms=T longest_gap_ms=G ticks=K
//                                     G is the longest time between two
//                                     ticks of the loop while the drop was
//                                     listed, that is, the longest the
//                                     window did not answer.
//   bench_list_tree memory TREE       lists TREE on this thread alone
//                                     (AcceptDrop) and prints one line:
//     rows=N ms=T bytes_per_row=B path_bytes_per_row=P beyond_path=B-P
//
// Memory is what the allocator holds for the list after the drop (mallinfo2:
// chunks in use, their headers included, and mapped blocks), divided by the
// rows; the path's own bytes are reported apart. It counts the main arena
// only, which is why it is measured with no other thread.

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/controller/main_controller.h"
#include "core/controller/main_view.h"
#include "core/engine/fill_pool.h"
#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "core/settings/extra_options.h"
#include "core/texts/string_table.h"
#include "platform/posix/posix_env.h"

namespace quilvarden {
namespace {

using Clock = std::chrono::steady_clock;

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

bool MakeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

int MakeTree(const std::string& tree, long files) {
  if (!MakeFolder(tree)) {
    std::perror(tree.c_str());
    return 1;
  }
  constexpr int kFanOut = 10;  // 10 x 10 x 10 leaf folders
  constexpr int kLeaves = kFanOut * kFanOut * kFanOut;
  std::string content(200, 'q');
  long made = 0;
  for (int leaf = 0; leaf < kLeaves && made < files; ++leaf) {
    char folder[128];
    std::snprintf(folder, sizeof folder, "/project-%02d", leaf / 100);
    std::string path = tree + folder;
    MakeFolder(path);
    std::snprintf(folder, sizeof folder, "/module-%02d", leaf / 10 % 10);
    path += folder;
    MakeFolder(path);
    std::snprintf(folder, sizeof folder, "/src-%02d", leaf % 10);
    path += folder;
    if (!MakeFolder(path)) {
      std::perror(path.c_str());
      return 1;
    }
    const long in_leaf =
        (files - made + (kLeaves - leaf) - 1) / (kLeaves - leaf);
    for (long i = 0; i < in_leaf; ++i, ++made) {
      char name[64];
      std::snprintf(name, sizeof name, "/document_%06ld.txt", made);
      const std::string file = path + name;
      const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) {
        std::perror(file.c_str());
        return 1;
      }
      const size_t size = static_cast<size_t>(made % 200);
      if (write(fd, content.data(), size) != static_cast<ssize_t>(size)) {
        std::perror(file.c_str());
        close(fd);
        return 1;
      }
      close(fd);
    }
  }
  std::printf("made %ld files in %d folders under %s\n", made, kLeaves,
              tree.c_str());
  return 0;
}

// The chain is made through descriptors, one folder open at a time: no
// path call reaches past PATH_MAX.
int MakeDeep(const std::string& tree, long depth) {
  if (!MakeFolder(tree)) {
    std::perror(tree.c_str());
    return 1;
  }
  int fd = open(tree.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (long level = 1; level <= depth; ++level) {
    if (fd < 0 || (mkdirat(fd, "d", 0755) != 0 && errno != EEXIST)) {
      std::perror("mkdirat");
      return 1;
    }
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = next;
    const int file =
        openat(fd, "f", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || write(file, "deep", 4) != 4) {
      std::perror("f");
      return 1;
    }
    close(file);
  }
  if (fd >= 0) close(fd);
  std::printf("made %ld folders one in the other under %s\n", depth,
              tree.c_str());
  return 0;
}

// A main window without a screen: it draws nothing, answers every message
// box with its default, and keeps what is posted for the loop below.
class HeadlessView : public MainView {
 public:
  void SetControlText(int, const std::string&) override {}
  void SetColumnHeader(int, const std::string&) override {}
  void ShowTotals(const std::string&, const std::string&) override {
    ++totals_shown;
  }
  void ShowActivity(const std::string&) override {}
  void ShowMenu(Language, const std::vector<MenuEntry>&) override {}
  void SetMenuChecked(int, bool) override {}
  void ShowLanguage(Language) override {}
  void ShowControl(int, bool) override {}
  void EnableControl(int, bool) override {}
  bool IsChecked(int) override { return false; }
  void SetChecked(int, bool) override {}
  void ShowBar(int, const BarRange&) override {}
  bool Ask(const MessageRequest&) override {
    ++asked;
    return false;
  }
  bool UpdateMessage(const MessageRequest&) override { return false; }
  void StartTimer(ViewTimer timer, int) override {
    if (timer == ViewTimer::kProgressPoll) polling = true;
  }
  void StopTimer(ViewTimer timer) override {
    if (timer == ViewTimer::kProgressPoll) polling = false;
  }
  void OpenAbout(Language) override {}
  void RunOptionDialog(OptionDialogId, SettingsRecord*) override {}
  ClosingState ReadClosingState() override { return ClosingState(); }
  void RequestClose() override {}
  void Post(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(mu_);
    posted_.push_back(std::move(task));
    ready_.notify_all();
  }

  // Waits until something is posted or `until`, then runs what was posted
  // before this call began, as an event loop handles the events waiting.
  void RunPostedUntil(Clock::time_point until) {
    std::deque<std::function<void()>> tasks;
    {
      std::unique_lock<std::mutex> lock(mu_);
      ready_.wait_until(lock, until, [this] { return !posted_.empty(); });
      tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
  }

  int totals_shown = 0;
  int asked = 0;
  bool polling = false;

 private:
  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> posted_;
};

int ListTree(const std::string& tree) {
  PosixEnv env{PosixEnvOptions()};
  SettingsRecord settings;
  settings.language = Language::kEnglish;
  Texts texts(settings.language);
  FileList files;
  FillPool fill(env);
  ExtraOptions extra;
  HeadlessView view;
  MainController controller(env, settings, texts, files, fill, extra);
  controller.Attach(view, nullptr);

  constexpr auto kTick = std::chrono::milliseconds(5);
  constexpr int kPollEvery = 10;  // the 50 ms progress poll
  const Clock::time_point start = Clock::now();
  controller.ListPaths({tree}, false);
  Clock::time_point last_tick = Clock::now();
  Clock::duration longest_gap{};
  long ticks = 0;
  while (controller.listing()) {
    view.RunPostedUntil(last_tick + kTick);
    const Clock::time_point now = Clock::now();
    if (now - last_tick >= kTick) {
      longest_gap = std::max(longest_gap, now - last_tick);
      last_tick = now;
      if (++ticks % kPollEvery == 0 && view.polling) {
        controller.TimerFired(ViewTimer::kProgressPoll);
      }
    }
  }
  const Clock::time_point end = Clock::now();
  // The gap up to the end of the listing counts too.
  longest_gap = std::max(longest_gap, end - last_tick);

  const size_t rows = files.size();
  if (rows == 0 || view.asked != 0) {
    std::fprintf(stderr, "unexpected drop: %zu rows, %d messages\n", rows,
                 view.asked);
    return 1;
  }
  std::printf("rows=%zu ms=%.2f longest_gap_ms=%.2f ticks=%ld\n", rows,
              std::chrono::duration<double, std::milli>(end - start).count(),
              std::chrono::duration<double, std::milli>(longest_gap).count(),
              ticks);
  controller.Detach();
  return 0;
}

int ListMemory(const std::string& tree) {
  PosixEnv env{PosixEnvOptions()};
  const size_t heap_before = HeapInUse();
  FileList list;
  const Clock::time_point start = Clock::now();
  const DropReport report = AcceptDrop(env, list, {tree}, Language::kEnglish);
  const Clock::time_point end = Clock::now();
  const size_t heap_after = HeapInUse();

  const size_t rows = list.size();
  if (rows == 0 || report.AnyLeftOut()) {
    std::fprintf(
        stderr, "unexpected drop: %zu rows, %zu left out\n", rows,
        report.links + report.special + report.unreadable + report.missing);
    return 1;
  }
  uint64_t path_bytes = 0;
  for (size_t i = 0; i < rows; ++i) path_bytes += list.row(i).path.size();
  const double ms =
      std::chrono::duration<double, std::milli>(end - start).count();
  const double per_row =
      static_cast<double>(heap_after - heap_before) / static_cast<double>(rows);
  const double path_per_row =
      static_cast<double>(path_bytes) / static_cast<double>(rows);
  std::printf(
      "rows=%zu ms=%.2f bytes_per_row=%.1f path_bytes_per_row=%.1f "
      "beyond_path=%.1f\n",
      rows, ms, per_row, path_per_row, per_row - path_per_row);
  return 0;
}

}  // namespace
}  // namespace quilvarden

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "make") == 0) {
    return quilvarden::MakeTree(argv[2], std::atol(argv[3]));
  }
  if (argc == 4 && std::strcmp(argv[1], "deep") == 0) {
    return quilvarden::MakeDeep(argv[2], std::atol(argv[3]));
  }
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) {
    return quilvarden::ListTree(argv[2]);
  }
  if (argc == 3 && std::strcmp(argv[1], "memory") == 0) {
    return quilvarden::ListMemory(argv[2]);
  }
  std::fprintf(stderr,
               "usage: %s make TREE FILES\n"
               "       %s deep TREE DEPTH\n"
               "       %s list TREE\n"
               "       %s memory TREE\n",
               argv[0], argv[0], argv[0], argv[0]);
  return 2;
}
