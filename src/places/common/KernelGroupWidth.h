#pragma once
// The group width the particle places dispatch their kernels in: the largest group the kernel allows, rounded
// down to a whole number of its execution width, and never less than that width; 1 with no kernel.
#include <cstdint>

namespace lum {

class KernelPipeline;

std::uint32_t kernelGroupWidth(const KernelPipeline* kernel);

}  // namespace lum
