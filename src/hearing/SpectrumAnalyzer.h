#pragma once
// The spectrum of the newest 2,048 mono samples: a Gaussian-windowed real Fourier transform whose 1,024
// magnitudes read about A in the bin of a sine of amplitude A. Bin k stands for k × (rate ÷ 2,048) Hz.
#include <memory>
#include <span>
#include <vector>

#include "hearing/RealFft.h"

namespace lum {

class SpectrumAnalyzer {
 public:
  static constexpr int frameSize = 2048;
  static constexpr int binCount = frameSize / 2;

  // Makes the analyser with its tables; without memory for them it says so in the log and answers an analyser
  // that gives empty spectra.
  static std::unique_ptr<SpectrumAnalyzer> create();
  // The same with tables made by the caller (empty when they could not be had).
  static std::unique_ptr<SpectrumAnalyzer> create(std::unique_ptr<FourierSetup> setup);

  // The magnitudes of the newest samples of the span (any length; fewer than 2,048 are followed by zeros). The
  // answer points into the analyser and stays valid until its next `analyse`; empty without tables.
  std::span<const float> analyse(std::span<const float> samples);

  // The window, for tests of its shape.
  std::span<const float> window() const { return window_; }

 private:
  SpectrumAnalyzer() = default;
  void makeWindow();

  std::unique_ptr<FourierSetup> setup_;
  std::vector<float> window_;
  float windowMean_ = 1.0f;
  std::vector<float> frame_;
  std::vector<float> real_;
  std::vector<float> imag_;
  std::vector<float> magnitudes_;
};

}  // namespace lum
