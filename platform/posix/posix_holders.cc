#include "platform/posix/posix_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/posix/sys_error.h"

namespace quilvarden {
namespace {

bool AllDigits(const char* name) {
  if (*name == '\0') return false;
  for (; *name != '\0'; ++name) {
    if (*name < '0' || *name > '9') return false;
  }
  return true;
}

// Whether one of the descriptors of process `pid` is the file `id`.
// `*hidden` is set when they could not be looked into while the process
// lives.
bool ProcessHolds(const std::string& proc_root, const char* pid,
                  const FileId& id, bool* hidden = nullptr) {
  const std::string fd_folder = proc_root + "/" + pid + "/fd";
  DIR* dir = opendir(fd_folder.c_str());
  if (dir == nullptr) {
    // Not ours to look into, or gone.
    const SysError error = LastSysError();
    if (hidden != nullptr && error.status == FsStatus::kAccessDenied) {
      *hidden = true;
    }
    return false;
  }
  bool holds = false;
  while (const struct dirent* entry = readdir(dir)) {
    if (!AllDigits(entry->d_name)) continue;
    struct stat st;
    // Following the descriptor's link reaches the file it has open.
    if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0) continue;
    if (static_cast<uint64_t>(st.st_dev) == id.device &&
        static_cast<uint64_t>(st.st_ino) == id.inode) {
      holds = true;
      break;
    }
  }
  closedir(dir);
  return holds;
}

// Whether a line of /proc/locks names a lock on `id` held by a process
// other than `self`. A line reads "1: POSIX ADVISORY WRITE 1234
// 08:01:5678 0 EOF", the device in hexadecimal, the inode in decimal;
// blocked requests ("1: -> ...") name the same fields one later.
bool LockLineHolds(const std::string& line, const FileId& id, long self,
                   long* holder = nullptr) {
  std::istringstream in(line);
  std::string number, kind, mode, access, pid, where;
  in >> number >> kind;
  if (kind == "->") in >> kind;
  in >> mode >> access >> pid >> where;
  if (where.empty()) return false;
  unsigned major_dev = 0, minor_dev = 0;
  unsigned long long inode = 0;
  if (std::sscanf(where.c_str(), "%x:%x:%llu", &major_dev, &minor_dev,
                  &inode) != 3) {
    return false;
  }
  const long lock_pid = std::atol(pid.c_str());
  if (lock_pid == self) return false;
  if (holder != nullptr) *holder = lock_pid;
  return static_cast<uint64_t>(makedev(major_dev, minor_dev)) == id.device &&
         inode == id.inode;
}

// The short name of process `pid`; empty when it cannot be read.
std::string ProcessName(const std::string& proc_root, const std::string& pid) {
  std::ifstream comm(proc_root + "/" + pid + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

void AddHolder(const std::string& proc_root, uint64_t pid,
               HolderReport* report) {
  for (const HoldingProcess& known : report->holders) {
    if (known.pid == pid) return;
  }
  HoldingProcess holder;
  holder.pid = pid;
  holder.name = ProcessName(proc_root, std::to_string(pid));
  report->holders.push_back(std::move(holder));
}

}  // namespace

void FindFileHolders(const FileId& id, HolderReport* report,
                     const std::string& proc_root) {
  *report = HolderReport();
  const long self = static_cast<long>(getpid());
  DIR* proc = opendir(proc_root.c_str());
  if (proc == nullptr) {
    LastSysError();
    report->some_hidden = true;
    return;
  }
  const std::string self_name = std::to_string(self);
  while (const struct dirent* entry = readdir(proc)) {
    if (!AllDigits(entry->d_name) || self_name == entry->d_name) continue;
    if (ProcessHolds(proc_root, entry->d_name, id, &report->some_hidden)) {
      AddHolder(proc_root, std::strtoull(entry->d_name, nullptr, 10), report);
    }
  }
  closedir(proc);
  std::ifstream locks(proc_root + "/locks");
  for (std::string line; std::getline(locks, line);) {
    long holder = 0;
    // Open file description locks name no process (-1).
    if (LockLineHolds(line, id, self, &holder) && holder > 0) {
      AddHolder(proc_root, static_cast<uint64_t>(holder), report);
    }
  }
  std::sort(report->holders.begin(), report->holders.end(),
            [](const HoldingProcess& a, const HoldingProcess& b) {
              return a.pid < b.pid;
            });
}

bool OthersHoldFile(const FileId& id, const std::string& proc_root) {
  const long self = static_cast<long>(getpid());
  std::ifstream locks(proc_root + "/locks");
  for (std::string line; std::getline(locks, line);) {
    if (LockLineHolds(line, id, self)) return true;
  }
  DIR* proc = opendir(proc_root.c_str());
  if (proc == nullptr) {
    LastSysError();
    return false;
  }
  const std::string self_name = std::to_string(self);
  bool held = false;
  while (const struct dirent* entry = readdir(proc)) {
    if (!AllDigits(entry->d_name) || self_name == entry->d_name) continue;
    if (ProcessHolds(proc_root, entry->d_name, id)) {
      held = true;
      break;
    }
  }
  closedir(proc);
  return held;
}

}  // namespace quilvarden
