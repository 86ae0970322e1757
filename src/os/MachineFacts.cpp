#include "os/MachineFacts.h"

#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <thread>

#include "os/Files.h"

namespace lum::os {
namespace {
constexpr std::size_t largestProcessorList = 1 << 22;

// Blanks runs of spaces and tabs down to one and trims both ends, since the kernel pads some model names.
std::string tidied(std::string_view text) {
  std::string result;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      blank = !result.empty();
      continue;
    }
    if (blank) result += ' ';
    blank = false;
    result += c;
  }
  return result;
}

// The value of the first "model name" line of the kernel's processor list; empty when it has none.
std::string processorModel() {
  const auto list = readUpTo("/proc/cpuinfo", largestProcessorList);
  if (!list) return {};
  std::string_view rest(*list);
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.starts_with("model name")) continue;
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) return tidied(line.substr(colon + 1));
  }
  return {};
}

std::string architecture() {
  struct utsname names {};
  if (::uname(&names) != 0) return {};
  return names.machine;
}

}  // namespace

MachineFacts machineFacts() {
  MachineFacts facts;
  facts.processor = processorModel();
  if (facts.processor.empty()) facts.processor = architecture();
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  facts.processors = online > 0 ? static_cast<unsigned>(online) : 0;
  struct sysinfo memory {};
  if (::sysinfo(&memory) == 0) facts.memoryBytes = std::uint64_t{memory.totalram} * memory.mem_unit;
  return facts;
}

unsigned usableProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace lum::os
