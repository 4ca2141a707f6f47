// bench_kill_files: destroys the given files and folders with the real kill
// run, as the window would after a drop and a confirmed "K I L L", but
// without a window: each file on the worker thread, its outcome handed back
// to the main thread as the window gets it. Timer ticks are handled at once.
// Prints nothing, or with -t the run's own time.
//
//   bench_kill_files [-n PASSES] [-u] [-v] [-t] PATH...
//
// -n sets the number of overwrite passes (default 1); -u deletes the files
// after renaming them; -v reads each file back after its last pass
// ("Verify after writing"); -t prints "run_ns=N", the time from the confirmed
// start of the run to its end, without the listing before it. Exit status: 0
// when every listed file was filled (and deleted with -u), 1 when some file was
// not, 2 for a usage error.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine/fill_pool.h"
#include "core/engine/headless_run.h"
#include "core/engine/kill_run.h"
#include "core/engine/kill_worker.h"
#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "core/settings/settings_record.h"
#include "platform/posix/posix_env.h"

namespace quilvarden {
namespace {

int Main(int argc, char** argv) {
  int passes = 1;
  bool delete_files = false;
  bool print_time = false;
  bool verify = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0) {
      delete_files = true;
    } else if (std::strcmp(argv[i], "-t") == 0) {
      print_time = true;
    } else if (std::strcmp(argv[i], "-v") == 0) {
      verify = true;
    } else if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc) {
      passes = std::atoi(argv[++i]);
      if (passes < 1) return 2;
    } else {
      paths.emplace_back(argv[i]);
    }
  }
  if (paths.empty()) return 2;

  PosixEnv env(PosixEnvOptions::FromProcessEnvironment());
  FillPool fill(env);
  fill.SetOddWordMaskFromTickCount();
  SettingsRecord settings;
  settings.language = Language::kEnglish;
  settings.passes = passes;
  fill.BuildFillPool();
  FileList files;
  AcceptDrop(env, files, paths, settings.language);
  const size_t listed = files.size();

  HeadlessRunView view(/*process_read_only=*/false, delete_files);
  PostedTasks queue;
  ThreadKillWorker worker(env, fill, queue);
  KillRun run(env, settings, files, fill, view, &worker);
  run.SetVerifyAfterWriting(verify);
  const auto start = std::chrono::steady_clock::now();
  if (!run.StartKillRun()) return listed == 0 ? 1 : 2;
  DriveKillRun(run, view, queue);
  if (print_time) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::printf("run_ns=%lld\n", static_cast<long long>(ns));
  }

  if (delete_files) return files.size() == 0 ? 0 : 1;
  for (size_t i = 0; i < files.size(); ++i) {
    if (files.row(i).status != RowStatus::kFilled) return 1;
  }
  return 0;
}

}  // namespace
}  // namespace quilvarden

int main(int argc, char** argv) { return quilvarden::Main(argc, argv); }
