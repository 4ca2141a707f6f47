// Looking for other processes that hold a file: their descriptors in /proc
// and the locks /proc/locks lists.

#ifndef QUILVARDEN_PLATFORM_POSIX_POSIX_HOLDERS_H_
#define QUILVARDEN_PLATFORM_POSIX_POSIX_HOLDERS_H_

#include <string>
#include <vector>

#include "core/env.h"

namespace quilvarden {

// The processes other than this one that hold each of `ids`, found in one
// pass through <proc_root>: those with a descriptor of the file among their
// <pid>/fd, and those <proc_root>/locks names with a lock on it, each once,
// by process id, named by <pid>/comm. `reports` gets one report per
// identity, in the order of `ids`. `some_hidden` is set in every report
// when some process could not be looked into: its descriptors may not be
// read by this user, /proc hides the processes of other users (hidepid),
// this process lives in a process namespace below another one, whose
// processes it cannot see, or <proc_root> cannot be read at all.
void FindHoldersOfIds(const std::vector<FileId>& ids,
                      std::vector<HolderReport>* reports,
                      const std::string& proc_root = "/proc");

// FindHoldersOfIds for one identity.
void FindFileHolders(const FileId& id, HolderReport* report,
                     const std::string& proc_root = "/proc");

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_POSIX_HOLDERS_H_
