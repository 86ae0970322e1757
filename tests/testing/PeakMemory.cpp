/*
 * Runs the work in a forked child that reads its own /proc status before and after, and sends the
 * growth back through a pipe as one 8-byte value. The parent polls for the child's end up to a
 * deadline, kills it past that, and takes the value only from a child that exited with 0.
 */
#include "testing/PeakMemory.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace lum::testing {
namespace {

// A field of /proc/self/status in kilobytes ("VmHWM:", "VmRSS:"); 0 when it is not there.
std::uint64_t statusKilobytes(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  std::uint64_t value = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    // A prefix match, so the field must include its colon; strtoull skips the spaces after it and
    // stops at " kB".
    if (std::strncmp(line, field, std::strlen(field)) == 0) {
      value = std::strtoull(line + std::strlen(field), nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return value;
}

bool writeWhole(int descriptor, const void* bytes, std::size_t size) {
  return ::write(descriptor, bytes, size) == static_cast<ssize_t>(size);
}

}  // namespace

std::optional<std::uint64_t> peakGrowthBytes(const std::function<void()>& work, double seconds) {
  int ends[2];
  if (::pipe(ends) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(ends[0]);
    // A forked child's peak starts at what it shares with its parent.
    const std::uint64_t start = statusKilobytes("VmRSS:");
    work();
    const std::uint64_t peak = statusKilobytes("VmHWM:");
    // E.g. 50000 kB resident at the start and an 80000 kB peak give 30000 × 1024 bytes; a peak not
    // above the start gives 0.
    const std::uint64_t growth = peak > start ? (peak - start) * 1024 : 0;
    const bool written = writeWhole(ends[1], &growth, sizeof growth);
    ::_exit(written ? 0 : 1);
  }
  ::close(ends[1]);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Still running at the deadline: the child is killed and reaped, so no zombie stays and its
  // answer is dropped.
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  std::uint64_t growth = 0;
  // The parent closed its write end, so once the child is gone this read cannot block: it gets the
  // 8 bytes or nothing.
  const bool read = ::read(ends[0], &growth, sizeof growth) == static_cast<ssize_t>(sizeof growth);
  ::close(ends[0]);
  if (ended != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read) return std::nullopt;
  return growth;
}

}  // namespace lum::testing
