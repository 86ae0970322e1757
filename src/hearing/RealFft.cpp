/*
 * Computes the forward real FFT in place. The N real inputs, packed as N/2 complex values, are put
 * in bit-reversed order, run through radix-2 butterflies, and then split into the real signal's
 * spectrum. makeFourierSetup fills double-precision twiddle tables once, for the largest size.
 * Smaller transforms read those tables with a stride, so one setup serves every log2n up to
 * setup.log2n. The butterflies gather each span's twiddles into single precision and, where the
 * half-span allows, run eight at once with AVX and FMA.
 */
#include "hearing/RealFft.h"

#include <immintrin.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numbers>
#include <utility>

namespace lum {

namespace {

// A call outside the transform's bounds is a programming error; carrying on would read outside the tables.
void requireBounds(const FourierSetup& setup, int log2n) {
  // The table sizes are fixed by largestLog2n, but setup.log2n is a plain field, so it is checked
  // as well as the caller's log2n.
  if (log2n < 1 || log2n > setup.log2n || setup.log2n > FourierSetup::largestLog2n) {
    std::fprintf(stderr, "forwardRealFft: log2n %d is outside 1 to %d.\n", log2n, setup.log2n);
    std::abort();
  }
}

// `reversed` counts upward as a mirrored counter: it clears its top set bits from the high end and
// then sets the first clear one. With count 8 it takes 0, 4, 2, 6, 1…, so index 1 swaps with 4 and
// 3 with 6. Swapping only when i < reversed moves each pair once.
void reverseBits(float* real, float* imag, int complexLog2) {
  const unsigned count = 1u << complexLog2;
  unsigned reversed = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (i < reversed) {
      std::swap(real[i], real[reversed]);
      std::swap(imag[i], imag[reversed]);
    }
    unsigned bit = count >> 1;
    while (bit != 0 && (reversed & bit) != 0) {
      reversed ^= bit;
      bit >>= 1;
    }
    reversed |= bit;
  }
}

// One butterfly of a half-span: twiddle (c, d) joins p with q = p + half.
void butterfly(float* real, float* imag, unsigned p, unsigned q, float c, float d) {
  // (a, b) is the complex product q·(c + i·d); q becomes p minus it and p becomes p plus it.
  const float a = std::fma(real[q], c, -d * imag[q]);
  const float b = std::fma(real[q], d, imag[q] * c);
  real[q] = real[p] - a;
  imag[q] = imag[p] - b;
  real[p] += a;
  imag[p] += b;
}

// Eight butterflies at once, each computed exactly as `butterfly` does.
void eightButterflies(float* real, float* imag, unsigned p, unsigned q, const float* c, const float* d) {
  const __m256 cosines = _mm256_loadu_ps(c), sines = _mm256_loadu_ps(d);
  // XOR with −0.0 flips each lane's sign bit, which gives −d, so `a` is formed with the same fma
  // and rounding as in `butterfly`.
  const __m256 negatedSines = _mm256_xor_ps(sines, _mm256_set1_ps(-0.0f));
  const __m256 realQ = _mm256_loadu_ps(real + q), imagQ = _mm256_loadu_ps(imag + q);
  const __m256 realP = _mm256_loadu_ps(real + p), imagP = _mm256_loadu_ps(imag + p);
  const __m256 a = _mm256_fmadd_ps(realQ, cosines, _mm256_mul_ps(negatedSines, imagQ));
  const __m256 b = _mm256_fmadd_ps(realQ, sines, _mm256_mul_ps(imagQ, cosines));
  _mm256_storeu_ps(real + q, _mm256_sub_ps(realP, a));
  _mm256_storeu_ps(imag + q, _mm256_sub_ps(imagP, b));
  _mm256_storeu_ps(real + p, _mm256_add_ps(realP, a));
  _mm256_storeu_ps(imag + p, _mm256_add_ps(imagP, b));
}

// Radix-2 decimation-in-time butterflies over the bit-reversed complex values. From spans of sixteen on, a span's
// twiddles are first gathered into single precision, then eight butterflies run at once.
void butterflies(const FourierSetup& setup, float* real, float* imag, int complexLog2) {
  const unsigned count = 1u << complexLog2;
  // The largest half-span is 2^(complexLog2 − 1) ≤ 2^(largestLog2n − 2), so these arrays hold any
  // span's twiddles.
  alignas(32) float cosines[1 << (FourierSetup::largestLog2n - 2)];
  alignas(32) float sines[1 << (FourierSetup::largestLog2n - 2)];
  for (unsigned span = 2; span <= count; span <<= 1) {
    const unsigned half = span / 2;
    // The tables step around a circle of 2^setup.log2n points, so the twiddle e^(−2πi·j/span) sits
    // at index j·stride; with log2n 11 and span 16, the stride is 128.
    const unsigned stride = (1u << setup.log2n) / span;
    for (unsigned j = 0; j < half; ++j) {
      cosines[j] = static_cast<float>(setup.cosTable[stride * j]);
      sines[j] = static_cast<float>(setup.sinTable[stride * j]);
    }
    for (unsigned start = 0; start < count; start += span) {
      unsigned j = 0;
      // The loop runs only when half ≥ 8; the scalar loop finishes any remainder.
      for (; j + 8 <= half; j += 8) eightButterflies(real, imag, start + j, start + j + half, cosines + j, sines + j);
      for (; j < half; ++j) butterfly(real, imag, start + j, start + j + half, cosines[j], sines[j]);
    }
  }
}

// Turns the half-length complex transform into the doubled spectrum of the real input.
void splitRealSpectrum(const FourierSetup& setup, float* real, float* imag, int log2n) {
  // The step makes table index j·step the angle −2π·j/N for this transform's N. The pass runs j =
  // 1 … M/2 and fills j and its mirror M − j together; at j = M/2 they are one index, and the
  // mirror's writes, made last, stand.
  const unsigned count = 1u << (log2n - 1);
  const unsigned step = 1u << (setup.log2n - log2n);
  for (unsigned j = 1; j <= count / 2; ++j) {
    const unsigned mirror = count - j;
    const float d = static_cast<float>(setup.cosTable[j * step]);
    const float e = static_cast<float>(setup.sinTable[j * step]);
    // (p, q) is the even samples' spectrum (z[j] + conj z[M−j])/2, and (c, f) is the odd samples'
    // (z[j] − conj z[M−j])/(2i). (g, h) is that odd part times the twiddle (d, e). X[j] is the
    // even part plus (g, h), and X[M−j] is the conjugate of the even part minus (g, h).
    const float c = (imag[j] + imag[mirror]) / 2;
    const float f = -(real[j] - real[mirror]) / 2;
    const float g = std::fma(c, d, -e * f);
    const float p = (real[j] + real[mirror]) / 2;
    const float q = (imag[j] - imag[mirror]) / 2;
    const float h = std::fma(c, e, f * d);
    real[j] = 2 * (p + g);
    imag[j] = 2 * (q + h);
    real[mirror] = 2 * (p - g);
    imag[mirror] = -2 * (q - h);
  }
}

}  // namespace

