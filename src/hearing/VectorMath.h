#pragma once
// Small vectorised kernels shared by the hearing's networks: eight-lane fused multiply-adds.
#include <cstddef>

namespace lum {

// Σ a[i]·b[i] for i < count, summed in eight lanes with fused multiply-adds.
float dotProduct(const float* a, const float* b, std::size_t count);

// y[i] = fma(a, x[i], y[i]) for i < count.
void addScaled(float* y, float a, const float* x, std::size_t count);

}  // namespace lum

namespace lum {

// C ← α·A·B + β·C over row-major matrices without transposes: A is rows × inner, B is inner × columns, C is
// rows × columns. β = 0 writes C without reading it. Each row of C is summed over the inner index in order,
// with fused multiply-adds, a block of columns at a time.
void sgemm(std::size_t rows, std::size_t columns, std::size_t inner, float alpha, const float* a, const float* b,
           float beta, float* c);

}  // namespace lum
