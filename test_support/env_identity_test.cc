// The identity rules of the Env, against the system's own Env on real files
// and against FakeEnv (what a world cannot show is left out by feature): a
// listed file is found again only as itself, only through real folders below
// the user's own part of its path, and never in another mount; an opened file's
// renames and removals act on the entry of the folder it was opened in, and
// only while that entry still is the file.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "test_support/env_contract.h"
#include "test_support/env_printers.h"

namespace quilvarden {
namespace {

class EnvIdentity : public EnvContract {
 protected:
  // `below` under the dropped folder `root`, with the identity the file at
  // root + below has now.
  FileLocation Below(const std::string& root, const std::string& below) {
    FileLocation where;
    where.root = root;
    where.below = below;
    where.id = Id(root + "/" + below);
    return where;
  }
};

TEST_P(EnvIdentity, EveryNameOfAFileHasItsIdentity) {
  b_->File(P("a"), "x");
  b_->File(P("b"), "x");
  b_->HardLink(P("a2"), P("a"));
  FileInfo a, b, a2;
  ASSERT_EQ(Info(P("a"), &a), FsStatus::kOk);
  ASSERT_EQ(Info(P("b"), &b), FsStatus::kOk);
  ASSERT_EQ(Info(P("a2"), &a2), FsStatus::kOk);
  EXPECT_TRUE(a.id.known());
  EXPECT_EQ(a.id, a2.id);
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.link_count, 2u);
  EXPECT_EQ(b.link_count, 1u);

  // A listing tells the same identities and counts; a rename keeps them.
  b_->Move(P("b"), P("c"));
  std::vector<FolderEntry> entries;
  ASSERT_EQ(b_->env().ListFolder(base_, &entries), FsStatus::kOk);
  ASSERT_EQ(entries.size(), 3u);
  for (const FolderEntry& entry : entries) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.info.id, entry.name == "c" ? b.id : a.id);
    EXPECT_EQ(entry.info.link_count, entry.name == "c" ? 1u : 2u);
    EXPECT_FALSE(entry.info.mount_point);
  }
}

