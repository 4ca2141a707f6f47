// Looking for other processes that hold a file, where the kernel will not
// say so through a lease (a file of another owner).

#ifndef QUILVARDEN_PLATFORM_POSIX_POSIX_HOLDERS_H_
#define QUILVARDEN_PLATFORM_POSIX_POSIX_HOLDERS_H_

#include <string>

#include "core/env.h"

namespace quilvarden {

// Whether a process other than this one can be seen to hold the file `id`:
// an open descriptor among the /proc/<pid>/fd of the processes this user
// may look into, or a lock listed in <proc_root>/locks. Holders this user
// cannot see are not found.
bool OthersHoldFile(const FileId& id, const std::string& proc_root = "/proc");

// The processes other than this one that hold the file `id`: those with a
// descriptor of it among their /proc/<pid>/fd, and those /proc/locks names
// with a lock on it, each once, by process id, with the name from
// /proc/<pid>/comm. `some_hidden` is set when the descriptors of some
// process could not be read (another user's, without the right to look).
void FindFileHolders(const FileId& id, HolderReport* report,
                     const std::string& proc_root = "/proc");

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_POSIX_HOLDERS_H_
