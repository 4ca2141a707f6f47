// Locations of files as a drop lists them, for tests that open, rename or
// remove a file without a file list.

#ifndef QUILVARDEN_TEST_SUPPORT_LISTED_LOCATION_H_
#define QUILVARDEN_TEST_SUPPORT_LISTED_LOCATION_H_

#include <memory>
#include <string>

#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/path_style.h"

namespace quilvarden {

// The file at `path` as a drop of that file lists it: its folder (up to the
// last separator of the Env's path style) is the root, and its identity is what
// GetInfo tells now (none when GetInfo fails).
inline FileLocation ListedAt(Env& env, const std::string& path) {
  FileLocation where;
  const size_t root = FolderPartLength(env.path_style(), path);
  where.root = path.substr(0, root);
  where.below = path.substr(root);
  FileInfo info;
  if (env.GetInfo(path, &info) == FsStatus::kOk) where.id = info.id;
  return where;
}

// The origin a drop of the file at `path` gives its row: the folder as
// root, the identity and link count GetInfo tells now.
inline RowOrigin OriginOf(Env& env, const std::string& path) {
  RowOrigin origin;
  origin.root_length = FolderPartLength(env.path_style(), path);
  FileInfo info;
  if (env.GetInfo(path, &info) == FsStatus::kOk) {
    origin.id = info.id;
    origin.link_count = info.link_count;
  }
  return origin;
}

// Opens the file at `path` as listed now; kOk with `file` set, or the
// failure.
inline FsStatus OpenListed(Env& env, const std::string& path,
                           std::unique_ptr<OverwriteFile>* file) {
  return env.OpenForOverwrite(ListedAt(env, path), file);
}

// The status that a file on the file system of the existing file at `path`
// shows once every pass was written: kFilled where `env` reads where a
// file's bytes lie there (the file opened, looked at and closed unwritten),
// kPlacementUnknown where it cannot tell (tmpfs, Wine), and there a deleted
// file's row stays.
inline RowStatus FilledStatusAt(Env& env, const std::string& path) {
  std::unique_ptr<OverwriteFile> file;
  if (OpenListed(env, path, &file) != FsStatus::kOk) return RowStatus::kQueued;
  FileLayout layout;
  const FsStatus status = file->ReadLayout(&layout);
  file->Close();
  return status == FsStatus::kOk ? RowStatus::kFilled
                                 : RowStatus::kPlacementUnknown;
}

}  // namespace quilvarden

#endif  // QUILVARDEN_TEST_SUPPORT_LISTED_LOCATION_H_
