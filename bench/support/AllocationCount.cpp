/*
 * Replaces the global operator new and delete so that, while counting is on, each allocation made
 * on the one counted thread is classified by its call stack. At start the loaded segments of the
 * shared objects whose names match the driver patterns are recorded as address ranges; each
 * counted allocation then takes a backtrace and counts as the driver's if any frame falls in one
 * of those ranges, and as ours otherwise, keeping the first few of our stacks for printing. Both
 * sizes of allocation go to malloc or aligned_alloc, so every delete form frees with free.
 */
#include "support/AllocationCount.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace lum::bench {
namespace {

// Frames taken from each backtrace; a call deeper than this is judged only by its innermost
// frames.
constexpr int kDepth = 48;
constexpr int kMostStacks = 256;
constexpr int kMostRanges = 64;

struct Range {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
};

struct Stack {
  std::array<void*, kDepth> frames{};
  int depth = 0;
};

std::atomic<bool> counting{false};
std::thread::id countedThread;
thread_local bool insideCount = false;
// Filled only by startCountingAllocations and read by every counted allocation; more than
// kMostRanges segments are dropped.
std::array<Range, kMostRanges> driverRanges;
int driverRangeCount = 0;
AllocationCounts counts;
std::array<Stack, kMostStacks> stacks;
int keptWanted = 0;
int kept = 0;

bool isDriverObject(const char* name) {
  return std::strstr(name, "libvulkan") != nullptr || std::strstr(name, "libLLVM") != nullptr ||
         std::strstr(name, "VkLayer") != nullptr;
}

// Called by dl_iterate_phdr once per loaded object; returning 0 keeps the walk going over all of
// them.
int noteDriverObject(dl_phdr_info* info, std::size_t, void*) {
  if (info->dlpi_name == nullptr || !isDriverObject(info->dlpi_name)) return 0;
  for (int i = 0; i < info->dlpi_phnum && driverRangeCount < kMostRanges; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    // A segment's run-time address is the object's load base plus its virtual address.
    const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
    driverRanges[driverRangeCount++] = {begin, begin + header.p_memsz};
  }
  return 0;
}

bool inDriver(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  for (int i = 0; i < driverRangeCount; ++i) {
    if (at >= driverRanges[i].begin && at < driverRanges[i].end) return true;
  }
  return false;
}

// Returns at once unless counting is on, the caller is the counted thread and no count is under
// way, so allocations from other threads or from backtrace itself are never counted.
void count() {
  if (!counting.load(std::memory_order_relaxed) || insideCount || std::this_thread::get_id() != countedThread) return;
  // Set before backtrace, because backtrace may allocate and would otherwise call back into this
  // function.
  insideCount = true;
  Stack stack;
  stack.depth = backtrace(stack.frames.data(), kDepth);
  bool driver = false;
  // One driver frame anywhere in the stack is enough to count the allocation as the driver's.
  for (int i = 0; i < stack.depth && !driver; ++i) driver = inDriver(stack.frames[i]);
  if (driver) {
    ++counts.driver;
  } else {
    ++counts.ours;
    // Only our allocations are kept, up to keptWanted, which is at most kMostStacks.
    if (kept < keptWanted) stacks[kept++] = stack;
  }
  insideCount = false;
}

void* allocate(std::size_t size) {
  count();
  // A request of zero bytes asks malloc for one, so each new returns a distinct non-null pointer.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  count();
  const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded up: 10
  // bytes at 16 makes (10 + 15) / 16 * 16 = 16.
  if (void* memory = std::aligned_alloc(align, (std::max<std::size_t>(size, 1) + align - 1) / align * align)) {
    return memory;
  }
  throw std::bad_alloc();
}

}  // namespace

void startCountingAllocations(int keptStacks) {
  // The unwinder loads what it needs on its first use, before anything is counted.
  std::array<void*, 4> warm{};
  backtrace(warm.data(), static_cast<int>(warm.size()));
  // The driver's objects are found afresh at each start, so ones loaded after an earlier start are
  // included.
  driverRangeCount = 0;
  dl_iterate_phdr(noteDriverObject, nullptr);
  counts = {};
  kept = 0;
  keptWanted = std::min(keptStacks, kMostStacks);
  // The thread is recorded before counting is switched on, so no allocation is judged against a
  // stale thread.
  countedThread = std::this_thread::get_id();
  counting.store(true);
}

AllocationCounts stopCountingAllocations() {
  counting.store(false);
  return counts;
}

void printKeptStacks(std::FILE* to) {
  for (int i = 0; i < kept; ++i) {
    std::fprintf(to, "allocation %d of ours:\n", i + 1);
    // backtrace_symbols_fd writes straight to the descriptor past the stream's buffer, so the
    // heading is flushed first to come out above its stack.
    std::fflush(to);
    backtrace_symbols_fd(stacks[i].frames.data(), stacks[i].depth, fileno(to));
  }
}

}  // namespace lum::bench

void* operator new(std::size_t size) { return lum::bench::allocate(size); }
void* operator new[](std::size_t size) { return lum::bench::allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return lum::bench::allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return lum::bench::allocateAligned(size, alignment);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
