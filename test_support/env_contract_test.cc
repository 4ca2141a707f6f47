// The same file-system cases against the system's own Env on real files
// (PosixEnv, or WinEnv under Windows) and against FakeEnv, so that the fake
// answers every call as the real thing does.

#include "test_support/env_contract.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/env.h"
#include "test_support/env_printers.h"
#include "test_support/fake_env.h"

namespace quilvarden {
namespace {

using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;
using Feature = Backend::Feature;

// Every Env tells its own path style: the system's own Env the system's,
// the fake the one it was made with. A location whose components are
// joined in that style reaches its file.
TEST_P(EnvContract, EachEnvTellsItsOwnPathStyle) {
  if (std::string(GetParam()) == "fake") {
    EXPECT_EQ(b_->env().path_style(), PathStyle::kPosix);
    EXPECT_EQ(FakeEnv(PathStyle::kWindows).path_style(), PathStyle::kWindows);
  } else {
    EXPECT_EQ(b_->env().path_style(), kRealPathStyle);
  }
  const char separator = JoinSeparator(b_->env().path_style());
  b_->Folder(P("d"));
  b_->File(P("d/f"), "joined");
  FileLocation where;
  where.root = base_;
  where.below = std::string("d") + separator + "f";
  where.id = Id(base_ + separator + where.below);
  ASSERT_TRUE(where.id.known());
  FileInfo info;
  ASSERT_EQ(b_->env().GetInfoAt(where, &info), FsStatus::kOk);
  EXPECT_EQ(info.size, 6u);
  std::unique_ptr<OverwriteFile> file;
  EXPECT_EQ(b_->env().OpenForOverwrite(where, &file), FsStatus::kOk);
}

TEST_P(EnvContract, GetInfoDescribesEveryKindWithoutFollowing) {
  b_->File(P("a.txt"), "12345");
  b_->File(P(".env"), "");
  b_->Hide(P(".env"));
  b_->File(P("locked"), "xy");
  b_->ReadOnly(P("locked"));
  b_->Folder(P("d"));
  b_->File(P("d/inner"), "abc");
  b_->Folder(P(".hidden_dir"));
  b_->Hide(P(".hidden_dir"));
  if (Can(Feature::kSymlinks)) {
    b_->Symlink(P("to_file"), P("a.txt"));
    b_->Symlink(P("to_dir"), P("d"));
    b_->Symlink(P("dangling"), P("nothing"));
  }
  if (Can(Feature::kSpecialFiles)) b_->Special(P("fifo"));

  struct Case {
    std::string name;
    EntryKind kind;
    uint32_t attributes;
    uint64_t size;
  };
  std::vector<Case> cases = {
      {"a.txt", EntryKind::kRegular, 0, 5},
      {".env", EntryKind::kRegular, kAttrHidden, 0},
      {"locked", EntryKind::kRegular, kAttrReadOnly, 2},
      {"d", EntryKind::kDirectory, kAttrDirectory, 0},
      {"d/", EntryKind::kDirectory, kAttrDirectory, 0},
      {".hidden_dir", EntryKind::kDirectory, kAttrDirectory | kAttrHidden, 0},
      {"d/inner", EntryKind::kRegular, 0, 3},
  };
  const std::vector<Case> link_cases = {
      {"to_file", EntryKind::kSymlink, 0, 0},
      {"to_dir", EntryKind::kSymlink, 0, 0},
      // A trailing '/' would make the kernel follow the link.
      {"to_dir/", EntryKind::kSymlink, 0, 0},
      {"dangling", EntryKind::kSymlink, 0, 0},
      // Only the last component is never followed.
      {"to_dir/inner", EntryKind::kRegular, 0, 3},
  };
  if (Can(Feature::kSymlinks)) {
    cases.insert(cases.end(), link_cases.begin(), link_cases.end());
  }
  if (Can(Feature::kSpecialFiles)) {
    cases.push_back({"fifo", EntryKind::kOther, 0, 0});
  }
  for (const Case& c : cases) {
    FileInfo info;
    ASSERT_EQ(Info(P(c.name), &info), FsStatus::kOk) << c.name;
    FileInfo expected;
    expected.kind = c.kind;
    expected.attributes = c.attributes;
    expected.size = c.size;
    EXPECT_EQ(Bytes(info), Bytes(expected)) << c.name;
  }
  FileInfo info;
  EXPECT_EQ(Info(P("missing"), &info), FsStatus::kNotFound);
  EXPECT_EQ(Info(P("a.txt/inner"), &info), FsStatus::kNotFound);
  EXPECT_EQ(Info(P("missing/inner"), &info), FsStatus::kNotFound);
}

TEST_P(EnvContract, ListFolderDescribesEntriesAsGetInfoDoes) {
  b_->Folder(P("d"));
  b_->File(P("d/one"), "1");
  b_->File(P("d/.two"), "22");
  b_->Hide(P("d/.two"));
  b_->Folder(P("d/sub"));
  std::vector<std::string> expected = {"one", ".two", "sub"};
  if (Can(Feature::kSymlinks)) {
    b_->Symlink(P("d/link"), P("d/sub"));
    expected.push_back("link");
  }
  if (Can(Feature::kSpecialFiles)) {
    b_->Special(P("d/fifo"));
    expected.push_back("fifo");
  }
  // Bytes that are no text where names may hold any; else letters beyond
  // ASCII and a trailing dot, which Win32 would strip from a path.
  const std::string odd = Can(Feature::kAnyBytesInNames)
                              ? std::string("\xFF name\n")
                              : std::string("\xC3\xA9t\xC3\xA9 \xD0\xB4.");
  b_->File(P("d/" + odd), "");
  expected.push_back(odd);

  for (const std::string& folder : {P("d"), P("d/"), P("d//")}) {
    std::vector<FolderEntry> entries;
    ASSERT_EQ(b_->env().ListFolder(folder, &entries), FsStatus::kOk) << folder;
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries) {
      names.push_back(entry.name);
      FileInfo info;
      ASSERT_EQ(Info(P("d/" + entry.name), &info), FsStatus::kOk);
      EXPECT_EQ(Bytes(entry.info), Bytes(info)) << entry.name;
    }
    EXPECT_THAT(names, UnorderedElementsAreArray(expected));
  }
  std::vector<FolderEntry> entries;
  b_->Folder(P("empty"));
  EXPECT_EQ(b_->env().ListFolder(P("empty"), &entries), FsStatus::kOk);
  EXPECT_TRUE(entries.empty());
}

TEST_P(EnvContract, ListFolderRefusesWhatIsNoFolder) {
  b_->Folder(P("d"));
  b_->File(P("d/x"), "x");
  b_->File(P("file"), "");
  std::vector<std::string> paths = {P("file"), P("missing"), P("file/x")};
  if (Can(Feature::kSymlinks)) {
    b_->Symlink(P("link"), P("d"));
    paths.push_back(P("link"));
    paths.push_back(P("link/"));
  }
  for (const std::string& path : paths) {
    std::vector<FolderEntry> entries = {FolderEntry()};
    EXPECT_EQ(b_->env().ListFolder(path, &entries), FsStatus::kNotFound)
        << path;
    EXPECT_TRUE(entries.empty()) << path;
  }
}

TEST_P(EnvContract, UnreadableFolderIsAccessDenied) {
  if (!Can(Feature::kUsers)) GTEST_SKIP() << "no ordinary user to refuse";
  b_->Folder(P("closed"));
  b_->File(P("closed/secret"), "s");
  b_->Unreadable(P("closed"));
  const std::string folder = P("closed");
  EXPECT_EQ(b_->AsUser([&](Env& env) {
    std::vector<FolderEntry> entries;
    return env.ListFolder(folder, &entries);
  }),
            FsStatus::kAccessDenied);
}

TEST_P(EnvContract, ClearReadOnlyActsOnRegularFilesOnly) {
  b_->File(P("ro"), "r");
  b_->ReadOnly(P("ro"));
  b_->File(P("target"), "t");
  b_->ReadOnly(P("target"));
  b_->Folder(P("d"));

  EXPECT_EQ(b_->env().ClearReadOnly(L(P("ro"))), FsStatus::kOk);
  FileInfo info;
  ASSERT_EQ(Info(P("ro"), &info), FsStatus::kOk);
  EXPECT_EQ(info.attributes & kAttrReadOnly, 0u);
  // already clear
  EXPECT_EQ(b_->env().ClearReadOnly(L(P("ro"))), FsStatus::kOk);

  if (Can(Feature::kSymlinks)) {
    b_->Symlink(P("link"), P("target"));
    EXPECT_EQ(b_->env().ClearReadOnly(L(P("link"))), FsStatus::kNotFound);
  }
  // A location whose file is no longer the one listed changes nothing.
  const FileLocation before = L(P("target"));
  b_->Move(P("target"), P("target.old"));
  b_->File(P("target"), "new");
  b_->ReadOnly(P("target"));
  EXPECT_EQ(b_->env().ClearReadOnly(before), FsStatus::kNotFound);
  ASSERT_EQ(Info(P("target"), &info), FsStatus::kOk);
  EXPECT_NE(info.attributes & kAttrReadOnly, 0u) << "changed another file";
  EXPECT_EQ(b_->env().ClearReadOnly(L(P("d"))), FsStatus::kNotFound);
  EXPECT_EQ(b_->env().ClearReadOnly(L(P("missing"))), FsStatus::kNotFound);
}

TEST_P(EnvContract, OverwriteWritesInPlaceAndReportsTheSize) {
  b_->File(P("f"), "abcdefghij");
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(P("f"), &file), FsStatus::kOk);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size(), 10u);
  const uint8_t message[] = {'M', 'S', 'G'};
  const uint8_t block[] = {'x', 'y'};
  EXPECT_EQ(file->WriteAt(0, message, 3), FsStatus::kOk);
  EXPECT_EQ(file->WriteCopiesAt(3, block, 2, 3), FsStatus::kOk);
  EXPECT_EQ(file->Sync(), FsStatus::kOk);
  ExpectContentWhileOpen(P("f"), "MSGxyxyxyj");
  // A write past the end grows the file, as the kernel does.
  EXPECT_EQ(file->WriteCopiesAt(9, block, 2, 2), FsStatus::kOk);
  EXPECT_EQ(file->Close(), FsStatus::kOk);
  EXPECT_EQ(file->size(), 10u);
  EXPECT_EQ(b_->Content(P("f")), "MSGxyxyxyxyxy");
  EXPECT_EQ(file->WriteAt(0, message, 3), FsStatus::kIoError) << "after Close";
  EXPECT_EQ(file->Sync(), FsStatus::kIoError);
  uint64_t size = 0;
  EXPECT_EQ(file->CurrentSize(&size), FsStatus::kIoError);
  EXPECT_EQ(file->Close(), FsStatus::kIoError) << "closed twice";
  EXPECT_EQ(b_->Content(P("f")), "MSGxyxyxyxyxy");
}

