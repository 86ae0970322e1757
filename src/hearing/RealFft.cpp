#include "hearing/RealFft.h"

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
  if (log2n < 1 || log2n > setup.log2n || setup.log2n > FourierSetup::largestLog2n) {
    std::fprintf(stderr, "forwardRealFft: log2n %d is outside 1 to %d.\n", log2n, setup.log2n);
    std::abort();
  }
}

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

// Radix-2 decimation-in-time butterflies over the bit-reversed complex values.
void butterflies(const FourierSetup& setup, float* real, float* imag, int complexLog2) {
  const unsigned count = 1u << complexLog2;
  for (unsigned span = 2; span <= count; span <<= 1) {
    const unsigned half = span / 2;
    const unsigned stride = (1u << setup.log2n) / span;
    for (unsigned start = 0; start < count; start += span) {
      for (unsigned j = 0; j < half; ++j) {
        const float c = static_cast<float>(setup.cosTable[stride * j]);
        const float d = static_cast<float>(setup.sinTable[stride * j]);
        const unsigned p = start + j;
        const unsigned q = p + half;
        const float a = std::fma(real[q], c, -d * imag[q]);
        const float b = std::fma(real[q], d, imag[q] * c);
        real[q] = real[p] - a;
        imag[q] = imag[p] - b;
        real[p] += a;
        imag[p] += b;
      }
    }
  }
}

// Turns the half-length complex transform into the doubled spectrum of the real input.
void splitRealSpectrum(const FourierSetup& setup, float* real, float* imag, int log2n) {
  const unsigned count = 1u << (log2n - 1);
  const unsigned step = 1u << (setup.log2n - log2n);
  for (unsigned j = 1; j <= count / 2; ++j) {
    const unsigned mirror = count - j;
    const float d = static_cast<float>(setup.cosTable[j * step]);
    const float e = static_cast<float>(setup.sinTable[j * step]);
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
  const float f = real[0];
  const float e = imag[0];
  real[0] = 2 * (f + e);
  imag[0] = 2 * (f - e);
}

}  // namespace lum
