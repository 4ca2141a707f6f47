#include "platform/posix/posix_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>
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

struct IdHash {
  size_t operator()(const FileId& id) const {
    return std::hash<uint64_t>()(id.device * 0x9e3779b97f4a7c15ull ^ id.inode);
  }
};

// The reports asked for, and which of them each identity is for.
class Holders {
 public:
  Holders(const std::vector<FileId>& ids, std::vector<HolderReport>* reports,
          std::string proc_root)
      : reports_(reports), proc_root_(std::move(proc_root)) {
    reports_->assign(ids.size(), HolderReport());
    for (size_t i = 0; i < ids.size(); ++i) wanted_[ids[i]].push_back(i);
  }

  bool Wants(const FileId& id) const { return wanted_.count(id) != 0; }

  // Adds process `pid` to the reports of `id`, once each.
  void Add(const FileId& id, uint64_t pid) {
    const auto found = wanted_.find(id);
    if (found == wanted_.end()) return;
    for (size_t index : found->second) {
      std::vector<HoldingProcess>& holders = (*reports_)[index].holders;
      const bool known = std::any_of(
          holders.begin(), holders.end(),
          [pid](const HoldingProcess& holder) { return holder.pid == pid; });
      if (!known) holders.push_back({pid, Name(pid)});
    }
  }

  void SetHidden() {
    for (HolderReport& report : *reports_) report.some_hidden = true;
  }

  void Sort() {
    for (HolderReport& report : *reports_) {
      std::sort(report.holders.begin(), report.holders.end(),
                [](const HoldingProcess& a, const HoldingProcess& b) {
                  return a.pid < b.pid;
                });
    }
  }

 private:
  // The short name of process `pid`, whole: the kernel ends it with a
  // newline of its own, and the name itself may hold any byte but NUL.
  // Empty when it cannot be read.
  std::string Name(uint64_t pid) {
    const auto known = names_.find(pid);
    if (known != names_.end()) return known->second;
    std::ifstream comm(proc_root_ + "/" + std::to_string(pid) + "/comm",
                       std::ios::binary);
    std::string name((std::istreambuf_iterator<char>(comm)),
                     std::istreambuf_iterator<char>());
    if (!name.empty() && name.back() == '\n') name.pop_back();
    names_.emplace(pid, name);
    return name;
  }

  std::vector<HolderReport>* reports_;
  const std::string proc_root_;
  std::unordered_map<FileId, std::vector<size_t>, IdHash> wanted_;
  std::unordered_map<uint64_t, std::string> names_;
};

// Looks through the descriptors of process `pid` for the files `holders`
// wants. False when they could not be looked into while the process lives.
bool LookIntoProcess(const std::string& proc_root, const char* pid,
                     Holders* holders) {
  const std::string fd_folder = proc_root + "/" + pid + "/fd";
  DIR* dir = opendir(fd_folder.c_str());
  if (dir == nullptr) {
    // Only a process that has gone holds nothing; one that could not be
    // looked into (not ours, or no descriptor or memory to look with)
    // hides what it holds.
    const int code = LastSysError().code;
    return code == ENOENT || code == ESRCH;
  }
  const uint64_t pid_number = std::strtoull(pid, nullptr, 10);
  bool seen = true;
  while (const struct dirent* entry = readdir(dir)) {
    if (!AllDigits(entry->d_name)) continue;
    struct stat st;
    // Following the descriptor's link reaches the file it has open.
    if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0) {
      // A descriptor closed meanwhile holds nothing; one that could not be
      // followed hides what it holds.
      if (LastSysError().code != ENOENT) seen = false;
      continue;
    }
    const FileId id{static_cast<uint64_t>(st.st_dev),
                    static_cast<uint64_t>(st.st_ino)};
    if (holders->Wants(id)) holders->Add(id, pid_number);
  }
  closedir(dir);
  return seen;
}

