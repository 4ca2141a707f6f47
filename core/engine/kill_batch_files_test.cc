// Batches over real files: a run of many small files deleted costs about
// two flushes per batch where the file system offers one flush for all,
// and one sync per pass per file where it does not; kept files keep their
// size and take their names in list order.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/kill_run.h"
#include "core/engine/kill_worker.h"
#include "gtest/gtest.h"
#include "test_support/fake_run_view.h"
#include "test_support/forwarding_env.h"
#include "test_support/listed_location.h"
#include "test_support/real_folder.h"

namespace quilvarden {
namespace {

// The real Env, counting the syncs its opened files are asked for.
class CountingEnv : public ForwardingEnv {
 public:
  using ForwardingEnv::ForwardingEnv;
  std::atomic<int> file_syncs{0};
  std::atomic<int> folder_syncs{0};  // SyncFolder and synced removes
  std::atomic<int> shared_syncs{0};
  std::atomic<bool> shared_offered{false};

 private:
  class Counting : public ForwardingOverwriteFile {
   public:
    Counting(std::unique_ptr<OverwriteFile> inner, CountingEnv* env)
        : ForwardingOverwriteFile(std::move(inner)), env_(env) {
      if (CanSyncFileSystem()) env_->shared_offered = true;
    }
    FsStatus Sync() override {
      ++env_->file_syncs;
      return ForwardingOverwriteFile::Sync();
    }
    FsStatus SyncFolder() override {
      ++env_->folder_syncs;
      return ForwardingOverwriteFile::SyncFolder();
    }
    FsStatus Remove() override {
      ++env_->folder_syncs;
      return ForwardingOverwriteFile::Remove();
    }
    FsStatus SyncFileSystem() override {
      ++env_->shared_syncs;
      return ForwardingOverwriteFile::SyncFileSystem();
    }

   private:
    CountingEnv* env_;
  };
  std::unique_ptr<OverwriteFile> Wrap(
      std::unique_ptr<OverwriteFile> inner) override {
    return std::make_unique<Counting>(std::move(inner), this);
  }
};

struct Ran {
  FileList files;
  std::vector<std::string> paths;
  // What a filled file shows on the test folder's file system (see
  // FilledStatusAt): where it cannot tell, a deleted file's row stays.
  RowStatus filled = RowStatus::kFilled;
};

// Lists `count` files of 4 KiB in `folder` and runs them through the worker
// thread with `passes` passes, deleting them when `delete_files`.
void RunFiles(RealFolder& folder, CountingEnv& env, int count, int passes,
              bool delete_files, Ran* ran) {
  SettingsRecord settings;
  settings.language = Language::kEnglish;
  settings.passes = passes;
  for (int i = 0; i < count; ++i) {
    const std::string path = folder.At("s" + std::to_string(1000 + i));
    ASSERT_TRUE(folder.WriteFile(path, std::string(4096, 'x')));
    FileInfo info;
    ASSERT_EQ(env.GetInfo(path, &info), FsStatus::kOk);
    ran->files.AddFileRow(path, info.attributes, info.size, settings.language,
                          OriginOf(env, path));
    ran->paths.push_back(path);
  }
  ran->filled = FilledStatusAt(folder.env(), ran->paths.front());
  FillPool fill(env);
  fill.BuildFillPool();
  FakeRunView view;
  view.delete_box = delete_files;
  PostedTasks queue;
  ThreadKillWorker worker(env, fill, queue);
  KillRun run(env, settings, ran->files, fill, view, &worker);
  ASSERT_TRUE(run.StartKillRun());
  while (run.running() || run.in_flight()) {
    run.KillTimerTick();
    if (run.in_flight()) queue.RunOneWithin(50);
  }
}

TEST(KillBatchFilesTest, DeletedSmallFilesShareTheirFlushes) {
  RealFolder folder;
  ASSERT_FALSE(folder.path().empty());
  CountingEnv env(folder.env());
  constexpr int kCount = 200;
  Ran ran;
  RunFiles(folder, env, kCount, 1, /*delete_files=*/true, &ran);
  EXPECT_EQ(ran.files.size(),
            ran.filled == RowStatus::kFilled ? 0u : size_t{kCount});
  for (const std::string& path : ran.paths) {
    EXPECT_FALSE(folder.ReadFile(path).has_value()) << path;
  }
  if (env.shared_offered) {
    // Two flushes a batch, and batches of more than a few files; a file
    // that found no queued file after it (the queue is filled by the
    // window's thread) ran alone with its own syncs.
    EXPECT_LT(env.shared_syncs + env.file_syncs + env.folder_syncs, kCount / 4);
  } else {
    EXPECT_EQ(env.file_syncs, kCount);
    EXPECT_EQ(env.shared_syncs, 0);
  }
}

TEST(KillBatchFilesTest, KeptSmallFilesKeepTheirSizeAndTakeNamesInOrder) {
  RealFolder folder;
  ASSERT_FALSE(folder.path().empty());
  CountingEnv env(folder.env());
  constexpr int kCount = 80;
  Ran ran;
  RunFiles(folder, env, kCount, 2, /*delete_files=*/false, &ran);
  ASSERT_EQ(ran.files.size(), static_cast<size_t>(kCount));
  for (size_t i = 0; i < ran.files.size(); ++i) {
    const FileRow& row = ran.files.row(i);
    EXPECT_EQ(row.status, ran.filled) << row.path;
    char name[9];
    std::snprintf(name, sizeof name, "%08x", static_cast<unsigned>(i + 1));
    EXPECT_EQ(row.path, folder.At(name));
    const auto content = folder.ReadFile(row.path);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->size(), 4096u);
    EXPECT_EQ(content->find("xxxxxxxx"), std::string::npos) << row.path;
  }
  if (env.shared_offered) {
    EXPECT_LT(env.file_syncs, kCount / 4);
  } else {
    EXPECT_EQ(env.file_syncs, 2 * kCount);
  }
}

}  // namespace
}  // namespace quilvarden