TEST_P(EnvContract, ManyCopiesLandEachInItsPlace) {
  // More copies than one call to the kernel takes: an Env may split them
  // at any copy, and each piece must start where the last one ended.
  struct {
    size_t block_size;
    size_t copies;
  } const cases[] = {
      {3, 3000},                   // more than IOV_MAX small blocks
      {65536, 130},                // whole buffers and a part of one
      {65536 + 7, 70},             // a block that does not divide a buffer
      {(size_t{5} << 20) + 1, 2},  // a block larger than a buffer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block_size);
    std::vector<uint8_t> block(c.block_size);
    for (size_t i = 0; i < block.size(); ++i) {
      block[i] = static_cast<uint8_t>(i * 131 + i / 251);
    }
    b_->File(P("f"), "head");
    std::unique_ptr<OverwriteFile> file;
    ASSERT_EQ(Open(P("f"), &file), FsStatus::kOk);
    ASSERT_EQ(file->WriteCopiesAt(1, block.data(), block.size(), c.copies),
              FsStatus::kOk);
    ASSERT_EQ(file->Close(), FsStatus::kOk);
    const std::optional<std::string> content = b_->Content(P("f"));
    ASSERT_TRUE(content.has_value());
    ASSERT_EQ(content->size(), 1 + c.block_size * c.copies);
    EXPECT_EQ((*content)[0], 'h');
    const std::string expected(block.begin(), block.end());
    for (size_t i = 0; i < c.copies; ++i) {
      ASSERT_EQ(content->compare(1 + i * c.block_size, c.block_size, expected),
                0)
          << "copy " << i;
    }
    file.reset();
    b_->Remove(P("f"));
  }
}

