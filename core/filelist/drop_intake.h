// Dropped items and folder walks: everything a drop turns into rows.

#ifndef QUILVARDEN_CORE_FILELIST_DROP_INTAKE_H_
#define QUILVARDEN_CORE_FILELIST_DROP_INTAKE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/filelist/file_list.h"
#include "core/texts/language.h"

namespace quilvarden {

// What one drop did. Items left out are counted by reason, so the user can be
// told; a left-out folder's contents are not counted on top of it.
struct DropReport {
  size_t added = 0;         // new rows
  bool table_full = false;  // the drop ended early: the path table is full
  size_t links = 0;         // symlinks, never followed
  size_t special = 0;       // FIFOs, sockets, devices, never opened
  size_t unreadable = 0;    // folders whose listing failed
  size_t missing = 0;       // dropped items that could not be found
  size_t mounts = 0;        // mount points inside dropped folders, not entered

  bool AnyLeftOut() const {
    return links + special + unreadable + missing + mounts > 0;
  }
};

// The message that tells what a drop left out: the intro, an empty line,
// then one line per reason that left something out, with its count grouped
// in thousands ("Symbolic links (never followed): 1"), in `language`. Lines
// are separated by '\n'.
std::string NotListedText(const DropReport& report, Language language);

// The dropped `path` without "." components and repeated or trailing
// separators of the Env's path style; the root stays as it was written ("/"
// stays "/", "C:\" stays "C:\") and the rest is joined by the style's
// separator (a relative path that is all "." becomes "."). A
// ".." stays: it is taken back only where `env` shows that the shorter path
// names the same entry (a ".." after a symlink names another folder).
std::string TidyDroppedPath(Env& env, const std::string& path);

// AcceptDrop: walks the dropped paths as DropWalk says and adds a row for
// every file found, in walk order, on this thread. Stops at a full path
// table; the rows added before stay. Ends with one FlushInserted, so the
// view takes the drop as one batch. Status texts are written in `language`.
DropReport AcceptDrop(Env& env, FileList& list,
                      const std::vector<std::string>& paths, Language language);

}  // namespace quilvarden

#endif  // QUILVARDEN_CORE_FILELIST_DROP_INTAKE_H_
