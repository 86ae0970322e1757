#pragma once
// On a device that draws with the processor, the driver compiles a large shader with a few hundred MiB of
// scratch, at the pipeline's making and again at its first draw, and frees it; glibc keeps what was freed inside
// its heaps, so each compile raised the process's resident memory for good, and the next compile or picture was
// laid on top. Handing the freed pages back after such a step keeps the peak to what is in use.
#include <cstdint>

namespace lum::vulkan::detail {

// A frame that kept the graphics this long has likely compiled a shader at its first draw.
inline constexpr std::int64_t kLongFrameNanoseconds = 1'000'000'000;

// Hands the pages the heaps hold free back to the system, on a device that draws with the processor only: a
// graphics card's driver compiles in its own memory, and there the call would cost time for nothing.
void handBackFreedMemory(bool processorDevice);

}  // namespace lum::vulkan::detail
