#include "testing/CrashStacks.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lum::testing {
namespace {

// Everything the handler needs is made before a crash: after heap corruption it may not allocate.
char debuggerPath[256];
std::atomic_flag printing = ATOMIC_FLAG_INIT;
constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

bool findDebugger() {
  for (const char* candidate : {"/usr/bin/gdb", "/usr/local/bin/gdb", "/bin/gdb"}) {
    if (::access(candidate, X_OK) == 0) {
      std::strncpy(debuggerPath, candidate, sizeof debuggerPath - 1);
      return true;
    }
  }
  return false;
}

void writeError(const char* text) {
  const std::size_t length = std::strlen(text);
  std::size_t written = 0;
  while (written < length) {
    const ssize_t step = ::write(STDERR_FILENO, text + written, length - written);
    if (step <= 0) return;
    written += static_cast<std::size_t>(step);
  }
}

// Decimal text of a process id without the formatting functions, which are not safe in a signal handler.
void decimal(long value, char* out, std::size_t size) {
  char reversed[24];
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < sizeof reversed);
  std::size_t at = 0;
  while (count > 0 && at + 1 < size) out[at++] = reversed[--count];
  out[at] = '\0';
}

// gdb attaches to this process, prints every thread's stack and detaches. vfork runs no fork handlers, which
// could wait forever on a lock of the allocator that the crashing thread holds.
void runDebugger() {
  char pid[24];
  decimal(static_cast<long>(::getpid()), pid, sizeof pid);
  const char* arguments[] = {debuggerPath, "-q", "-nx", "-batch", "-iex", "set debuginfod enabled off",
                             "-p", pid, "-ex", "thread apply all bt", nullptr};
  const char* environment[] = {"PATH=/usr/bin:/bin", "HOME=/tmp", "LANG=C", nullptr};
  const pid_t child = ::vfork();
  if (child == 0) {
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ::execve(debuggerPath, const_cast<char* const*>(arguments), const_cast<char* const*>(environment));
    ::_exit(127);
  }
  if (child < 0) return;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

void onCrash(int signal) {
  // A death test's child ends this way on purpose; and only the first thread to crash prints.
  if (!::testing::internal::InDeathTestChild() && !printing.test_and_set()) {
    writeError("\nThe test program ended by a signal; the stack of each of its threads follows.\n");
    runDebugger();
  }
  // The handler was reset on entry: the signal raised again ends the process as it would have.
  ::raise(signal);
}

}  // namespace

void printStacksOnCrashWhenAsked() {
  const char* asked = std::getenv("LUM_CRASH_STACKS");
  if (asked == nullptr || std::string(asked) != "1" || !findDebugger()) return;
  // Where only a process's ancestors may trace it, the debugger, a child, must be let in.
  ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  struct sigaction action {};
  action.sa_handler = onCrash;
  action.sa_flags = SA_RESETHAND;
  ::sigemptyset(&action.sa_mask);
  for (const int signal : kCrashSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace lum::testing