TEST_P(EnvContract, OpenForOverwriteIsExclusive) {
  b_->File(P("f"), "x");
  std::unique_ptr<OverwriteFile> first;
  ASSERT_EQ(Open(P("f"), &first), FsStatus::kOk);
  std::unique_ptr<OverwriteFile> second;
  EXPECT_EQ(Open(P("f"), &second), FsStatus::kBusy);
  EXPECT_EQ(second, nullptr);
  first.reset();  // the destructor closes
  EXPECT_EQ(Open(P("f"), &second), FsStatus::kOk);
}

// A file of this user that no other process holds: the system itself
// answers that, in every Env.
TEST_P(EnvContract, TheSystemAnswersForAFileOfThisUser) {
  b_->File(P("f"), "x");
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(P("f"), &file), FsStatus::kOk);
  EXPECT_EQ(file->hold_check(), HoldCheck::kSystem);
}

// The batch form answers each file as FindHolders does, in the order
// asked, a file that is gone and a file asked twice included.
TEST_P(EnvContract, HoldersOfEachAreTheHoldersOfEveryOne) {
  b_->File(P("a"), "1");
  b_->File(P("b"), "2");
  b_->File(P("gone"), "3");
  std::vector<FileLocation> files;
  for (const char* name : {"a", "gone", "b", "a"}) {
    FileLocation where;
    where.root = base_;
    where.below = name;
    where.id = Id(P(name));
    files.push_back(where);
  }
  b_->Remove(P("gone"));
  std::vector<HolderAnswer> answers(7);
  b_->env().FindHoldersOfEach(files, &answers);
  ASSERT_EQ(answers.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].below);
    HolderReport report;
    EXPECT_EQ(answers[i].looked, b_->env().FindHolders(files[i], &report));
    // The identity of the file that is gone may be another process's new
    // file by now, held or not: only the listed files are compared.
    if (files[i].below != "gone") {
      EXPECT_EQ(answers[i].report.holders, report.holders);
    }
    if (!answers[i].looked) {
      EXPECT_TRUE(answers[i].report.holders.empty());
    }
  }
  b_->env().FindHoldersOfEach({}, &answers);
  EXPECT_TRUE(answers.empty());
}

