#include "os/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "os/LogFile.h"

namespace lum {
namespace {
std::atomic<bool> verboseFlag{false};

// The streams are unbuffered: a line the log could not take fails here, and is said once elsewhere.
void writeTo(FILE* stream, const char* format, va_list arguments) {
  if (std::vfprintf(stream, format, arguments) >= 0) return;
  const int error = errno;
  std::clearerr(stream);
  os::tellLogUnwritable(error);
}
}  // namespace

bool verbose() { return verboseFlag.load(std::memory_order_relaxed); }

void setVerbose(bool on) { verboseFlag.store(on, std::memory_order_relaxed); }

bool verboseWanted(const char* value) { return value != nullptr && value[0] != '\0' && value[0] != '0'; }

void logOut(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  writeTo(stdout, format, arguments);
  va_end(arguments);
}

void logErr(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  writeTo(stderr, format, arguments);
  va_end(arguments);
}

void flushLog() { std::fflush(stdout); }

}  // namespace lum
