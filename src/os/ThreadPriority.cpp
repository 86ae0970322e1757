#include "os/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace lum::os {
namespace {
constexpr int leastNiceness = 19;
// Enough that a frame thread wins about nine turns in ten against a busy maker, yet the maker still runs when
// the frames leave the processor idle.
constexpr int stepsBeneathFrames = 10;

thread_local bool beneathFrames = false;

id_t thisThread() { return static_cast<id_t>(syscall(SYS_gettid)); }

// The niceness of a thread, or of the process's first thread by the process's id; none when unreadable (-1 is
// a valid niceness, so errno tells).
std::optional<int> nicenessOf(id_t thread) {
  errno = 0;
  const int niceness = getpriority(PRIO_PROCESS, thread);
  if (errno != 0) return std::nullopt;
  return niceness;
}
}  // namespace

bool lowestPriorityForThisThread() {
  // On Linux the niceness belongs to each thread, addressed by its own id.
  return setpriority(PRIO_PROCESS, thisThread(), leastNiceness) == 0;
}

int nicenessBeneath(int framesNiceness) { return std::min(framesNiceness + stepsBeneathFrames, leastNiceness); }

bool beneathFramesForThisThread() {
  const int wanted = nicenessBeneath(nicenessOf(static_cast<id_t>(getpid())).value_or(0));
  const std::optional<int> now = nicenessOf(thisThread());
  if (!(now && *now >= wanted) && setpriority(PRIO_PROCESS, thisThread(), wanted) != 0) return false;
  beneathFrames = true;
  return true;
}

bool thisThreadIsBeneathFrames() { return beneathFrames; }

unsigned threadsBesideFrames(unsigned processors) { return processors > 1 ? processors - 1 : 1; }

}  // namespace lum::os
