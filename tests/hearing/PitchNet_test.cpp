/*
 * Checks the 16 kHz resampler and the pitch network against plain double-precision references. The
 * resampler is compared with a direct sum of its windowed-sinc kernel at sampled outputs and with
 * an impulse. PlainPitchNet recomputes the log band energies at three FFT lengths and runs every
 * layer of lum::pitchLayers() as nested loops, so the fast network's features, decoded pitches and
 * confidences can be held to small tolerances. Later tests cover predicting a span of frames,
 * tones across the range, quiet input and pitch ranges that miss the tone.
 */
#include "hearing/PitchNet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "hearing/Resampler.h"

namespace {

// A sine with zero starting phase, `count` samples long at `rate`.
std::vector<float> sine(double hz, double rate, std::size_t count, double amplitude) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
  return out;
}

// The resampler's kernel from its definition, summed directly at one output sample.
double kaiserReference(const std::vector<float>& x, double rate, std::size_t m) {
  // r is the output-to-input rate ratio (1/3 at 48 kHz). g puts the sinc cutoff at 0.95 of the
  // lower Nyquist, so downsampling narrows it. h = 32 / g is the half-width in input samples. At
  // 48 kHz, g ≈ 0.317 and h ≈ 101. `at` is output m's position among the inputs, 3m at 48 kHz.
  const double r = 16000 / rate, g = std::min(r, 1.0) * 0.95, h = 32 / g, at = double(m) / r;
  double weighted = 0, total = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double delta = double(i) - at, v = delta / h;
    // Inputs at or beyond the half-width get no weight, which also keeps the square root in the
    // window real.
    if (v * v >= 1) continue;
    // Sinc with its limit of 1 at zero offset, which avoids dividing by zero.
    const double s = std::abs(g * delta) < 1e-12 ? 1 : std::sin(std::numbers::pi * g * delta) / (std::numbers::pi * g * delta);
    // A Kaiser window I0(8.6·√(1 − v²)) / I0(8.6), which tapers the sinc to zero at ±h.
    const double w = g * s * lum::besselI0(8.6 * std::sqrt(1 - v * v)) / lum::besselI0(8.6);
    weighted += w * x[i];
    total += w;
  }
  // Dividing by the summed weight lets a constant pass at its own level, even near the ends where
  // the kernel is cut short.
  return weighted / total;
}

TEST(ResampleTo16k, PassesSixteenKilohertzThrough) {
  const std::vector<float> x = sine(440, 16000, 500, 0.5);
  // At 16 kHz the output equals the input exactly. A zero rate or an empty input gives an empty
  // result.
  EXPECT_EQ(lum::resampleTo16k(x, 16000), x);
  EXPECT_TRUE(lum::resampleTo16k(x, 0).empty());
  EXPECT_TRUE(lum::resampleTo16k({}, 48000).empty());
}

// The series is checked at the window's 8.6, the only argument the kernel uses.
TEST(ResampleTo16k, BesselSeriesMatchesItsKnownValue) { EXPECT_NEAR(lum::besselI0(8.6), 750.4611595631661, 1e-9); }

TEST(ResampleTo16k, MatchesTheKernelSummedDirectly) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> any(-1, 1);
  // 48 kHz: one phase, output m centred on input 3m; 44.1 kHz: 160 phases; 22,222.5 Hz: the direct path.
  for (const double rate : {48000.0, 44100.0, 22222.5, 8000.0}) {
    SCOPED_TRACE(rate);
    std::vector<float> x(2000);
    for (float& v : x) v = any(rng);
    const std::vector<float> y = lum::resampleTo16k(x, rate);
    // The output length is floor(count · 16000 / rate): 2,000 samples at 44.1 kHz give 725.
    EXPECT_EQ(y.size(), std::size_t(std::floor(2000 * 16000 / rate)));
    // Every 97th output is checked, a stride that lands on many different kernel phases.
    for (std::size_t m = 0; m < y.size(); m += 97) EXPECT_NEAR(y[m], kaiserReference(x, rate, m), 1e-5) << m;
  }
  std::vector<float> impulse(3000, 0.0f);
  impulse[1500] = 1;
  const std::vector<float> y = lum::resampleTo16k(impulse, 48000);
  // An impulse at input 1,500 of 48 kHz peaks at output 500 (1,500 / 3) and is symmetric about it,
  // so the kernel adds no delay.
  EXPECT_EQ(std::max_element(y.begin(), y.end()) - y.begin(), 500);
  EXPECT_NEAR(y[499], y[501], 1e-7);
}

// Features, convolutions and decoding written out plainly in double precision, as an independent reference.
class PlainPitchNet {
 public:
  // One frame per 256 samples, and at least one even for short input: 9,728 samples give 38.
  explicit PlainPitchNet(std::span<const float> x) : x_(x), frames_(std::max<int>(1, int(x.size() / 256))) {}

