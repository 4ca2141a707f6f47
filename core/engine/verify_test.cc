// "Verify after writing": a file counts as filled only when what its device
// gives back is the last pass; a device that keeps other bytes, a read that
// fails and a stop during the read-back all keep the file's name.

#include <string>

#include "core/engine/kill_job.h"
#include "core/engine/kill_run.h"
#include "core/engine/overwrite_passes.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"
#include "test_support/fake_run_test.h"
#include "test_support/fake_run_view.h"
#include "test_support/listed_location.h"

namespace quilvarden {
namespace {

class VerifyTest : public FakeRunTest {
 protected:
  VerifyTest() {
    settings_.passes = 2;
    view_.delete_box = true;
    run_.SetVerifyAfterWriting(true);
  }
};

// Sizes around the read-back's chunk and the pass block, so a comparison
// that loses its place in the block, skips the message or stops after the
// first chunk shows.
TEST_F(VerifyTest, AFileReadBackAsWrittenGoesOnToTheDelete) {
  const std::string kMessage = "This file was killed.";
  std::copy(kMessage.begin(), kMessage.end(), settings_.funnyMessage.begin());
  settings_.funnyMessageLength = static_cast<uint8_t>(kMessage.size());
  const size_t kSizes[] = {1, 10, FillPool::kBlockBytes + 7,
                           kReadBackChunk + FillPool::kBlockBytes / 2};
  for (size_t size : kSizes) {
    const std::string path = "/d/f" + std::to_string(size);
    List(path, std::string(size, 'x'));
    env_.FailWrites(path, WriteFault{});  // counts only
  }
  Run();
  EXPECT_EQ(files_.size(), 0u);  // every row deleted
  for (size_t size : kSizes) {
    EXPECT_FALSE(env_.Exists("/d/f" + std::to_string(size))) << size;
  }
}

TEST_F(VerifyTest, BytesTheDeviceChangedKeepTheFileAndItsName) {
  const size_t kSize = kReadBackChunk + 100;
  // Changed bytes at the start, in the middle of a block, and in the last
  // chunk's tail.
  for (uint64_t at : {uint64_t{0}, uint64_t{70000}, uint64_t{kSize - 1}}) {
    const std::string path = "/d/f" + std::to_string(at);
    List(path, std::string(kSize, 'x'));
    WriteFault fault;
    fault.corrupt_at = at;
    env_.FailWrites(path, fault);
  }
  Run();
  ASSERT_EQ(files_.size(), 3u);
  for (size_t i = 0; i < files_.size(); ++i) {
    EXPECT_EQ(files_.row(i).status, RowStatus::kVerifyFailed) << i;
    EXPECT_TRUE(env_.Exists(files_.row(i).path)) << files_.row(i).path;
  }
  EXPECT_EQ(StatusText(Language::kEnglish, RowStatus::kVerifyFailed),
            "Verify failed");
  EXPECT_EQ(StatusText(Language::kRussian, RowStatus::kVerifyFailed),
            "Проверка не пройдена");
}

TEST_F(VerifyTest, WithoutTheCheckTheSameDeviceShowsFilled) {
  run_.SetVerifyAfterWriting(false);
  view_.delete_box = false;
  List("/d/f", std::string(1000, 'x'));
  WriteFault fault;
  fault.corrupt_at = 500;
  env_.FailWrites("/d/f", fault);
  Run();
  ASSERT_EQ(files_.size(), 1u);
  EXPECT_EQ(files_.row(0).status, RowStatus::kFilled);
}

TEST_F(VerifyTest, AFileThatCannotBeReadBackFailsTheCheck) {
  // Its content is not held: the fake cannot read it back.
  env_.AddSizedFile("/d/big", 1 << 20);
  ASSERT_EQ(files_.AddFileRow("/d/big", 0, 1 << 20, settings_.language,
                              OriginOf(env_, "/d/big")),
            AddResult::kAdded);
  Run();
  ASSERT_EQ(files_.size(), 1u);
  EXPECT_EQ(files_.row(0).status, RowStatus::kVerifyFailed);
  EXPECT_TRUE(env_.Exists("/d/big"));
}

TEST(OverwritePassesVerifyTest, AStopDuringTheReadBackStopsTheFile) {
  FakeEnv env;
  FillPool fill(env);
  fill.BuildFillPool();
  env.AddFile("/f", std::string(3 * kReadBackChunk, 'x'));
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(env.OpenForOverwrite(ListedAt(env, "/f"), &file), FsStatus::kOk);
  // Yes to every write of the one pass, then no after the first chunk
  // read back.
  const int writes = static_cast<int>(
      3 * kReadBackChunk / (kCopiesPerWrite * FillPool::kBlockBytes));
  int asked = 0;
  const OverwriteResult result = OverwritePasses(
      *file, fill, 1, "", {}, [&] { return ++asked <= writes; }, true);
  EXPECT_EQ(result.stage, OverwriteStage::kStopped);
  EXPECT_EQ(asked, writes + 1);
  EXPECT_EQ(env.OpenHandles("/f"), 0);
}

// Where every old block was overwritten in place, the device itself is read
// at the file's blocks: a device that holds the last pass verifies the file
// on the device; one that holds other bytes fails the check and the file
// keeps its name; one that cannot be read leaves the check through the file
// system as it was. Where the passes landed elsewhere, the device is not
// read at all.
TEST_F(VerifyTest, TheDeviceItselfIsReadWhereThePassesLandedInPlace) {
  struct {
    const char* name;
    FakeEnv::FakeDevice device;
    bool moved;
    DeviceRead read;
    RowStatus status;  // kQueued: deleted, the row left the list
  } const cases[] = {
      {"holds the last pass", FakeEnv::FakeDevice::kHolds, false,
       DeviceRead::kMatched, RowStatus::kQueued},
      {"holds other bytes", FakeEnv::FakeDevice::kStale, false,
       DeviceRead::kDiffered, RowStatus::kVerifyFailed},
      {"cannot be read", FakeEnv::FakeDevice::kUnreadable, false,
       DeviceRead::kUnreadable, RowStatus::kQueued},
      {"moved: not read", FakeEnv::FakeDevice::kHolds, true,
       DeviceRead::kUnreadable, RowStatus::kOldContentMayRemain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnv env;
    FillPool fill(env);
    fill.BuildFillPool();
    const std::string content(FillPool::kBlockBytes * 3 + 5, 'x');
    env.AddFile("/d/f", content);
    env.SetDevice("/d/f", c.device);
    if (c.moved) {
      FileLayout before, after;
      before.extents.push_back(FileExtent{0, 4096, content.size(), 0});
      after.extents.push_back(FileExtent{0, 1 << 20, content.size(), 0});
      env.SetLayouts("/d/f", {before, after});
    }
    KillJob job;
    job.row.path = "/d/f";
    job.row.origin = OriginOf(env, "/d/f");
    job.passes = 2;
    job.delete_files = true;
    job.verify = true;
    const KillJobOutcome outcome = RunKillJob(env, fill, job, PassProgress());
    EXPECT_EQ(outcome.device.device_read, c.read);
    if (c.status == RowStatus::kQueued) {
      EXPECT_TRUE(outcome.deleted);
    } else {
      EXPECT_FALSE(outcome.deleted);
      EXPECT_EQ(outcome.status, c.status);
    }
    EXPECT_EQ(env.Exists("/d/f"), c.status == RowStatus::kVerifyFailed);
  }
}

}  // namespace
}  // namespace quilvarden