std::unique_ptr<FourierSetup> makeFourierSetup() {
  // On an allocation failure the empty pointer is returned before any table is touched.
  std::unique_ptr<FourierSetup> setup(new (std::nothrow) FourierSetup);
  if (!setup) return setup;
  const double points = static_cast<double>(1 << setup->log2n);
  for (int k = 0; k < (1 << (setup->log2n - 1)); ++k) {
    const double angle = -2.0 * std::numbers::pi * k / points;
    setup->cosTable[k] = std::cos(angle);
    setup->sinTable[k] = std::sin(angle);
  }
  return setup;
}

void forwardRealFft(const FourierSetup& setup, float* real, float* imag, int log2n) {
  requireBounds(setup, log2n);
  const int complexLog2 = log2n - 1;
  if (complexLog2 >= 1) {
    reverseBits(real, imag, complexLog2);
    butterflies(setup, real, imag, complexLog2);
    splitRealSpectrum(setup, real, imag, log2n);
  }
  // After the complex pass, real[0] and imag[0] are the sums of the even and the odd samples.
  // Their sum gives X[0] and their difference gives X[N/2]. With log2n 1, only this step runs: x0,
  // x1 become 2(x0 + x1), 2(x0 − x1).
  const float f = real[0];
  const float e = imag[0];
  real[0] = 2 * (f + e);
  imag[0] = 2 * (f - e);
}

}  // namespace lum