  std::vector<double> features() const {
    // Features are laid out as [resolution][band][frame], 3 × 128 rows of frames_ values each.
    std::vector<double> out(std::size_t(3 * 128 * frames_));
    const int lengths[3] = {1024, 2048, 512};
    for (int r = 0; r < 3; ++r) {
      const int n = lengths[r];
      std::vector<double> cosines(static_cast<std::size_t>(n)), sines(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        cosines[std::size_t(i)] = std::cos(2 * std::numbers::pi * i / n);
        sines[std::size_t(i)] = std::sin(2 * std::numbers::pi * i / n);
      }
      std::vector<double> window(static_cast<std::size_t>(n)), bins(static_cast<std::size_t>(n / 2 + 1));
      // A periodic Hann window whose values are rounded to float precision.
      for (int i = 0; i < n; ++i) window[std::size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n));
      // Bin frequencies of the 16 kHz input run to 8 kHz. The last bin is set to exactly 8000
      // rather than computed.
      for (int i = 0; i <= n / 2; ++i) bins[std::size_t(i)] = i == n / 2 ? 8000 : i * 8000.0 / (n / 2);
      // Band centres rise geometrically from 46.875 Hz by a fixed ratio per band.
      const auto f = [](int k) { return 46.875 * std::pow(2.0, k / 17.14975867571435); };
      for (int t = 0; t < frames_; ++t) {
        std::vector<double> frame(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
          // Frame t is centred on sample 256t: it starts n/2 before that, and samples outside the
          // signal count as zero.
          const long at = long(t) * 256 - n / 2 + i;
          frame[std::size_t(i)] = at < 0 || at >= long(x_.size()) ? 0 : x_[std::size_t(at)] * window[std::size_t(i)];
        }
        std::vector<double> mags(static_cast<std::size_t>(n / 2 + 1));
        for (int k = 0; k <= n / 2; ++k) {
          double re = 0, im = 0;
          for (int i = 0; i < n; ++i) {
            // Reducing k·i mod n lets the single-period tables serve every bin.
            re += frame[std::size_t(i)] * cosines[std::size_t(long(k) * i % n)];
            im -= frame[std::size_t(i)] * sines[std::size_t(long(k) * i % n)];
          }
          mags[std::size_t(k)] = std::hypot(re, im);
        }
        for (int b = 0; b < 128; ++b) {
          // Each band is a triangle from the previous centre l, through c, to the next centre u.
          // The end bands extrapolate a missing neighbour by the same ratio; for example,
          // f(0)²/f(1) lies one step below f(0).
          const double c = f(b), l = b == 0 ? f(0) * f(0) / f(1) : f(b - 1), u = b == 127 ? f(127) * f(127) / f(126) : f(b + 1);
          double sum = 0, e = 0;
          for (std::size_t i = 0; i < bins.size(); ++i)
            sum += std::max(0.0, std::min((bins[i] - l) / (c - l + 1e-9), (u - bins[i]) / (u - c + 1e-9)));
          for (std::size_t i = 0; i < bins.size() && sum >= 1e-6; ++i)
            e += std::max(0.0, std::min((bins[i] - l) / (c - l + 1e-9), (u - bins[i]) / (u - c + 1e-9))) / sum * mags[i];
          if (sum < 1e-6) {  // a band narrower than the bins takes its nearest bin
            std::size_t nearest = 0;
            for (std::size_t i = 1; i < bins.size(); ++i)
              if (std::abs(bins[i] - c) < std::abs(bins[nearest] - c)) nearest = i;
            e = mags[nearest];
          }
          // A float-rounded 1e-8 floors the logarithm, so a silent band gives about −18.4 instead
          // of −∞.
          out[std::size_t((r * 128 + b) * frames_ + t)] = std::log(e + double(1e-8f));
        }
      }
    }
    return out;
  }

  std::vector<double> convolve(const lum::PitchLayer& layer, const std::vector<double>& in, int h, int& outHeight) const {
    // Output height is the padded height minus the dilated kernel's span: for example, height 128
    // with a kernel of 3, dilation 1 and one row of padding on each side stays 128.
    outHeight = h + layer.padTop + layer.padBottom - layer.dilation * (layer.kernelHeight - 1);
    const int t = frames_;
    std::vector<double> out(std::size_t(layer.outChannels * outHeight * t));
    for (int o = 0; o < layer.outChannels; ++o)
      for (int y = 0; y < outHeight; ++y)
        for (int f = 0; f < t; ++f) {
          double sum = layer.bias[o];
          for (int c = 0; c < layer.inChannels; ++c)
            for (int j = 0; j < layer.kernelHeight; ++j)
              for (int k = 0; k < layer.kernelWidth; ++k) {
                // Rows step by the dilation and are offset by the top padding. Columns are centred
                // on f, so odd widths keep every frame in place. Taps outside the input act as
                // zero padding.
                const int row = y + j * layer.dilation - layer.padTop, col = f + k - (layer.kernelWidth - 1) / 2;
                if (row < 0 || row >= h || col < 0 || col >= t) continue;
                // Weights are laid out as [out][in][kernelHeight][kernelWidth].
                sum += layer.weights[((o * layer.inChannels + c) * layer.kernelHeight + j) * layer.kernelWidth + k] *
                       in[std::size_t((c * h + row) * t + col)];
              }
          out[std::size_t((o * outHeight + y) * t + f)] = sum;
        }
    return out;
  }

  // Pitch logits [95][T] and voicing logits [T].
  void network(const std::vector<double>& features, std::vector<double>& pitch, std::vector<double>& voicing) const {
    const auto& layers = lum::pitchLayers();
    const auto relu = [](std::vector<double>& v) {
      for (double& x : v) x = std::max(0.0, x);
    };
    const int t = frames_;
    int h = 0;
    // Layer 0 is followed by six residual blocks of layers 1 to 12. Each block adds its second
    // convolution to its input before the ReLU, which needs the height to stay 128.
    std::vector<double> x = convolve(layers[0], features, 128, h);
    relu(x);
    for (int block = 0; block < 6; ++block) {
      std::vector<double> a = convolve(layers[std::size_t(1 + 2 * block)], x, 128, h);
      relu(a);
      const std::vector<double> b = convolve(layers[std::size_t(2 + 2 * block)], a, 128, h);
      for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::max(0.0, x[i] + b[i]);
    }
    // Only the first 96 of the 128 rows of each of the 12 channels go on to layer 13.
    std::vector<double> kept(std::size_t(12 * 96 * t));
    for (int c = 0; c < 12; ++c)
      std::copy_n(x.begin() + c * 128 * t, 96 * t, kept.begin() + c * 96 * t);
    std::vector<double> reduced = convolve(layers[13], kept, 96, h);
    relu(reduced);
    // Layer 15 gives the pitch logits, 95 rows per frame. Layer 14 is the branch the voicing is
    // computed from.
    pitch = convolve(layers[15], reduced, 95, h);
    const std::vector<double> branch = convolve(layers[14], reduced, 95, h);
    std::vector<double> in(std::size_t(5 * t));
    for (int f = 0; f < t; ++f) {
      for (int c = 0; c < 4; ++c) {
        // The voicing input for each frame is the maximum over the 95 rows of each of the branch's
        // four channels, plus the mean of all 384 feature rows as a fifth channel.
        double m = -1e300;
        for (int y = 0; y < 95; ++y) m = std::max(m, branch[std::size_t((c * 95 + y) * t + f)]);
        in[std::size_t(c * t + f)] = m;
      }
      double sum = 0;
      for (int i = 0; i < 384; ++i) sum += features[std::size_t(i * t + f)];
      in[std::size_t(4 * t + f)] = sum / 384;
    }
    // With height 1, layers 16 and 17 act per frame and leave one voicing logit each.
    std::vector<double> hidden = convolve(layers[16], in, 1, h);
    relu(hidden);
    voicing = convolve(layers[17], hidden, 1, h);
  }

 private:
  std::span<const float> x_;
  int frames_;
};

