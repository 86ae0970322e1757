/*
 * Turns the newest mono samples into magnitudes. `create` either installs the caller's transform
 * tables and sizes every buffer, or logs and keeps an analyser with no tables. `analyse` copies up
 * to 2,048 newest samples, zero-pads them, multiplies by the Gaussian window, splits even and odd
 * samples into the two halves the transform takes, and scales the resulting magnitudes by the
 * window's mean.
 */
#include "hearing/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>

#include "os/Log.h"

namespace lum {

namespace {

// Prefix of the log message that `create` writes.
constexpr const char* tag = "SpectrumAnalyzer 1.0.0";
// The centre sits exactly between samples 1023 and 1024 of the 0 to 2,047 frame, so the window is
// symmetric.
constexpr double windowCentre = 1023.5;
constexpr double windowWidth = 203.71832412198643;
constexpr double windowReach = 4.0;  // in widths; beyond it the window is 0
constexpr int log2FrameSize = 11;

}  // namespace

std::unique_ptr<SpectrumAnalyzer> SpectrumAnalyzer::create() { return create(makeFourierSetup()); }

std::unique_ptr<SpectrumAnalyzer> SpectrumAnalyzer::create(std::unique_ptr<FourierSetup> setup) {
  std::unique_ptr<SpectrumAnalyzer> analyzer(new SpectrumAnalyzer);
  if (!setup) {
    logErr("%s: There was not enough memory for the Fourier transform this program analyses sound with.\n"
           "The visualiser keeps drawing but will not respond to the music.  Starting the program again when more "
           "memory is free should clear it.\n",
           tag);
    // With no tables every buffer stays empty, and `analyse` answers empty because `setup_` is
    // null.
    return analyzer;
  }
  analyzer->setup_ = std::move(setup);
  analyzer->frame_.assign(frameSize, 0.0f);
  analyzer->real_.assign(binCount, 0.0f);
  analyzer->imag_.assign(binCount, 0.0f);
  analyzer->magnitudes_.assign(binCount, 0.0f);
  analyzer->makeWindow();
  return analyzer;
}

void SpectrumAnalyzer::makeWindow() {
  window_.resize(frameSize);
  double sum = 0.0;
  for (int i = 0; i < frameSize; ++i) {
    const double t = (i - windowCentre) / windowWidth;
    const double value = std::fabs(t) > windowReach ? 0.0 : std::exp(-0.5 * t * t);
    window_[i] = static_cast<float>(value);
    sum += value;
  }
  // Multiplying by 2^-11 divides by 2,048, giving the window's mean, which the magnitude scale
  // divides out.
  windowMean_ = static_cast<float>(sum * 0x1p-11);
}

std::span<const float> SpectrumAnalyzer::analyse(std::span<const float> samples) {
  if (!setup_) return {};
  const std::size_t taken = std::min<std::size_t>(samples.size(), frameSize);
  // From a longer span only the last 2,048 samples are taken; a shorter span fills the frame's
  // start, and zeros follow.
  const float* newest = samples.data() + (samples.size() - taken);
  std::copy(newest, newest + taken, frame_.begin());
  std::fill(frame_.begin() + static_cast<std::ptrdiff_t>(taken), frame_.end(), 0.0f);
  for (int i = 0; i < frameSize; ++i) frame_[i] *= window_[i];
  for (int k = 0; k < binCount; ++k) {
    // Even samples go into the real half and odd samples into the imaginary half, which the
    // transform is given with log2 size 11.
    real_[k] = frame_[2 * k];
    imag_[k] = frame_[2 * k + 1];
  }
  forwardRealFft(*setup_, real_.data(), imag_.data(), log2FrameSize);
  imag_[0] = 0.0f;  // the packed Nyquist value is not a bin of its own
  // This reduces to 1 ÷ (window mean × 2,048).
  const float scale = 2.0f / (windowMean_ * 2.0f * static_cast<float>(frameSize));
  for (int k = 0; k < binCount; ++k) {
    magnitudes_[k] = std::sqrt(real_[k] * real_[k] + imag_[k] * imag_[k]) * scale;
  }
  return magnitudes_;
}

}  // namespace lum
