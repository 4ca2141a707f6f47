// Rows learn the storage of their file when they are listed, one look per
// file system and drop.

#include <string>

#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "gtest/gtest.h"
#include "test_support/fake_env.h"

namespace quilvarden {
namespace {

TEST(DropStorageTest, EachRowCarriesItsFileSystemsStorage) {
  FakeEnv env;
  env.AddFile("/home/u/plain", "1");
  env.AddMount("/net");
  env.AddFile("/net/a", "22");
  env.AddFile("/net/deep/b", "333");
  env.AddMount("/ssd");
  env.AddFile("/ssd/c", "4444");
  env.SetStorage("/net/a", kStorageNetwork);
  env.SetStorage("/ssd/c", kStorageCopyOnWrite | kStorageFlash);
  FileList list;
  AcceptDrop(env, list, {"/home/u/plain", "/net", "/ssd/c"},
             Language::kEnglish);
  ASSERT_EQ(list.size(), 4u);
  struct {
    const char* path;
    uint8_t storage;
  } const kExpected[] = {
      {"/home/u/plain", 0},
      {"/net/a", kStorageNetwork},
      {"/net/deep/b", kStorageNetwork},
      {"/ssd/c", kStorageCopyOnWrite | kStorageFlash},
  };
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list.row(i).path, kExpected[i].path);
    EXPECT_EQ(list.row(i).origin.storage, kExpected[i].storage)
        << kExpected[i].path;
  }
  // One look per file system: the walk of /net asked once for two files.
  EXPECT_EQ(env.storage_calls(), 3);
  EXPECT_EQ(list.StorageRowCounts(), (StorageCounts{1, 2, 0, 1}));

  list.RemoveRow(1);
  EXPECT_EQ(list.StorageRowCounts(), (StorageCounts{1, 1, 0, 1}));
}

}  // namespace
}  // namespace quilvarden