TEST_P(EnvIdentity, OnlyTheListedFileIsFoundAgain) {
  b_->Folder(P("tree"));
  b_->Folder(P("tree/sub"));
  b_->File(P("tree/sub/f"), "listed");
  b_->Folder(P("elsewhere"));
  b_->File(P("elsewhere/f"), "not listed");
  b_->Folder(P("tree/sub2"));
  const FileLocation listed = Below(P("tree"), "sub/f");

  using Feature = Backend::Feature;
  // Each case changes the tree and then puts it back as it was listed.
  struct Case {
    const char* name;
    std::optional<Feature> needs;
    std::function<void()> change;
    std::function<void()> undo;
  };
  const auto folder_back = [&] { b_->Move(P("tree/sub.old"), P("tree/sub")); };
  const auto link_away = [&] {
    b_->Remove(P("tree/sub"));
    folder_back();
  };
  const std::vector<Case> cases = {
      {"the file replaced by another of the same name", std::nullopt,
       [&] {
         b_->Move(P("tree/sub/f"), P("tree/f.old"));
         b_->File(P("tree/sub/f"), "new");
       },
       [&] { b_->Move(P("tree/f.old"), P("tree/sub/f")); }},
      {"the folder replaced by another of the same name", std::nullopt,
       [&] {
         b_->Move(P("tree/sub"), P("tree/sub.old"));
         b_->Folder(P("tree/sub"));
         b_->File(P("tree/sub/f"), "new");
       },
       [&] {
         b_->Move(P("tree/sub"), P("tree/sub.new"));
         folder_back();
       }},
      {"the folder swapped for a symlink to another folder", Feature::kSymlinks,
       [&] {
         b_->Move(P("tree/sub"), P("tree/sub.old"));
         b_->Symlink(P("tree/sub"), P("elsewhere"));
       },
       link_away},
      {"the folder swapped for a symlink to itself", Feature::kSymlinks,
       [&] {
         b_->Move(P("tree/sub"), P("tree/sub.old"));
         b_->Symlink(P("tree/sub"), P("tree/sub.old"));
       },
       link_away},
      {"the folder exchanged with another", Feature::kExchange,
       [&] { b_->Exchange(P("tree/sub"), P("tree/sub2")); },
       [&] { b_->Exchange(P("tree/sub"), P("tree/sub2")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs.has_value() && !Can(*c.needs)) continue;
    ASSERT_NO_FATAL_FAILURE(c.change());
    std::unique_ptr<OverwriteFile> file;
    EXPECT_EQ(b_->env().OpenForOverwrite(listed, &file), FsStatus::kNotFound);
    EXPECT_EQ(file, nullptr);
    FileInfo info;
    EXPECT_EQ(b_->env().GetInfoAt(listed, &info), FsStatus::kNotFound);
    EXPECT_EQ(b_->env().ClearReadOnly(listed), FsStatus::kNotFound);
    ASSERT_NO_FATAL_FAILURE(c.undo());
    std::unique_ptr<OverwriteFile> again;
    ASSERT_EQ(b_->env().OpenForOverwrite(listed, &again), FsStatus::kOk)
        << "the case's tree could not be put back";
  }
  EXPECT_EQ(b_->Content(P("elsewhere/f")), "not listed");
}

TEST_P(EnvIdentity, TheUsersOwnPartMayHoldSymlinks) {
  b_->Folder(P("real"));
  b_->File(P("real/f"), "x");
  // Without symlinks, the root is the folder itself.
  const std::string home = Can(Backend::Feature::kSymlinks) ? "home" : "real";
  if (home == "home") b_->Symlink(P("home"), P("real"));
  FileLocation where;
  where.root = P(home);
  where.below = "f";
  where.id = Id(P("real/f"));
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(b_->env().OpenForOverwrite(where, &file), FsStatus::kOk);
  file.reset();
  // Nothing below the root may be one, nor lead above it.
  for (const std::string& below :
       {std::string("../real/f"), "./../" + home + "/f",
        std::string("x/../f")}) {
    where.below = below;
    EXPECT_EQ(b_->env().OpenForOverwrite(where, &file), FsStatus::kNotFound)
        << below;
  }
}

TEST_P(EnvIdentity, RenameAndRemoveActOnTheFolderTheFileWasOpenedIn) {
  // The folder is swapped for a symlink while the file is open (where the
  // world has none, for another folder under its name): the rename and the
  // delete still act on the folder it was opened in, never on the folder
  // its name leads to now.
  b_->Folder(P("tree"));
  b_->Folder(P("tree/sub"));
  b_->File(P("tree/sub/f"), "listed");
  b_->Folder(P("victim"));
  b_->File(P("victim/f"), "victim");
  b_->File(P("victim/00000001"), "victim too");
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(b_->env().OpenForOverwrite(Below(P("tree"), "sub/f"), &file),
            FsStatus::kOk);
  b_->Move(P("tree/sub"), P("tree/sub.old"));
  std::string victim = P("victim");
  if (Can(Backend::Feature::kSymlinks)) {
    b_->Symlink(P("tree/sub"), victim);
  } else {
    b_->Move(victim, P("tree/sub"));
    victim = P("tree/sub");
  }
  const char separator = JoinSeparator(b_->env().path_style());
  ASSERT_EQ(file->Close(), FsStatus::kOk);
  if (Can(Backend::Feature::kHandlesFollowMoves)) {
    EXPECT_EQ(file->RenameNoReplace("00000002"), FsStatus::kOk);
    EXPECT_TRUE(b_->Exists(P("tree/sub.old/00000002")));
    EXPECT_EQ(file->Remove(), FsStatus::kOk);
    EXPECT_FALSE(b_->Exists(P("tree/sub.old/00000002")));
  } else {
    // The path the file was opened under leads into the other folder now:
    // the name changes are refused, not made there.
    EXPECT_EQ(file->RenameNoReplace("00000002"), FsStatus::kNotFound);
    EXPECT_EQ(file->Remove(), FsStatus::kNotFound);
    EXPECT_FALSE(file->removed());
    EXPECT_EQ(b_->Content(P("tree/sub.old/f")), "listed");
  }
  EXPECT_EQ(b_->Content(victim + separator + "f"), "victim");
  EXPECT_EQ(b_->Content(victim + separator + "00000001"), "victim too");
  EXPECT_FALSE(b_->Exists(victim + separator + "00000002"));
}

TEST_P(EnvIdentity, AnEntryThatIsNoLongerTheFileIsLeftAlone) {
  b_->Folder(P("d"));
  b_->File(P("d/f"), "listed");
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(P("d/f"), &file), FsStatus::kOk);
  ASSERT_EQ(file->Close(), FsStatus::kOk);
  b_->Move(P("d/f"), P("d/moved"));
  b_->File(P("d/f"), "someone else's");
  EXPECT_EQ(file->RenameNoReplace("00000001"), FsStatus::kNotFound);
  EXPECT_EQ(file->Remove(), FsStatus::kNotFound);
  EXPECT_FALSE(file->removed());
  EXPECT_EQ(b_->Content(P("d/f")), "someone else's");
  EXPECT_FALSE(b_->Exists(P("d/00000001")));
  EXPECT_EQ(b_->Content(P("d/moved")), "listed");
}

TEST_P(EnvIdentity, AGrowingFileIsSeenToGrow) {
  if (!Can(Backend::Feature::kWriteWhileOpen)) {
    GTEST_SKIP() << "the exclusive open refuses every other handle here, so "
                    "no one else can make the open file grow";
  }
  b_->File(P("log"), "1234");
  std::unique_ptr<OverwriteFile> file;
  ASSERT_EQ(Open(P("log"), &file), FsStatus::kOk);
  uint64_t size = 0;
  ASSERT_EQ(file->CurrentSize(&size), FsStatus::kOk);
  EXPECT_EQ(size, 4u);
  b_->Append(P("log"), "5678");
  ASSERT_EQ(file->CurrentSize(&size), FsStatus::kOk);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(file->size(), 4u) << "the size at the open stays";
}

TEST_P(EnvIdentity, ATreeIsWalkedThroughRealFoldersOnly) {
  b_->Folder(P("tree"));
  b_->Folder(P("tree/sub"));
  b_->File(P("tree/sub/f"), "x");
  b_->Folder(P("tree/other"));
  b_->File(P("tree/other/g"), "y");
  b_->Folder(P("outside"));
  const bool links = Can(Backend::Feature::kSymlinks);
  if (links) b_->Symlink(P("tree/link"), P("outside"));
  std::unique_ptr<FolderTree> tree;
  ASSERT_EQ(b_->env().OpenTree(P("tree"), &tree), FsStatus::kOk);
  EXPECT_EQ(tree->id(), Id(P("tree")));
  const FileId sub = Id(P("tree/sub"));
  std::vector<FolderEntry> entries;
  ASSERT_EQ(tree->List("", tree->id(), &entries), FsStatus::kOk);
  EXPECT_EQ(entries.size(), links ? 3u : 2u);
  ASSERT_EQ(tree->List("sub/", sub, &entries), FsStatus::kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "f");

  // A folder flipped with another between its listing and its walk is not
  // the folder listed (where two entries cannot be swapped in one step,
  // they are swapped in three); a link or a way up is no folder of the
  // tree.
  if (Can(Backend::Feature::kExchange)) {
    b_->Exchange(P("tree/sub"), P("tree/other"));
  } else {
    b_->Move(P("tree/sub"), P("tree/swap"));
    b_->Move(P("tree/other"), P("tree/sub"));
    b_->Move(P("tree/swap"), P("tree/other"));
  }
  EXPECT_EQ(tree->List("sub/", sub, &entries), FsStatus::kNotFound);
  EXPECT_TRUE(entries.empty());
  if (links) {
    EXPECT_EQ(tree->List("link/", Id(P("outside")), &entries),
              FsStatus::kNotFound);
  }
  EXPECT_EQ(tree->List("../tree/other", sub, &entries), FsStatus::kNotFound);
  // The tree holds its folder: renaming the dropped folder away (and
  // putting another in its place) changes nothing below it.
  b_->Move(P("tree"), P("tree.old"));
  if (links) {
    b_->Symlink(P("tree"), P("outside"));
  } else {
    b_->Move(P("outside"), P("tree"));
  }
  if (!Can(Backend::Feature::kHandlesFollowMoves)) {
    // The path the tree was opened under leads elsewhere now: no listing
    // (Wine fails to describe the folder reached, or the Env refuses it).
    EXPECT_NE(tree->List("other/", sub, &entries), FsStatus::kOk);
    EXPECT_TRUE(entries.empty());
    return;
  }
  ASSERT_EQ(tree->List("other/", sub, &entries), FsStatus::kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "f");
}

// A folder of a tree, held open, opens its subfolders one bare name at a
// time, each checked to be the folder listed, and lists what it holds
// without any name above it being resolved again: it outlives the tree it
// came from and follows its folder when that moves.
TEST_P(EnvIdentity, AHeldFolderOpensItsSubfoldersByIdentity) {
  b_->Folder(P("tree"));
  b_->Folder(P("tree/a"));
  b_->Folder(P("tree/a/b"));
  b_->File(P("tree/a/b/f"), "x");
  b_->File(P("tree/file"), "y");
  b_->Folder(P("tree/other"));
  b_->Folder(P("outside"));
  const bool links = Can(Backend::Feature::kSymlinks);
  if (links) b_->Symlink(P("tree/link"), P("outside"));
  const bool specials = Can(Backend::Feature::kSpecialFiles);
  if (specials) b_->Special(P("tree/fifo"));
  std::unique_ptr<FolderTree> tree;
  ASSERT_EQ(b_->env().OpenTree(P("tree"), &tree), FsStatus::kOk);
  const FileId a = Id(P("tree/a"));
  const FileId b = Id(P("tree/a/b"));

  std::unique_ptr<FolderTree> held_a;
  std::unique_ptr<FolderTree> held_b;
  ASSERT_EQ(tree->OpenChild("a", a, &held_a), FsStatus::kOk);
  EXPECT_EQ(held_a->id(), a);
  ASSERT_EQ(held_a->OpenChild("b", b, &held_b), FsStatus::kOk);
  EXPECT_EQ(held_b->id(), b);
  std::vector<FolderEntry> entries;
  ASSERT_EQ(held_b->List("", b, &entries), FsStatus::kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "f");
  EXPECT_EQ(entries[0].info.id, Id(P("tree/a/b/f")));
  ASSERT_EQ(held_a->List("b", b, &entries), FsStatus::kOk)
      << "a held folder's List counts from it";
  EXPECT_EQ(entries.size(), 1u);

  // Only a real subfolder of the held folder's mount, the one listed under
  // that name, is opened.
  const std::vector<std::pair<std::string, FileId>> refused = {
      {"other", a},                  // another folder than the one listed
      {"file", Id(P("tree/file"))},  // no folder
      {"missing", a},                // gone
      {"a/b", b},                    // no bare name
      {"a/", a},                     // no bare name
      {"..", Id(base_)},             // above the tree
      {".", tree->id()},             // the folder itself
      {"", tree->id()},
  };
  for (const auto& [name, expected] : refused) {
    std::unique_ptr<FolderTree> child;
    EXPECT_EQ(tree->OpenChild(name, expected, &child), FsStatus::kNotFound)
        << "\"" << name << "\"";
    EXPECT_EQ(child, nullptr) << name;
  }
  std::unique_ptr<FolderTree> child;
  if (links) {
    EXPECT_EQ(tree->OpenChild("link", Id(P("outside")), &child),
              FsStatus::kNotFound);
  }
  if (specials) {
    EXPECT_EQ(tree->OpenChild("fifo", Id(P("tree/fifo")), &child),
              FsStatus::kNotFound);
  }
  EXPECT_EQ(child, nullptr);

  // The trees it came from go, and the folders above it move away; the
  // held folder still lists its own entries, where handles follow moves.
  tree.reset();
  held_a.reset();
  b_->Move(P("tree"), P("tree.old"));
  b_->Move(P("tree.old/a"), P("moved"));
  b_->Folder(P("tree"));
  b_->Folder(P("tree/a"));
  if (!Can(Backend::Feature::kHandlesFollowMoves)) {
    EXPECT_NE(held_b->List("", b, &entries), FsStatus::kOk);
    EXPECT_TRUE(entries.empty());
    return;
  }
  ASSERT_EQ(held_b->List("", b, &entries), FsStatus::kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "f");
}

TEST_P(EnvIdentity, AMountInsideATreeIsMarkedAndNeverEntered) {
  b_->Folder(P("tree"));
  b_->Folder(P("tree/mnt"));
  b_->Folder(P("source"));
  if (!b_->BindMount(P("source"), P("tree/mnt"))) {
    GTEST_SKIP() << "this process may not mount (no CAP_SYS_ADMIN), so the "
                    "bind-mount case cannot be made here";
  }
  b_->File(P("tree/mnt/f"), "on the mount");
  std::unique_ptr<FolderTree> tree;
  ASSERT_EQ(b_->env().OpenTree(P("tree"), &tree), FsStatus::kOk);
  std::vector<FolderEntry> entries;
  ASSERT_EQ(tree->List("", tree->id(), &entries), FsStatus::kOk);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].info.mount_point);
  std::unique_ptr<FolderTree> child;
  EXPECT_EQ(tree->OpenChild("mnt", entries[0].info.id, &child),
            FsStatus::kNotFound);
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(tree->List("mnt/", entries[0].info.id, &entries),
            FsStatus::kNotFound);
  std::unique_ptr<OverwriteFile> file;
  EXPECT_EQ(b_->env().OpenForOverwrite(Below(P("tree"), "mnt/f"), &file),
            FsStatus::kNotFound);
  // Dropped itself, the mount is the user's choice.
  ASSERT_EQ(b_->env().OpenTree(P("tree/mnt"), &tree), FsStatus::kOk);
  ASSERT_EQ(tree->List("", tree->id(), &entries), FsStatus::kOk);
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_EQ(Open(P("tree/mnt/f"), &file), FsStatus::kOk);
}

INSTANTIATE_TEST_SUITE_P(Envs, EnvIdentity,
                         ::testing::Values(kRealBackendName, "fake"),
                         [](const auto& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace quilvarden
