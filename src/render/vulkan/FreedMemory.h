#pragma once
// On a device that draws with the processor, the driver compiles a large shader with a few hundred MiB of
// scratch, at the pipeline's making and again at its first draw, and frees it; glibc keeps what was freed inside
// its heaps, so each compile raised the process's resident memory for good, and the next compile or picture was
// laid on top. Handing the freed pages back after such a step keeps the peak to what is in use.
//
// Handing back is not free: every page handed back is a call into the system that, with the driver's threads
// about, interrupts each processor the process has run on, and the next compile faults the pages in again. So the
// heaps hand back only once the process has grown by a compile's scratch since they last did, and at once after a
// step that frees a great deal together: a place closed, or the device an opening was rehearsed on gone. Without
// that, the memory of a large place stayed in the heaps after it closed, counted as grown from, and the smaller
// places after it reused it without ever growing by a compile's scratch past it.
#include <cstddef>
#include <cstdint>

namespace lum::vulkan::detail {

// A frame that kept the graphics this long has likely compiled a shader at its first draw.
inline constexpr std::int64_t kLongFrameNanoseconds = 1'000'000'000;

// How much the process's resident memory grows, after the last hand-back, before the next is worth its cost.
inline constexpr std::size_t kGrowthWorthHandingBack = std::size_t{64} << 20;

// The process's resident memory in bytes, from the system's own count of its pages; 0 when unreadable.
std::size_t residentBytes();

// Whether resident memory of `resident` bytes, `afterLast` bytes just after the last hand-back, is worth handing
// back.
bool worthHandingBack(std::size_t resident, std::size_t afterLast);

// Hands the pages the heaps hold free back to the system when that is worth it, on a device that draws with the
// processor only: a graphics card's driver compiles in its own memory, and there the call would cost time for
// nothing.
void handBackFreedMemory(bool processorDevice);

// Hands back every page the heaps hold free, grown or not, on a device that draws with the processor only, and
// counts the growth from what is left: for the steps that free a great deal together.
void handBackAllFreedMemory(bool processorDevice);

}  // namespace lum::vulkan::detail
