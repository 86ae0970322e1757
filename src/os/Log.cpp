#include "os/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace lum {
namespace {
std::atomic<bool> verboseFlag{false};

void writeTo(FILE* stream, const char* format, va_list arguments) {
  std::vfprintf(stream, format, arguments);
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
