// The walk of one drop, step by step: what the dropped paths and the trees
// below them hold, found through the Env and never written into a FileList,
// so that it may run on a thread of its own while the window's thread adds
// what it found (AppendFound).

#ifndef QUILVARDEN_CORE_FILELIST_DROP_WALK_H_
#define QUILVARDEN_CORE_FILELIST_DROP_WALK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/filelist/drop_intake.h"
#include "core/filelist/file_list.h"
#include "core/texts/language.h"

namespace quilvarden {

// A regular file a walk found, as its row is to be added.
struct FoundFile {
  std::string path;  // exact bytes, the dropped path first
  uint32_t attributes = 0;
  uint64_t size = 0;
  RowOrigin origin;
};

// What a walk found, in walk order: the files, and the items it left out,
// each counted where it was met among the files. A batch only grows at its
// end, and any run of steps' batches appended in order reads as one.
class WalkBatch {
 public:
  // The items left out after files()[at - 1] (or the start) and before
  // files()[at] (or the end), counted by reason; `added` and `table_full`
  // stay unset.
  struct LeftOut {
    size_t at = 0;
    DropReport counts;
  };

  const std::vector<FoundFile>& files() const { return files_; }
  const std::vector<LeftOut>& left_out() const { return left_out_; }
  bool empty() const { return files_.empty() && left_out_.empty(); }

  void AddFile(FoundFile file) { files_.push_back(std::move(file)); }
  // The counts of what is left out at the batch's end, for adding to.
  DropReport& LeftOutHere();
  // Moves all of `other` to this batch's end.
  void Append(WalkBatch&& other);
  // Moves everything into pieces of at most `most` files (at least 1)
  // that, appended in order, read as this batch; what was left out goes
  // with the file it came before, and what came after the last file with
  // the last piece. One piece at least, even for an empty batch.
  std::vector<WalkBatch> Split(size_t most) &&;
  void Clear();

 private:
  friend bool AppendFound(FileList& list, WalkBatch&& batch, Language language,
                          DropReport* report);

  std::vector<FoundFile> files_;
  std::vector<LeftOut> left_out_;  // by `at`, each `at` once
};

// Adds the files of `batch` to `list` in order, each as AddFileRow adds a
// row in `language`, and adds to `report` the rows added and what was left
// out before each. Stops at the file that finds the path table full: it sets
// `report->table_full` and returns false; what the batch held after that
// file is not counted. Does not flush the list.
bool AppendFound(FileList& list, WalkBatch&& batch, Language language,
                 DropReport* report);

// DropWalk: takes the dropped paths in order, each tidied as
// TidyDroppedPath says and described by its own name, so that a dropped
// symlink is a symlink even when written "link/". A regular file is found
// under the tidied bytes (its size from GetInfo, never by opening it); a
// real folder's tree is walked; symlinks and special files are left out,
// and so is an item that cannot be described at all (missing).
//
// A tree is walked without recursion, by held folders: never through a
// symlink, never into another mount (mount points are left out with all
// they hold), and every folder listed is the one found when its parent was
// listed. Only "." and ".." are skipped: hidden names are listed. Files are
// found as the folder path (ending with one separator) followed by their
// path below it, nothing shortened, with the size, attributes and identity
// of the listing; the folder path is their root. Order: a new subfolder
// takes the lowest free slot of the folder queue, the walk takes the lowest
// occupied slot next; the queue grows as needed, so no subfolder is ever
// left out. A folder whose listing fails is left out as unreadable and the
// walk goes on; so is a dropped folder that is no longer the folder
// described.
//
// Each folder is reached from the nearest folder above it that is still
// held, one OpenChild per level between them, and never again from the
// dropped folder by a path: a chain of folders of any depth costs one
// OpenChild per folder, not a walk down from the top for each. At most
// `held_folders` folders (at least 2) are held at once besides the dropped
// one: of those whose subfolders still wait, the most recently used; a
// folder let go is opened again, by the name and identity it was listed
// with, when a folder below it is reached. A file's path is made from the
// beginning it shares with the folder listed before, so making paths costs
// their own length, not the depth once more for every folder.
class DropWalk {
 public:
  static constexpr size_t kHeldFolders = 64;

  DropWalk(Env& env, std::vector<std::string> paths,
           size_t held_folders = kHeldFolders);
  ~DropWalk();
  DropWalk(const DropWalk&) = delete;
  DropWalk& operator=(const DropWalk&) = delete;

  // Takes the next step: one dropped item described, or one folder of a
  // dropped tree reached and listed. Appends what it found to `batch`.
  // False, having done nothing, once the walk has ended.
  bool Step(WalkBatch* batch);
  bool done() const;

  // Folders held open now and at most at once during the walk, besides
  // each dropped folder (for tests of the budget).
  size_t held() const;
  size_t most_held() const { return most_held_; }
  // FolderTree::OpenChild calls made so far.
  uint64_t folder_opens() const { return folder_opens_; }

 private:
  class StorageMemo;
  class TreeWalk;

  Env& env_;
  std::vector<std::string> paths_;
  size_t next_path_ = 0;
  size_t held_folders_;
  std::unique_ptr<StorageMemo> storage_;
  std::unique_ptr<TreeWalk> tree_;  // the dropped folder being walked
  size_t most_held_ = 0;
  uint64_t folder_opens_ = 0;
};

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_FILELIST_DROP_WALK_H_