TEST_P(EnvContract, AnOpenFileFollowsItsRenameAndOutlivesItsName) {
  b_->File(P("f"), "0000");
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(P("f"), &file), FsStatus::kOk);
  ASSERT_EQ(file->RenameNoReplace("00000001"), FsStatus::kOk);
  EXPECT_EQ(file->name(), "00000001");
  const uint8_t data[] = {'1', '2'};
  EXPECT_EQ(file->WriteAt(1, data, 2), FsStatus::kOk);
  ExpectContentWhileOpen(P("00000001"), "0120");
  EXPECT_EQ(file->Remove(), FsStatus::kOk);
  EXPECT_TRUE(file->removed());
  EXPECT_EQ(file->WriteAt(0, data, 2), FsStatus::kOk);
  EXPECT_EQ(file->Close(), FsStatus::kOk);
  EXPECT_FALSE(b_->Exists(P("00000001")));
  EXPECT_EQ(file->Remove(), FsStatus::kNotFound) << "removed twice";
}

TEST_P(EnvContract, OpenForOverwriteRefusesEverythingButARegularFile) {
  b_->File(P("target"), "keep");
  b_->Folder(P("d"));
  std::vector<std::string> paths = {P("d"), P("missing"), P("target/x")};
  if (Can(Feature::kSymlinks)) {
    b_->Symlink(P("link"), P("target"));
    paths.push_back(P("link"));
    paths.push_back(P("link/"));
  }
  if (Can(Feature::kSpecialFiles)) {
    b_->Special(P("fifo"));
    paths.push_back(P("fifo"));
  }
  for (const std::string& path : paths) {
    std::unique_ptr<OverwriteFile> file;
    EXPECT_EQ(Open(path, &file), FsStatus::kNotFound) << path;
    EXPECT_EQ(file, nullptr) << path;
  }
  EXPECT_EQ(b_->Content(P("target")), "keep");
}

