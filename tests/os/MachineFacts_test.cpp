// The workers a job starts follow the processors this process may run on, not every processor the machine has:
// under `taskset -c 0,1` on an eight-core machine a job that starts eight workers crowds two cores.
#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

#include "os/MachineFacts.h"

namespace lum::os {
namespace {

// Runs `usableProcessors` on a thread of its own narrowed to the first `count` processors it was allowed.
unsigned usableOnNarrowedThread(int count) {
  unsigned seen = 0;
  std::thread([&] {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    int kept = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && kept < count; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &narrowed);
        ++kept;
      }
    }
    if (sched_setaffinity(0, sizeof narrowed, &narrowed) != 0) return;
    seen = usableProcessors();
  }).join();
  return seen;
}

TEST(MachineFacts, UsableProcessorsFollowTheAffinityNotTheMachine) {
  EXPECT_EQ(usableOnNarrowedThread(1), 1u);
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int available = CPU_COUNT(&allowed);
  EXPECT_EQ(usableProcessors(), static_cast<unsigned>(available));
  if (available >= 2) {
    EXPECT_EQ(usableOnNarrowedThread(2), 2u);
  }
  EXPECT_GE(machineFacts().processors, usableProcessors());
}

}  // namespace
}  // namespace lum::os
