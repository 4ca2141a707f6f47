/*
 * Names the socket only once a single lstat of the folder passes each check, and makes arguments
 * absolute by string joining; a failure shows only in the returned string.
 */
#include "platform/posix/instance_socket_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quilvarden {

namespace {

const char kSocketName[] = "quilvarden.socket";

}  // namespace

std::string InstanceSocketPath(const std::string& folder) {
  return InstanceSocketPath(folder, ::geteuid());
}

std::string InstanceSocketPath(const std::string& folder, uint32_t owner) {
  if (folder.empty() || folder[0] != '/') return std::string();
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) return std::string();
  // One group or other bit is enough to refuse: 0710 & 077 leaves 010, while 0700 leaves 0.
  if (!S_ISDIR(st.st_mode) || st.st_uid != owner || (st.st_mode & 077) != 0) {
    return std::string();
  }
  std::string path = folder;
  if (path.back() != '/') path += '/';
  return path + kSocketName;
}

std::string AbsoluteArgument(const std::string& argument) {
  if (argument.empty() || argument[0] == '/') return argument;
  std::string folder(256, '\0');
  // ERANGE means the buffer is too short, so it doubles, 256 to 512 and on; other errors give the
  // argument back.
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return argument;
    folder.resize(folder.size() * 2);
  }
  folder.resize(std::strlen(folder.c_str()));
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + argument;
}

}  // namespace quilvarden