TEST_P(EnvContract, ReadOnlyFileCannotBeOpenedForWriting) {
  if (!Can(Feature::kUsers)) GTEST_SKIP() << "no ordinary user to refuse";
  b_->File(P("ro"), "keep");
  b_->ReadOnly(P("ro"));
  const std::string path = P("ro");
  EXPECT_EQ(b_->AsUser([&](Env& env) {
    std::unique_ptr<OverwriteFile> file;
    return OpenListed(env, path, &file);
  }),
            FsStatus::kAccessDenied);
  EXPECT_EQ(b_->Content(P("ro")), "keep");
  // Once the owner clears the mark, the same user may write it.
  EXPECT_EQ(b_->AsUser([&](Env& env) {
    const FsStatus cleared = env.ClearReadOnly(ListedAt(env, path));
    if (cleared != FsStatus::kOk) return cleared;
    std::unique_ptr<OverwriteFile> file;
    return OpenListed(env, path, &file);
  }),
            FsStatus::kOk);
}

TEST_P(EnvContract, RenameNeverReplacesAnExistingEntry) {
  const std::string precious = std::string("precious\0bytes\xFF", 15);
  b_->File(P("old"), "old content");
  b_->File(P("00000001"), precious);
  if (Can(Feature::kSymlinks)) {
    b_->Symlink(P("00000002"), P("nowhere"));
  } else {
    b_->File(P("00000002"), "");
  }
  b_->Folder(P("00000003"));
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(P("old"), &file), FsStatus::kOk);
  ASSERT_EQ(file->Close(), FsStatus::kOk);

  for (const char* taken : {"00000001", "00000002", "00000003", "old"}) {
    EXPECT_EQ(file->RenameNoReplace(taken), FsStatus::kExists) << taken;
  }
  EXPECT_EQ(b_->Content(P("00000001")), precious);
  EXPECT_EQ(b_->Content(P("old")), "old content");
  EXPECT_EQ(file->name(), "old");
  // Only a bare name of the same folder is taken.
  for (const char* bad : {"", ".", "..", "../x", "sub/x"}) {
    EXPECT_EQ(file->RenameNoReplace(bad), FsStatus::kNotFound) << bad;
  }

  EXPECT_EQ(file->RenameNoReplace("00000004"), FsStatus::kOk);
  EXPECT_FALSE(b_->Exists(P("old")));
  EXPECT_EQ(b_->Content(P("00000004")), "old content");
  EXPECT_EQ(file->name(), "00000004");
}

// A rename whose sync is put off is made at once, never replacing an entry,
// and its folder change is owed until SyncFolder or the next Remove makes
// it reach the device; with nothing owed, SyncFolder is kOk at once.
TEST_P(EnvContract, SyncFolderMakesTheNameChangesStillOwed) {
  b_->Folder(P("d"));
  b_->File(P("d/f"), "x");
  b_->File(P("d/taken"), "keep");
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(P("d/f"), &file), FsStatus::kOk);
  EXPECT_EQ(file->SyncFolder(), FsStatus::kOk) << "nothing owed";
  ASSERT_EQ(file->Close(), FsStatus::kOk);
  EXPECT_EQ(file->RenameNoReplaceUnsynced("taken"), FsStatus::kExists);
  EXPECT_EQ(b_->Content(P("d/taken")), "keep");
  ASSERT_EQ(file->RenameNoReplaceUnsynced("00000001"), FsStatus::kOk);
  EXPECT_EQ(file->name(), "00000001");
  EXPECT_FALSE(b_->Exists(P("d/f")));
  EXPECT_EQ(b_->Content(P("d/00000001")), "x");
  EXPECT_EQ(file->SyncFolder(), FsStatus::kOk);
  EXPECT_EQ(file->SyncFolder(), FsStatus::kOk) << "nothing owed any more";
  // The removal's sync carries the rename made before it.
  ASSERT_EQ(file->RenameNoReplaceUnsynced("00000002"), FsStatus::kOk);
  EXPECT_EQ(file->Remove(), FsStatus::kOk);
  EXPECT_FALSE(b_->Exists(P("d/00000002")));
  EXPECT_EQ(file->SyncFolder(), FsStatus::kOk);
}

