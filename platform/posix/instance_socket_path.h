// Where the local socket of the running instance lives, and the absolute
// form of a command-line argument: the POSIX calls the Qt front end needs at
// start-up.

#ifndef QUILVARDEN_PLATFORM_POSIX_INSTANCE_SOCKET_PATH_H_
#define QUILVARDEN_PLATFORM_POSIX_INSTANCE_SOCKET_PATH_H_

#include <cstdint>
#include <string>

namespace quilvarden {

// The socket's full name in `folder` (the Env's instance folder), or "" when
// `folder` is not fit to hold it: it must be an absolute path naming a real
// folder (not a symlink) owned by this user and closed to everyone else (no
// group or other permission bits), so that no other user can connect,
// listen in its place or swap the socket.
std::string InstanceSocketPath(const std::string& folder);
// The same check for a folder that must belong to the user `owner`.
std::string InstanceSocketPath(const std::string& folder, uint32_t owner);

// `argument` as an absolute path: a relative one is taken from the current
// folder, by plain joining (nothing is resolved, no symlink is followed, the
// bytes stay as they are). Unchanged when the current folder is unknown.
std::string AbsoluteArgument(const std::string& argument);

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_INSTANCE_SOCKET_PATH_H_
