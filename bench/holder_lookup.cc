// bench_holder_lookup: the cost of finding who holds the files of many busy
// rows, when one other process holds every one of them open. Makes FILES
// files in a fresh folder under $TMPDIR (default /tmp), starts a child that
// opens them all, turns every row busy in the real holder lookup (one row
// every PACE microseconds, 0: all at once, as a run over files that are all
// held makes them) and waits until each row's holders are known. Prints the
// CPU time this process spent on it (both threads), the wall time and the
// number of looks through /proc; then the CPU time of FindHolders asked
// about the first SAMPLE files one by one, as the lookup asked before it
// looked at many files at once, scaled to FILES; then, as a peer, the CPU
// time of `fuser` (psmisc) asked about the same files in one call. This is
// a measurement, not a test: it exits 0 once every row's holders are known
// and name the child, 1 otherwise.
//
//   bench_holder_lookup [FILES [PACE [SAMPLE]]]    (3000, 0, 100)

#include "core/engine/holder_lookup.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/kill_worker.h"
#include "core/filelist/file_list.h"
#include "platform/posix/posix_env.h"
#include "test_support/forwarding_env.h"

extern char** environ;

namespace quilvarden {
namespace {

double Seconds(const struct timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

// The CPU time (user and system) of this process so far, all threads.
double OwnCpu() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Counts the looks made through it.
class CountingEnv : public ForwardingEnv {
 public:
  explicit CountingEnv(Env& real) : ForwardingEnv(real) {}
  void FindHoldersOfEach(const std::vector<FileLocation>& files,
                         std::vector<HolderAnswer>* answers) override {
    ++looks;
    ForwardingEnv::FindHoldersOfEach(files, answers);
  }
  std::atomic<int> looks{0};
};

// A child that holds every one of `paths` open until `release` is closed;
// its pid, or -1.
pid_t HoldAll(const std::vector<std::string>& paths, int* release) {
  int ready[2], wait_end[2];
  if (pipe(ready) != 0 || pipe(wait_end) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    close(wait_end[1]);
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    char byte = 'y';
    for (const std::string& path : paths) {
      if (open(path.c_str(), O_RDONLY | O_CLOEXEC) < 0) byte = 'n';
    }
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    while (read(wait_end[0], &byte, 1) < 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(wait_end[0]);
  char byte = 'n';
  const bool held = read(ready[0], &byte, 1) == 1 && byte == 'y';
  close(ready[0]);
  *release = wait_end[1];
  if (!held) {
    close(wait_end[1]);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// The CPU time of `fuser -s PATHS...`, or -1 when it could not be run.
double FuserCpu(const std::vector<std::string>& paths) {
  std::vector<char*> argv;
  std::string name = "fuser", quiet = "-s";
  argv.push_back(name.data());
  argv.push_back(quiet.data());
  std::vector<std::string> copies(paths);
  for (std::string& path : copies) argv.push_back(path.data());
  argv.push_back(nullptr);
  // What it cannot look into it tells on its error output, line by line.
  posix_spawn_file_actions_t quiet_errors;
  posix_spawn_file_actions_init(&quiet_errors);
  posix_spawn_file_actions_addopen(&quiet_errors, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, "fuser", &quiet_errors, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet_errors);
  if (spawned != 0) return -1;
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) == 127) {
    return -1;
  }
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

int Main(int argc, char** argv) {
  const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 3000;
  const long pace_us = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
  const size_t sample = std::min<size_t>(
      count, argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 100);
  const char* tmp = std::getenv("TMPDIR");
  std::string folder =
      std::string(tmp != nullptr ? tmp : "/tmp") + "/qv-holders-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return 1;

  std::vector<std::string> paths;
  std::vector<FileRow> rows;
  for (size_t i = 0; i < count; ++i) {
    const std::string name = "f" + std::to_string(i);
    const std::string path = folder + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    struct stat st;
    fstat(fd, &st);
    close(fd);
    FileRow row;
    row.path = path;
    row.origin.root_length = folder.size() + 1;
    row.origin.id = {static_cast<uint64_t>(st.st_dev),
                     static_cast<uint64_t>(st.st_ino)};
    row.status = RowStatus::kBusy;
    paths.push_back(path);
    rows.push_back(row);
  }
  int release = -1;
  const pid_t holder = HoldAll(paths, &release);
  bool right = holder > 0;

  PosixEnv posix{PosixEnvOptions()};
  CountingEnv env(posix);
  double lookup_cpu = 0, lookup_wall = 0, one_cpu = 0, fuser_cpu = -1;
  if (right) {
    PostedTasks ui;
    HolderLookup lookup(env, ui);
    size_t found = 0;
    lookup.SetFound([&](const FileId&) { ++found; });
    const double cpu_before = OwnCpu();
    const auto wall_before = std::chrono::steady_clock::now();
    for (const FileRow& row : rows) {
      lookup.RowChanged(row);
      if (pace_us > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(pace_us));
      }
    }
    while (found < rows.size()) ui.RunOne();
    lookup_cpu = OwnCpu() - cpu_before;
    lookup_wall = std::chrono::duration<double>(
                      std::chrono::steady_clock::now() - wall_before)
                      .count();
    for (const FileRow& row : rows) {
      const HoldersKnown known = lookup.Known(row);
      right = right && known.report != nullptr &&
              known.report->holders.size() == 1 &&
              known.report->holders[0].pid == static_cast<uint64_t>(holder);
    }

    const double one_before = OwnCpu();
    for (size_t i = 0; i < sample; ++i) {
      HolderReport report;
      posix.FindHolders(LocationOf(rows[i]), &report);
    }
    one_cpu = OwnCpu() - one_before;
    fuser_cpu = FuserCpu(paths);
  }
  if (release >= 0) close(release);
  if (holder > 0) waitpid(holder, nullptr, 0);
  for (const std::string& path : paths) unlink(path.c_str());
  rmdir(folder.c_str());

  std::printf(
      "rows=%zu pace_us=%ld looks=%d lookup_cpu_s=%.3f "
      "lookup_wall_s=%.3f\n",
      rows.size(), pace_us, env.looks.load(), lookup_cpu, lookup_wall);
  if (sample > 0) {
    std::printf("one_by_one: %zu files cpu_s=%.3f, for %zu files ~%.1f s\n",
                sample, one_cpu, rows.size(),
                one_cpu * static_cast<double>(rows.size()) /
                    static_cast<double>(sample));
  }
  if (fuser_cpu >= 0) {
    std::printf("fuser -s, %zu files in one call: cpu_s=%.3f\n", rows.size(),
                fuser_cpu);
  }
  if (!right) std::printf("FAILED: not every row names the holder\n");
  return right ? 0 : 1;
}

}  // namespace
}  // namespace quilvarden

int main(int argc, char** argv) { return quilvarden::Main(argc, argv); }
