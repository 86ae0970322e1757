#include "os/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lum::os {
namespace {
constexpr int leastNiceness = 19;
}  // namespace

bool lowestPriorityForThisThread() {
  // On Linux the niceness belongs to each thread, addressed by its own id.
  const auto thread = static_cast<id_t>(syscall(SYS_gettid));
  return setpriority(PRIO_PROCESS, thread, leastNiceness) == 0;
}

}  // namespace lum::os
