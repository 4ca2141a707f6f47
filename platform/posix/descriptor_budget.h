// The program's share of open descriptors: the soft limit raised to the
// hard one at start, and a reserve the file work never takes, so that the
// window system (its pipes, sockets and wake-ups) always finds descriptors
// when it needs them, whatever a run or a walk holds open at that moment.

#ifndef QUILVARDEN_PLATFORM_POSIX_DESCRIPTOR_BUDGET_H_
#define QUILVARDEN_PLATFORM_POSIX_DESCRIPTOR_BUDGET_H_

namespace quilvarden {

// Descriptors left to the rest of the process: file work starts only while
// more than these are free above the lowest free one.
constexpr int kReservedDescriptors = 32;

// Raises the soft limit of open descriptors to the hard limit (capped at
// 1 << 20 where the hard limit is unlimited). Call once at start, before
// any other thread runs. False when the limit could not be read or set;
// the limit then stays as it was.
bool RaiseDescriptorLimit();

// Whether the file work of one call (a few descriptors at a time) may start
// now: true while the lowest free descriptor leaves more than the reserve
// below the soft limit. Any thread.
bool DescriptorsToSpare();

}  // namespace quilvarden

#endif  // QUILVARDEN_PLATFORM_POSIX_DESCRIPTOR_BUDGET_H_
