#include "platform/posix/descriptor_budget.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace quilvarden {

namespace {

constexpr rlim_t kUnlimitedCap = rlim_t{1} << 20;

}  // namespace

bool RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  rlim_t wanted = limit.rlim_max;
  if (wanted == RLIM_INFINITY || wanted > kUnlimitedCap) wanted = kUnlimitedCap;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= wanted) return true;
  limit.rlim_cur = wanted;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

bool DescriptorsToSpare() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  // The lowest free descriptor, as every open takes it: every one below it
  // is in use, so the free ones are at or above it.
  const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (lowest < 0) return false;
  close(lowest);
  if (limit.rlim_cur == RLIM_INFINITY) return true;
  return static_cast<rlim_t>(lowest) + kReservedDescriptors < limit.rlim_cur;
}

}  // namespace quilvarden
