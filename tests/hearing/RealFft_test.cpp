/*
 * Checks a forward FFT of real samples that takes n samples packed as n/2 complex values, even
 * samples in the real array and odd ones in the imaginary, and transforms them in place. Each
 * result is compared with a double-precision plain DFT. Every bin must come back doubled, with the
 * real-valued Nyquist bin stored in the imaginary slot of bin 0. Further tests cover an impulse,
 * the cosine and sine tables built for 2048 points, and the refusal of sizes outside 1 to 11.
 */
#include "hearing/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Spectrum = std::vector<std::complex<double>>;

// The plain discrete Fourier transform, in double precision, as the reference.
Spectrum plainDft(const std::vector<float>& x) {
  const size_t n = x.size();
  Spectrum result(n);
  for (size_t k = 0; k < n; ++k) {
    std::complex<double> sum = 0;
    for (size_t t = 0; t < n; ++t) {
      // Reducing k·t modulo n before scaling keeps the angle within one turn, so large products
      // lose no precision; for n = 8, k = 3, t = 5 the index is 15 % 8 = 7.
      const double angle = -2.0 * std::numbers::pi * static_cast<double>((k * t) % n) / static_cast<double>(n);
      sum += static_cast<double>(x[t]) * std::complex<double>(std::cos(angle), std::sin(angle));
    }
    result[k] = sum;
  }
  return result;
}

struct Packed {
  std::vector<float> real, imag;
};

Packed transform(const lum::FourierSetup& setup, const std::vector<float>& x, int log2n) {
  Packed packed{std::vector<float>(x.size() / 2), std::vector<float>(x.size() / 2)};
  for (size_t k = 0; k < x.size() / 2; ++k) {
    packed.real[k] = x[2 * k];
    packed.imag[k] = x[2 * k + 1];
  }
  lum::forwardRealFft(setup, packed.real.data(), packed.imag.data(), log2n);
  return packed;
}

class RealFftTest : public ::testing::TestWithParam<int> {
 protected:
  std::unique_ptr<lum::FourierSetup> setup = lum::makeFourierSetup();
};

TEST_P(RealFftTest, MatchesThePlainTransformDoubled) {
  const int log2n = GetParam();
  const size_t n = size_t{1} << log2n;
  std::mt19937 random(1234 + log2n);
  std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
  std::vector<float> x(n);
  for (float& value : x) value = sample(random);

  const Spectrum expected = plainDft(x);
  const Packed packed = transform(*setup, x, log2n);
  // Single-precision butterflies: the error grows about with the log of the size and the signal's total.
  const double tolerance = 1e-5 * std::sqrt(static_cast<double>(n)) * log2n + 1e-5;

  // At n = 2048 the tolerance is 1e-5 · 45.25 · 11 + 1e-5, about 0.005. Bins 0 and n/2 of a real
  // signal are purely real, so only their real parts are compared, each from its own slot of
  // packed bin 0.
  EXPECT_NEAR(packed.real[0], 2 * expected[0].real(), tolerance);
  EXPECT_NEAR(packed.imag[0], 2 * expected[n / 2].real(), tolerance);
  for (size_t k = 1; k < n / 2; ++k) {
    EXPECT_NEAR(packed.real[k], 2 * expected[k].real(), tolerance) << "bin " << k;
    EXPECT_NEAR(packed.imag[k], 2 * expected[k].imag(), tolerance) << "bin " << k;
  }
}

// Sizes run from 2 to 2048 points, the largest the tables allow.
INSTANTIATE_TEST_SUITE_P(Sizes, RealFftTest, ::testing::Values(1, 2, 3, 4, 5, 8, 10, 11),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Points" + std::to_string(1 << info.param);
                         });

TEST(RealFft, ImpulseGivesTwoInEveryBin) {
  const auto setup = lum::makeFourierSetup();
  std::vector<float> x(2048, 0.0f);
  x[0] = 1.0f;
  // A unit impulse has a plain DFT of 1 in every bin, so each doubled bin, the Nyquist one
  // included, is 2.
  const Packed packed = transform(*setup, x, 11);
  EXPECT_FLOAT_EQ(packed.imag[0], 2.0f);
  for (size_t k = 0; k < packed.real.size(); ++k) {
    EXPECT_FLOAT_EQ(packed.real[k], 2.0f) << "bin " << k;
    if (k > 0) {
      EXPECT_NEAR(packed.imag[k], 0.0f, 1e-6f) << "bin " << k;
    }
  }
}

TEST(RealFft, TablesHoldTheNegativeAngles) {
  const auto setup = lum::makeFourierSetup();
  ASSERT_EQ(setup->log2n, 11);
  EXPECT_DOUBLE_EQ(setup->cosTable[0], 1.0);
  // Index 512 of a 2048-point table is a quarter turn in the negative direction, −π/2, so its
  // cosine is 0 and its sine is −1.
  EXPECT_NEAR(setup->cosTable[512], 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(setup->sinTable[512], -1.0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(setup.get()) % 64, 0u);
}

TEST(RealFftDeath, RefusesASizeBeyondTheTables) {
  const auto setup = lum::makeFourierSetup();
  std::vector<float> real(4096), imag(4096);
  EXPECT_DEATH(lum::forwardRealFft(*setup, real.data(), imag.data(), 12), "log2n 12");
  EXPECT_DEATH(lum::forwardRealFft(*setup, real.data(), imag.data(), 0), "log2n 0");
}

}  // namespace
