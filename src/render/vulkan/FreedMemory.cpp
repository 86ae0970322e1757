#include "render/vulkan/FreedMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace lum::vulkan::detail {
namespace {

// Resident memory just after the last hand-back, shared by every thread that makes pipelines or draws.
std::atomic<std::size_t> residentAfterLastHandBack{0};

void handBack() {
  malloc_trim(0);
  residentAfterLastHandBack.store(residentBytes());
}

}  // namespace

std::size_t residentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long total = 0;
  unsigned long resident = 0;
  const int read = std::fscanf(statm, "%lu %lu", &total, &resident);
  std::fclose(statm);
  return read == 2 ? resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

bool worthHandingBack(std::size_t resident, std::size_t afterLast) {
  return resident >= afterLast + kGrowthWorthHandingBack;
}

void handBackFreedMemory(bool processorDevice) {
  if (!processorDevice) return;
  const std::size_t resident = residentBytes();
  // Unreadable, the count cannot tell growth: hand back as before every such step.
  if (resident != 0 && !worthHandingBack(resident, residentAfterLastHandBack.load())) return;
  handBack();
}

void handBackAllFreedMemory(bool processorDevice) {
  if (processorDevice) handBack();
}

}  // namespace lum::vulkan::detail
