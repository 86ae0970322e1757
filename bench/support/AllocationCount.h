#pragma once
// Counts the allocations (global operator new) made on one thread between `start` and `stop`, split by who
// asked: the graphics driver's, when the call's stack passes through the Vulkan loader or the driver's shared
// objects (found once at `start` by their file names), and ours otherwise, which includes what the standard
// library allocates on our behalf. Linking this replaces the program's global operator new and delete.
#include <cstdint>
#include <cstdio>

namespace lum::bench {

struct AllocationCounts {
  std::uint64_t ours = 0;
  std::uint64_t driver = 0;
};

// Starts counting on the calling thread; the stacks of the first `keptStacks` of our allocations are kept.
void startCountingAllocations(int keptStacks);
AllocationCounts stopCountingAllocations();
// Prints the kept stacks with the symbols the program can name.
void printKeptStacks(std::FILE* to);

}  // namespace lum::bench
