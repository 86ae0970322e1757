/*
 * Eight-lane AVX kernels with fused multiply-adds, so they need a processor with AVX and FMA.
 * Their summation order differs from a plain loop, so results may differ from one in the last
 * bits.
 */
#include "hearing/VectorMath.h"

#include <immintrin.h>

#include <cmath>

namespace lum {

// For example, a count of 27 runs one 16-wide pass, one 8-wide pass and 3 scalar steps. The two
// accumulators are added only at the end.
float dotProduct(const float* a, const float* b, std::size_t count) {
  __m256 sum0 = _mm256_setzero_ps();
  __m256 sum1 = _mm256_setzero_ps();
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    sum0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), sum0);
    sum1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 8), _mm256_loadu_ps(b + i + 8), sum1);
  }
  for (; i + 8 <= count; i += 8) sum0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), sum0);
  const __m256 sum = _mm256_add_ps(sum0, sum1);
  // The eight lanes are folded to four, then two, then one, before the scalar tail is added.
  const __m128 half = _mm_add_ps(_mm256_castps256_ps128(sum), _mm256_extractf128_ps(sum, 1));
  const __m128 pair = _mm_add_ps(half, _mm_movehl_ps(half, half));
  float total = _mm_cvtss_f32(_mm_add_ss(pair, _mm_shuffle_ps(pair, pair, 1)));
  for (; i < count; ++i) total = std::fma(a[i], b[i], total);
  return total;
}

// Eight values are updated at a time, and the remainder one by one with the same fused operation.
void addScaled(float* y, float a, const float* x, std::size_t count) {
  const __m256 scale = _mm256_set1_ps(a);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8)
    _mm256_storeu_ps(y + i, _mm256_fmadd_ps(scale, _mm256_loadu_ps(x + i), _mm256_loadu_ps(y + i)));
  for (; i < count; ++i) y[i] = std::fma(a, x[i], y[i]);
}

}  // namespace lum

