#pragma once
// Small vectorised kernels shared by the hearing's networks: eight-lane fused multiply-adds.
#include <cstddef>

namespace lum {

// Σ a[i]·b[i] for i < count, summed in eight lanes with fused multiply-adds.
float dotProduct(const float* a, const float* b, std::size_t count);

// y[i] = fma(a, x[i], y[i]) for i < count.
void addScaled(float* y, float a, const float* x, std::size_t count);

}  // namespace lum
