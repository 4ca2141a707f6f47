// The read-back of an opened file and the storage of a listed one, against
// the system's own Env on real files and against FakeEnv, so the fake the
// kill tests rely on reads back as the real system does.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "test_support/env_contract.h"
#include "test_support/env_printers.h"

namespace quilvarden {
namespace {

class EnvReadBack : public EnvContract {};

TEST_P(EnvReadBack, WhatWasWrittenAndSyncedReadsBackUntilTheClose) {
  b_->File(P("f"), "abcdefghij");
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(P("f"), &file), FsStatus::kOk);
  const uint8_t block[] = {'x', 'y', 'z'};
  ASSERT_EQ(file->WriteCopiesAt(0, block, 3, 3), FsStatus::kOk);
  ASSERT_EQ(file->Sync(), FsStatus::kOk);
  uint8_t got[10] = {};
  EXPECT_EQ(file->ReadBackAt(0, got, 10), FsStatus::kIoError)
      << "before BeginReadBack";
  ASSERT_EQ(file->BeginReadBack(), FsStatus::kOk);
  ASSERT_EQ(file->ReadBackAt(0, got, 10), FsStatus::kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 10), "xyzxyzxyzj");
  ASSERT_EQ(file->ReadBackAt(7, got, 3), FsStatus::kOk);
  // Bytes 7 to 9: the end of the third copy, then the byte it left.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 3), "yzj");
  // Past the end is a failure, never a short success.
  EXPECT_EQ(file->ReadBackAt(8, got, 3), FsStatus::kIoError);
  EXPECT_EQ(file->Close(), FsStatus::kOk);
  EXPECT_EQ(file->ReadBackAt(0, got, 1), FsStatus::kIoError) << "after Close";
  EXPECT_EQ(file->BeginReadBack(), FsStatus::kIoError) << "after Close";
}

TEST_P(EnvReadBack, StorageIsToldOnlyForTheListedFile) {
  b_->File(P("f"), "x");
  FileLocation other = L(P("f"));
  other.id.inode += 1000;
  EXPECT_EQ(b_->env().StorageAt(other), 0);
  FileLocation missing = L(P("f"));
  missing.below += "-gone";
  EXPECT_EQ(b_->env().StorageAt(missing), 0);
}

INSTANTIATE_TEST_SUITE_P(Envs, EnvReadBack,
                         ::testing::Values(kRealBackendName, "fake"),
                         [](const auto& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace quilvarden