// Reads a line of /proc/locks: "1: POSIX ADVISORY WRITE 1234 08:01:5678 0
// EOF", the device in hexadecimal, the inode in decimal; blocked requests
// ("1: -> ...") name the same fields one later. False for a line that does
// not read so.
bool ReadLockLine(const std::string& line, FileId* id, long* pid) {
  std::istringstream in(line);
  std::string number, kind, mode, access, lock_pid, where;
  in >> number >> kind;
  if (kind == "->") in >> kind;
  in >> mode >> access >> lock_pid >> where;
  if (where.empty()) return false;
  unsigned major_dev = 0, minor_dev = 0;
  unsigned long long inode = 0;
  if (std::sscanf(where.c_str(), "%x:%x:%llu", &major_dev, &minor_dev,
                  &inode) != 3) {
    return false;
  }
  *pid = std::atol(lock_pid.c_str());
  *id = FileId{static_cast<uint64_t>(makedev(major_dev, minor_dev)),
               static_cast<uint64_t>(inode)};
  return true;
}

// Whether processes exist that no look through <proc_root> can show: this
// process lives in a process namespace below another (its NSpid names more
// than one number), or <proc_root> is mounted to hide the processes of
// other users (hidepid) and this process is not root.
bool ProcessesOutOfSight(const std::string& proc_root) {
  std::ifstream status(proc_root + "/self/status");
  // What cannot be read cannot show that nothing is hidden.
  if (!status) return true;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("NSpid:", 0) != 0) continue;
    std::istringstream numbers(line.substr(6));
    std::string first, second;
    numbers >> first >> second;
    if (!second.empty()) return true;
  }
  if (geteuid() == 0) return false;
  // Mount lines read "36 25 0:22 / /proc rw,nosuid - proc proc rw,hidepid=2",
  // the file system's own options last; the last mount on a folder is the
  // one seen there.
  std::ifstream mounts(proc_root + "/self/mountinfo");
  if (!mounts) return true;
  bool hidden = false;
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream in(line);
    std::string mount_id, parent, device, root, mount_point;
    in >> mount_id >> parent >> device >> root >> mount_point;
    if (mount_point != proc_root) continue;
    std::string field;
    while (in >> field && field != "-") {
    }
    std::string type, source, options;
    in >> type >> source >> options;
    if (type != "proc") continue;
    hidden = false;
    std::istringstream each(options);
    for (std::string option; std::getline(each, option, ',');) {
      if (option.rfind("hidepid=", 0) == 0) {
        const std::string value = option.substr(8);
        hidden = value != "0" && value != "off";
      }
    }
  }
  return hidden;
}

}  // namespace

void FindHoldersOfIds(const std::vector<FileId>& ids,
                      std::vector<HolderReport>* reports,
                      const std::string& proc_root) {
  Holders holders(ids, reports, proc_root);
  if (ids.empty()) return;
  const long self = static_cast<long>(getpid());
  DIR* proc = opendir(proc_root.c_str());
  if (proc == nullptr) {
    LastSysError();
    holders.SetHidden();
    return;
  }
  const std::string self_name = std::to_string(self);
  bool all_seen = true;
  for (;;) {
    errno = 0;
    const struct dirent* entry = readdir(proc);
    if (entry == nullptr) {
      // The end of the list, or a listing cut short: the processes not
      // listed hide what they hold.
      if (LastSysError().code != 0) all_seen = false;
      break;
    }
    if (!AllDigits(entry->d_name) || self_name == entry->d_name) continue;
    if (!LookIntoProcess(proc_root, entry->d_name, &holders)) all_seen = false;
  }
  closedir(proc);
  std::ifstream locks(proc_root + "/locks");
  // Locks that cannot be read may hold the file.
  if (!locks) all_seen = false;
  if (!all_seen || ProcessesOutOfSight(proc_root)) holders.SetHidden();
  for (std::string line; std::getline(locks, line);) {
    FileId id;
    long pid = 0;
    // Open file description locks name no process (-1).
    if (ReadLockLine(line, &id, &pid) && pid > 0 && pid != self) {
      holders.Add(id, static_cast<uint64_t>(pid));
    }
  }
  holders.Sort();
}

void FindFileHolders(const FileId& id, HolderReport* report,
                     const std::string& proc_root) {
  std::vector<HolderReport> reports;
  FindHoldersOfIds({id}, &reports, proc_root);
  *report = std::move(reports.front());
}

}  // namespace quilvarden
