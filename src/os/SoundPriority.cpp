/*
 * Raises the calling thread's scheduling priority for sound work, first to round-robin real time
 * and otherwise to a lower nice value. It returns an empty string on success, or both failures'
 * reasons.
 */
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "os/SoundSource.h"

namespace lum::os {

namespace {

constexpr int realTimePriority = 5;  // low among real-time threads: above every ordinary one
constexpr int raisedNice = -10;

}  // namespace

std::string raiseSoundThreadPriority() {
  sched_param param{};
  param.sched_priority = realTimePriority;
  const int realTime = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
  if (realTime == 0) return {};
  // Linux takes a thread id here, so only the calling thread is raised.
  const auto thread = static_cast<id_t>(syscall(SYS_gettid));
  if (setpriority(PRIO_PROCESS, thread, raisedNice) == 0) return {};
  const int raised = errno;
  // pthread_setschedparam returns its error number rather than setting errno.
  return std::string("real-time priority: ") + std::strerror(realTime) + "; raised priority: " + std::strerror(raised);
}

}  // namespace lum::os
