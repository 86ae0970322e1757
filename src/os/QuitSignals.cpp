/*
 * Turns a quit signal into a flag and one byte written to a non-blocking pipe, so a loop that
 * polls the read end wakes. The descriptor stays -1 until catchQuitSignals has made the pipe.
 */
#include "os/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace lum::os {
namespace {
std::atomic<bool> quitFlag{false};
int wakeRead = -1;
int wakeWrite = -1;

extern "C" void noteQuitSignal(int) {
  // The write can change errno under the interrupted code, so errno is restored afterwards.
  const int savedError = errno;
  quitFlag.store(true);
  const char byte = 1;
  ssize_t ignored = ::write(wakeWrite, &byte, 1);
  (void)ignored;
  errno = savedError;
}
}  // namespace

void catchQuitSignals() {
  if (wakeRead >= 0) return;
  int ends[2];
  // With a non-blocking pipe, a full pipe drops the byte instead of stalling the handler, and the
  // flag is still set.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeRead = ends[0];
  wakeWrite = ends[1];
  struct sigaction action {};
  action.sa_handler = noteQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool quitRequested() { return quitFlag.load(); }

int quitSignalDescriptor() { return wakeRead; }

}  // namespace lum::os