TEST_P(EnvContract, ReadOnlyFolderRefusesRenameAndDelete) {
  if (!Can(Feature::kUsers)) GTEST_SKIP() << "no ordinary user to refuse";
  b_->Folder(P("d"));
  b_->File(P("d/f"), "x");
  b_->File(P("d/g"), "y");
  b_->ReadOnly(P("d"));
  const std::string f = P("d/f");
  const std::string g = P("d/g");
  EXPECT_EQ(b_->AsUser([&](Env& env) { return RenameAt(env, f, "00000001"); }),
            FsStatus::kAccessDenied);
  EXPECT_EQ(b_->AsUser([&](Env& env) { return RemoveAt(env, g); }),
            FsStatus::kAccessDenied);
  EXPECT_EQ(b_->Content(f), "x");
  EXPECT_EQ(b_->Content(g), "y");
  EXPECT_FALSE(b_->Exists(P("d/00000001")));
}

TEST_P(EnvContract, OrdinaryUserMayRenameAndDeleteInOwnFolder) {
  // The control for the read-only cases: the same calls succeed when only
  // the folder's write bit differs.
  b_->Folder(P("d"));
  b_->File(P("d/f"), "x");
  const std::string f = P("d/f");
  const std::string renamed = P("d/00000001");
  EXPECT_EQ(b_->AsUser([&](Env& env) { return RenameAt(env, f, "00000001"); }),
            FsStatus::kOk);
  EXPECT_EQ(b_->AsUser([&](Env& env) { return RemoveAt(env, renamed); }),
            FsStatus::kOk);
  EXPECT_FALSE(b_->Exists(renamed));
}

TEST_P(EnvContract, AFolderThatCannotBeSyncedFailsTheNameChange) {
  if (!Can(Feature::kUsers)) GTEST_SKIP() << "no ordinary user to refuse";
  // Mode 0300: the user may rename and remove in it, but cannot open it to
  // make the change durable. The change is made, and the call says it is
  // not known to have reached the device.
  b_->Folder(P("d"));
  b_->File(P("d/f"), "x");
  b_->File(P("d/g"), "y");
  b_->File(P("d/h"), "z");
  b_->WriteOnly(P("d"));
  const std::string f = P("d/f");
  const std::string g = P("d/g");
  const std::string h = P("d/h");
  EXPECT_EQ(b_->AsUser([&](Env& env) {
    std::unique_ptr<OverwriteFile> file;
    FsStatus status = OpenListed(env, f, &file);
    if (status != FsStatus::kOk) return status;
    status = file->RenameNoReplace("00000001");
    // The name change itself was made.
    if (file->name() != "00000001") return FsStatus::kExists;
    return status;
  }),
            FsStatus::kIoError);
  EXPECT_EQ(b_->AsUser([&](Env& env) {
    std::unique_ptr<OverwriteFile> file;
    FsStatus status = OpenListed(env, g, &file);
    if (status != FsStatus::kOk) return status;
    status = file->Remove();
    if (!file->removed()) return FsStatus::kExists;
    return status;
  }),
            FsStatus::kIoError);
  // A rename whose sync was put off stays owed: SyncFolder never answers
  // kOk for it, however often it is asked.
  EXPECT_EQ(b_->AsUser([&](Env& env) {
    std::unique_ptr<OverwriteFile> file;
    FsStatus status = OpenListed(env, h, &file);
    if (status != FsStatus::kOk) return status;
    status = file->RenameNoReplaceUnsynced("00000002");
    if (status != FsStatus::kOk && status != FsStatus::kIoError) return status;
    if (file->name() != "00000002") return FsStatus::kExists;
    status = file->SyncFolder();
    if (status != FsStatus::kIoError) return status;
    return file->SyncFolder();
  }),
            FsStatus::kIoError);
  EXPECT_TRUE(b_->Exists(P("d/00000001")));
  EXPECT_TRUE(b_->Exists(P("d/00000002")));
  EXPECT_FALSE(b_->Exists(f));
  EXPECT_FALSE(b_->Exists(g));
  EXPECT_FALSE(b_->Exists(h));
}

