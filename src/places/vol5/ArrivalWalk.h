#pragma once
// How the 1906 arrival sizes the walk over the pixels its light pass could not settle: the walk kernel's group
// width, and the one-thread kernel that turns the listed count into the walk's indirect group counts on the GPU,
// so the processor never reads the count back.
#include <cstdint>
#include <memory>

namespace lum {

class Buffer;
class KernelPipeline;
class KernelScope;

// The walk's group width from its kernel's execution width and its most threads a group (at most 256 used): a
// whole number of execution widths, at least one.
std::uint32_t arrivalWalkThreads(std::uint32_t executionWidth, std::uint32_t mostThreads);

// Records the ready kernel over the pixel list (count in word 0, group counts written to words 1 to 3).
void arrivalDispatchReady(KernelScope& scope, const std::shared_ptr<KernelPipeline>& ready,
                          const std::shared_ptr<Buffer>& pixelList, std::uint32_t capacity, std::uint32_t walkThreads);

}  // namespace lum
