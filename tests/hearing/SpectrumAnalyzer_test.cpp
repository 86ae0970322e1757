/*
 * Checks the spectrum analyser against known signals, with each spectrum holding 1,024 bins. Sines
 * at exact or quarter-bin frequencies must peak in their nearest bin at their amplitude and leave
 * far bins almost empty. A constant must read twice its value in bin zero. Only the newest 2,048
 * samples of a longer span may count. The window must be the Gaussian its centre value implies,
 * zero over 209 samples at each end. An analyser created with nullptr must say it lacks memory and
 * answer empty spectra.
 */
#include "hearing/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using lum::SpectrumAnalyzer;

// Sample i is amplitude · sin(2π · hz · i ÷ rate), worked in double and narrowed to float only
// when stored.
std::vector<float> sine(double rate, double hz, double amplitude, std::size_t count) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return out;
}

struct SineCase {
  double rate;
  double bin;  // the sine's frequency in bins of rate ÷ 2,048
  double amplitude;
  double level;  // the level expected in the nearest bin
  double tolerance;
};

class SpectrumOfSines : public ::testing::TestWithParam<SineCase> {
 protected:
  std::unique_ptr<SpectrumAnalyzer> analyzer = SpectrumAnalyzer::create();
};

TEST_P(SpectrumOfSines, PeaksInTheSinesBinAtItsAmplitude) {
  const SineCase& c = GetParam();
  // A frequency of bin · rate ÷ 2,048 lands the sine exactly `bin` bins up; bin 100 at 48,000 a
  // second is 2,343.75 Hz. The 4,096 samples are more than one frame.
  const auto samples = sine(c.rate, c.bin * c.rate / 2048.0, c.amplitude, 4096);
  const auto spectrum = analyzer->analyse(samples);
  ASSERT_EQ(spectrum.size(), 1024u);
  const auto peak = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
  // The expected peak is the nearest whole bin, so the quarter-bin case 300.25 must peak at 300.
  EXPECT_EQ(peak, std::lround(c.bin));
  EXPECT_NEAR(spectrum[peak], c.level, c.tolerance);
  // Far from the peak the Gaussian window leaves almost nothing.
  for (std::size_t k = 0; k < spectrum.size(); ++k) {
    // Only bins more than 8 away from the sine's frequency are held to the near-zero bound; the
    // window's lobe may spread into the nearer ones.
    if (std::abs(static_cast<double>(k) - c.bin) > 8) {
      EXPECT_LT(spectrum[k], 1e-4 * c.amplitude + 1e-6) << "bin " << k;
    }
  }
}

// Off the bin centre the Gaussian window's lobe (a standard deviation of 2,048 ÷ (2π · 203.718…) = 1.6 bins)
// keeps exp(−0.5 · (0.25 ÷ 1.6)²) of the level a quarter bin away.
INSTANTIATE_TEST_SUITE_P(
    Rates, SpectrumOfSines,
    ::testing::Values(SineCase{22050, 100, 0.25, 0.25, 0.001}, SineCase{44100, 100, 0.25, 0.25, 0.001},
                      SineCase{48000, 100, 0.25, 0.25, 0.001}, SineCase{48000, 20, 1.0, 1.0, 0.002},
                      SineCase{44100, 511, 0.5, 0.5, 0.001}, SineCase{22050, 900, 0.1, 0.1, 0.0005},
                      SineCase{48000, 300.25, 1.0, 0.98787, 0.001}),
    [](const ::testing::TestParamInfo<SineCase>& info) {
      // Multiplying the bin by 100 keeps the quarter-bin case distinct, so that case is named
      // Rate48000Bin30025.
      return "Rate" + std::to_string(static_cast<int>(info.param.rate)) + "Bin" +
             std::to_string(static_cast<int>(info.param.bin * 100));
    });

TEST(SpectrumAnalyzer, ConstantReadsTwiceItsValueInBinZero) {
  auto analyzer = SpectrumAnalyzer::create();
  // A constant 0.5 must read 1.0 in bin zero; from bin 8 up every bin must stay under 1e-4.
  const std::vector<float> half(2048, 0.5f);
  const auto spectrum = analyzer->analyse(half);
  EXPECT_NEAR(spectrum[0], 1.0f, 1e-4f);
  for (std::size_t k = 8; k < spectrum.size(); ++k) EXPECT_LT(spectrum[k], 1e-4f) << "bin " << k;
}

TEST(SpectrumAnalyzer, FewSamplesLieWhereTheWindowIsZero) {
  auto analyzer = SpectrumAnalyzer::create();
  const std::vector<float> ten(10, 0.9f);
  for (float value : analyzer->analyse(ten)) EXPECT_EQ(value, 0.0f);
  // Even with no samples at all, the spectrum keeps its 1,024 bins.
  EXPECT_EQ(analyzer->analyse({}).size(), 1024u);
}

TEST(SpectrumAnalyzer, LongSpansGiveTheSpectrumOfTheNewest) {
  auto analyzer = SpectrumAnalyzer::create();
  std::vector<float> samples = sine(48000, 100 * 48000 / 2048.0, 0.5, 3000);
  // These are the first 952 of the 3,000 samples, the ones before the newest 2,048. If the
  // analyser read them, the value 7 would change the spectrum, and the exact comparison below
  // would fail.
  std::fill(samples.begin(), samples.begin() + 952, 7.0f);  // before the newest 2,048: never seen
  const std::vector<float> first(analyzer->analyse(samples).begin(), analyzer->analyse(samples).end());
  const std::vector<float> tail(samples.end() - 2048, samples.end());
  const auto second = analyzer->analyse(tail);
  for (std::size_t k = 0; k < first.size(); ++k) EXPECT_EQ(first[k], second[k]) << "bin " << k;
}

TEST(SpectrumAnalyzer, WindowIsGaussianAndZeroAtItsEnds) {
  auto analyzer = SpectrumAnalyzer::create();
  const auto window = analyzer->window();
  // Indices 1023 and 1024 lie half a sample either side of the centre 1023.5, so both must hold
  // exp(−0.5 · (0.5 ÷ 203.718…)²) exactly.
  const float middle = static_cast<float>(std::exp(-0.5 * std::pow(0.5 / 203.71832412198643, 2)));
  EXPECT_EQ(window[1023], middle);
  EXPECT_EQ(window[1024], middle);
  // Indices 0 to 208 and 1839 to 2047 are 209 samples each, mirror images about the centre, and
  // both runs must be exactly zero. The two asserts after the loops show the first non-zero sample
  // on each side.
  for (int i = 0; i <= 208; ++i) EXPECT_EQ(window[i], 0.0f) << i;
  for (int i = 1839; i < 2048; ++i) EXPECT_EQ(window[i], 0.0f) << i;
  EXPECT_GT(window[209], 0.0f);
  EXPECT_GT(window[1838], 0.0f);
}

TEST(SpectrumAnalyzer, WithoutMemorySaysSoAndGivesEmptySpectra) {
  ::testing::internal::CaptureStderr();
  auto analyzer = SpectrumAnalyzer::create(nullptr);
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The note must name the memory shortage and must not blame the operating system; after it,
  // every analysis answers an empty spectrum.
  EXPECT_NE(said.find("SpectrumAnalyzer 1.0.0: There was not enough memory"), std::string::npos) << said;
  EXPECT_EQ(said.find("operating system"), std::string::npos);
  const std::vector<float> samples(2048, 0.5f);
  EXPECT_TRUE(analyzer->analyse(samples).empty());
}

}  // namespace