// Names that differ only by a trailing dot or space, and names beyond
// ASCII, are files of their own: each is found, listed, written, renamed
// and removed as itself.
TEST_P(EnvContract, EveryNameReachesItsOwnFile) {
  const std::vector<std::string> names = {
      "both",
      "both.",
      "both ",
      "both. .",
      "\xC3\xA9t\xC3\xA9",
      "\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5",
      "\xE6\x96\x87\xE4\xBB\xB6",
      "\xF0\x9F\x93\x84"};
  b_->Folder(P("n"));
  for (size_t i = 0; i < names.size(); ++i) {
    b_->File(P("n/" + names[i]), std::string(i + 1, 'a'));
  }
  std::vector<FolderEntry> entries;
  ASSERT_EQ(b_->env().ListFolder(P("n"), &entries), FsStatus::kOk);
  std::vector<std::string> listed;
  for (const FolderEntry& entry : entries) {
    listed.push_back(entry.name);
    FileInfo info;
    ASSERT_EQ(Info(P("n/" + entry.name), &info), FsStatus::kOk) << entry.name;
    EXPECT_EQ(info.id, entry.info.id) << entry.name;
  }
  EXPECT_THAT(listed, UnorderedElementsAreArray(names));
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string path = P("n/" + names[i]);
    FileInfo info;
    ASSERT_EQ(Info(path, &info), FsStatus::kOk) << names[i];
    EXPECT_EQ(info.size, i + 1) << names[i];
    std::unique_ptr<OverwriteFile> file;
    ASSERT_EQ(Open(path, &file), FsStatus::kOk) << names[i];
    const uint8_t mark = static_cast<uint8_t>('0' + i);
    EXPECT_EQ(file->WriteAt(0, &mark, 1), FsStatus::kOk);
    EXPECT_EQ(file->Close(), FsStatus::kOk);
    EXPECT_EQ(b_->Content(path),
              std::string(1, static_cast<char>(mark)) + std::string(i, 'a'))
        << names[i];
  }
  // Renamed and removed by the opened file, never by a neighbour's name.
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(P("n/both."), &file), FsStatus::kOk);
  ASSERT_EQ(file->Close(), FsStatus::kOk);
  EXPECT_EQ(file->RenameNoReplace("both "), FsStatus::kExists);
  EXPECT_EQ(file->RenameNoReplace("00000001"), FsStatus::kOk);
  EXPECT_EQ(file->Remove(), FsStatus::kOk);
  EXPECT_FALSE(b_->Exists(P("n/00000001")));
  for (const char* kept : {"both", "both ", "both. ."}) {
    EXPECT_TRUE(b_->Exists(P("n/") + kept)) << kept;
  }
}

// A path of more than 260 characters (the old Win32 limit) reaches its file
// through every call.
TEST_P(EnvContract, LongPathsReachTheirFiles) {
  const std::string part(60, 'p');
  std::string below;
  for (int depth = 0; depth < 5; ++depth) {
    below += (depth > 0 ? "/" : "") + part + std::to_string(depth);
    b_->Folder(P(below));
  }
  const std::string path = P(below + "/" + std::string(40, 'f') + ".");
  ASSERT_GT(path.size(), 300u);
  b_->File(path, "long");
  FileInfo info;
  ASSERT_EQ(Info(path, &info), FsStatus::kOk);
  EXPECT_EQ(info.size, 4u);
  std::unique_ptr<FolderTree> tree;
  ASSERT_EQ(b_->env().OpenTree(base_, &tree), FsStatus::kOk);
  std::vector<FolderEntry> entries;
  EXPECT_EQ(tree->List(below, Id(P(below)), &entries), FsStatus::kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, std::string(40, 'f') + ".");
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(path, &file), FsStatus::kOk);
  const uint8_t data[] = {'L', 'O'};
  EXPECT_EQ(file->WriteAt(0, data, 2), FsStatus::kOk);
  EXPECT_EQ(file->Close(), FsStatus::kOk);
  EXPECT_EQ(b_->Content(path), "LOng");
  EXPECT_EQ(file->RenameNoReplace("00000001"), FsStatus::kOk);
  EXPECT_EQ(file->Remove(), FsStatus::kOk);
  EXPECT_FALSE(b_->Exists(path));
}

INSTANTIATE_TEST_SUITE_P(Envs, EnvContract,
                         ::testing::Values(kRealBackendName, "fake"),
                         [](const auto& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace quilvarden