// 9,728 samples at 16 kHz (38 frames of 256): 330 Hz with two harmonics plus uniform noise. The
// fixed seed makes the result repeat.
std::vector<float> chordWithNoise() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> any(-0.02f, 0.02f);
  std::vector<float> x(9728);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / 16000;
    x[i] = float(0.3 * std::sin(2 * std::numbers::pi * 330 * t) + 0.1 * std::sin(2 * std::numbers::pi * 660 * t) +
                 0.05 * std::sin(2 * std::numbers::pi * 1320 * t)) + any(rng);
  }
  return x;
}

TEST(PitchNet, FeaturesAgreeWithAPlainReference) {
  const std::vector<float> x = chordWithNoise();
  lum::PitchNet net;
  const std::vector<float>& got = net.features(x);
  const std::vector<double> expected = PlainPitchNet(x).features();
  ASSERT_EQ(got.size(), expected.size());
  // 3 resolutions × 128 bands × 38 frames.
  ASSERT_EQ(got.size(), 3u * 128 * 38);
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], expected[i], 2e-3) << i;
}

TEST(PitchNet, PredictionsAgreeWithAPlainReference) {
  const std::vector<float> x = chordWithNoise();
  lum::PitchNet net;
  const std::vector<lum::PitchFrame> frames = net.predict(x, 80, 1200);
  ASSERT_EQ(frames.size(), 38u);
  PlainPitchNet reference(x);
  std::vector<double> pitch, voicing;
  reference.network(reference.features(), pitch, voicing);
  int voiced = 0;
  for (std::size_t t = 0; t < 38; ++t) {
    SCOPED_TRACE(t);
    // Decode the reference's logits as the network does: the in-range peak and its neighbours.
    std::size_t best = 14;
    for (std::size_t k = 14; k <= 80; ++k)
      if (pitch[k * 38 + t] > pitch[best * 38 + t]) best = k;
    double weighted = 0, total = 0;
    for (std::size_t k = best - 1; k <= best + 1; ++k) {
      if (k < 14 || k > 80) continue;
      // Weights are exponentials relative to the peak (the peak itself gets 1), so the estimate is
      // the peak and its in-range neighbours averaged in log frequency.
      const double w = std::exp(pitch[k * 38 + t] - pitch[best * 38 + t]);
      weighted += w * std::log(double(net.binHz()[k]));
      total += w;
    }
    EXPECT_NEAR(frames[t].hz, std::exp(weighted / total), 0.002 * frames[t].hz);
    // Confidence is the logistic of the voicing logit.
    EXPECT_NEAR(frames[t].confidence, 1 / (1 + std::exp(-voicing[t])), 2e-3);
    if (frames[t].confidence >= 0.5f) ++voiced;
  }
  EXPECT_GT(voiced, 30);
}

// Computing only what some frames need gives exactly their answers from the whole analysis, whichever frames
// are asked for: the middle ones the melody tracker keeps, ones at either edge, or a single frame.
TEST(PitchNet, PredictingSomeFramesGivesTheirWholeAnswers) {
  const std::vector<float> x = chordWithNoise();
  lum::PitchNet net;
  const std::vector<lum::PitchFrame> whole = net.predict(x, 80, 1200);
  for (const lum::FrameSpan wanted : {lum::FrameSpan{11, 28}, lum::FrameSpan{0, 5}, lum::FrameSpan{30, 38},
                                      lum::FrameSpan{20, 21}}) {
    SCOPED_TRACE(wanted.first);
    const std::vector<lum::PitchFrame> part = net.predict(x, 80, 1200, wanted);
    ASSERT_EQ(part.size(), whole.size());
    for (int t = 0; t < 38; ++t) {
      const bool inside = t >= wanted.first && t < wanted.end;
      // The comparison is exact rather than within a tolerance: computing part of the frames must
      // reproduce the whole analysis bit for bit.
      EXPECT_EQ(part[std::size_t(t)].hz, inside ? whole[std::size_t(t)].hz : 0.0) << t;
      EXPECT_EQ(part[std::size_t(t)].confidence, inside ? whole[std::size_t(t)].confidence : 0.0f) << t;
    }
  }
}

TEST(PitchNet, FindsTonesAcrossTheRange) {
  lum::PitchNet net;
  for (const double hz : {110.0, 220.0, 440.0, 1000.0}) {
    const std::vector<lum::PitchFrame> frames = net.predict(sine(hz, 16000, 9728, 0.5), 80, 1200);
    // Frames 11 to 27 keep clear of the edges, where windows reach past the signal. Pitch must
    // fall within 0.3 semitone.
    for (std::size_t t = 11; t <= 27; ++t) {
      EXPECT_NEAR(12 * std::log2(frames[t].hz / hz), 0, 0.3) << hz << " " << t;
      EXPECT_GE(frames[t].confidence, 0.5f) << hz << " " << t;
    }
  }
}

TEST(PitchNet, QuietFramesAndEmptyRangesGiveNoConfidence) {
  lum::PitchNet net;
  // At amplitude 0.0009, every frame gives exactly zero confidence.
  for (const lum::PitchFrame& f : net.predict(sine(440, 16000, 9728, 0.0009), 80, 1200)) EXPECT_EQ(f.confidence, 0);
  // A 3000–4000 Hz range around a 440 Hz tone gives neither a pitch nor a confidence.
  for (const lum::PitchFrame& f : net.predict(sine(440, 16000, 9728, 0.5), 3000, 4000)) {
    EXPECT_EQ(f.hz, 0);
    EXPECT_EQ(f.confidence, 0);
  }
  // A pitch range that leaves out the strongest bin decodes a pitch inside it but gives no confidence.
  for (const lum::PitchFrame& f : net.predict(sine(440, 16000, 9728, 0.5), 80, 300)) {
    // The decoded pitch may exceed the 300 Hz limit by at most 5%, allowing for interpolation with
    // a neighbour.
    EXPECT_LE(f.hz, 300 * 1.05);
    EXPECT_EQ(f.confidence, 0);
  }
}

}  // namespace
