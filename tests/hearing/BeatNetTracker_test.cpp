/*
 * Tests the streaming resampler and the BeatNet tracker against independent references: the
 * resampler against its windowed-sinc kernel summed directly and against pure tones, the tracker's
 * frame timing and restarts against sample counts, and its features and network against
 * PlainBeatNet, a double-precision restatement of the same arithmetic. Noise comes from a seeded
 * generator, so every run sees the same input.
 */
#include "hearing/BeatNetTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include "testing/TempFolder.h"

namespace {

std::string shippedWeights() {
  return lum::testing::buildFolder() + "/beatnet_ballroom.bin";
}

// A seeded mt19937 makes the noise repeatable; values are uniform between −scale and scale.
std::vector<float> noise(std::size_t count, unsigned seed, float scale) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> any(-scale, scale);
  std::vector<float> out(count);
  for (float& x : out) x = any(rng);
  return out;
}

// The resampler's kernel written out directly, for the reference below.
double blackmanSinc(double x, double cutoff) {
  // The kernel is zero from 32 samples away, so each output sums 64 input samples; a Blackman
  // window over x/32 shapes a sinc that takes its limit of 1 at zero.
  if (std::abs(x) >= 32) return 0;
  const double a = x / 32;
  const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * a) + 0.08 * std::cos(2 * std::numbers::pi * a);
  const double y = 2 * std::numbers::pi * cutoff * x;
  return w * 2 * cutoff * (std::abs(y) < 1e-12 ? 1.0 : std::sin(y) / y);
}

TEST(StreamResampler, StrideAndCutOffFollowTheRates) {
  lum::StreamResampler r;
  r.setUp(48000, 22050);
  // The stride is the input rate over the output rate, 48000 / 22050 ≈ 2.1769 input samples per
  // output sample.
  EXPECT_NEAR(r.stride(), 2.1768707483, 1e-9);
  // The cut-off is 0.45 of the output rate, 9922.5 Hz, given as a fraction of the input rate:
  // 9922.5 / 48000 = 0.20671875; with equal rates it is 0.45.
  EXPECT_DOUBLE_EQ(r.cutoff(), 0.20671875);
  EXPECT_DOUBLE_EQ(r.cutoff() * 48000, 9922.5);
  r.setUp(22050, 22050);
  EXPECT_DOUBLE_EQ(r.stride(), 1);
  EXPECT_DOUBLE_EQ(r.cutoff(), 0.45);
}

TEST(StreamResampler, MatchesTheKernelSummedDirectlyAtSeveralRates) {
  for (const double rate : {22050.0, 44100.0, 48000.0, 16000.0}) {
    SCOPED_TRACE(rate);
    const std::vector<float> input = noise(3000, 7, 1);
    lum::StreamResampler r;
    r.setUp(rate, 22050);
    std::vector<float> out;
    // Uneven pieces: the result must not depend on how the stream is cut.
    for (std::size_t at = 0, piece = 1; at < input.size(); at += piece, piece = piece * 3 % 997 + 1)
      r.process(std::span(input).subspan(at, std::min(piece, input.size() - at)), out);
    ASSERT_GT(out.size(), 100u);
    for (std::size_t m = 0; m < out.size(); m += 37) {
      // Output m sits at input position m·stride; the taps run from floor(b)−31 to floor(b)+32,
      // and samples outside the input count as zero.
      const double b = double(m) * r.stride();
      double expected = 0;
      for (std::int64_t j = std::int64_t(std::floor(b)) - 31; j <= std::int64_t(std::floor(b)) + 32; ++j)
        if (j >= 0 && j < std::int64_t(input.size())) expected += input[std::size_t(j)] * blackmanSinc(double(j) - b, r.cutoff());
      EXPECT_NEAR(out[m], expected, 1e-5) << m;
    }
  }
}

TEST(StreamResampler, KeepsThePassBandAndRemovesWhatLiesAbove) {
  const auto amplitudeOut = [](double rate, double hz) {
    // One second of tone; only the middle half is measured, so the stream's start and end do not
    // weigh on the peak.
    std::vector<float> input(static_cast<std::size_t>(rate));
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = float(std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    lum::StreamResampler r;
    r.setUp(rate, 22050);
    std::vector<float> out;
    r.process(input, out);
    float largest = 0;
    for (std::size_t i = out.size() / 4; i < out.size() * 3 / 4; ++i) largest = std::max(largest, std::abs(out[i]));
    return largest;
  };
  for (const double rate : {22050.0, 44100.0, 48000.0}) {
    SCOPED_TRACE(rate);
    EXPECT_NEAR(amplitudeOut(rate, 1000), 1.0, 0.01);
    // Above the output's Nyquist frequency nothing may fold back.
    if (rate > 30000) {
      EXPECT_LT(amplitudeOut(rate, 15000), 0.01);
    }
  }
}

// At equal rates output 0 needs input samples up to index 32, so 20 samples give nothing and 33 in
// all give exactly one output.
TEST(StreamResampler, TheFirstOutputWaitsForThirtyTwoSamplesAhead) {
  lum::StreamResampler r;
  r.setUp(22050, 22050);
  std::vector<float> out;
  r.process(std::vector<float>(20, 1.0f), out);
  EXPECT_TRUE(out.empty());
  r.process(std::vector<float>(13, 1.0f), out);
  EXPECT_EQ(out.size(), 1u);
}

class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tracker.load(shippedWeights())); }
  lum::BeatNetTracker tracker;
};

TEST_F(TrackerTest, FramesAreCentredOnTheirHopsAndWaitForTheirLastSample) {
  // At 22,050 samples a second the resampler holds back 32 samples; frame 0 spans −705 to 705.
  const std::vector<float> sound = noise(738 + 441 * 3, 3, 0.1f);
  // Frame 0 ends at resampled sample 705, which the 32-sample hold puts at input index 737, so 737
  // samples make no frame and the 738th makes it; the next frame ends 441 later, at input index
  // 1178.
  tracker.feed(std::span(sound).first(737), 22050, 1);
  EXPECT_EQ(tracker.frames(), 0);
  tracker.feed(std::span(sound).subspan(737, 1), 22050, 1);
  EXPECT_EQ(tracker.frames(), 1);
  tracker.feed(std::span(sound).subspan(738, 440), 22050, 1);
  EXPECT_EQ(tracker.frames(), 1);
  tracker.feed(std::span(sound).subspan(1178, 1), 22050, 1);
  EXPECT_EQ(tracker.frames(), 2);
  // 1179 samples in, less the 32 still held, is 1147 samples taken in, divided by the 22050 rate.
  EXPECT_NEAR(tracker.secondsTakenIn(), (1179.0 - 32) / 22050, 1e-12);
}

TEST_F(TrackerTest, ANewKeyOrANewRateStartsTheStreamOver) {
  const std::vector<float> sound = noise(44100, 4, 0.2f);
  tracker.feed(sound, 44100, 1);
  EXPECT_GT(tracker.frames(), 40);
  // Changing the rate restarts the count: 4800 samples at 48000 Hz are 0.1 s, fewer than 5 frames
  // of 0.02 s.
  tracker.feed(std::span(sound).first(4800), 48000, 1);
  EXPECT_DOUBLE_EQ(tracker.resampler().inRate(), 48000);
  EXPECT_LT(tracker.frames(), 5);
  tracker.feed(sound, 48000, 1);
  const std::int64_t before = tracker.frames();
  // Same rate, but the third argument moves from 1 to 2, and the count starts over too.
  tracker.feed(std::span(sound).first(4800), 48000, 2);
  EXPECT_LT(tracker.frames(), before);
  EXPECT_LT(tracker.frames(), 5);
}

// The front end and network written out plainly in double precision, as an independent reference.
class PlainBeatNet {
 public:
  // Holds a reference to the weights, the previous frame's band logs, and each recurrent layer's
  // hidden and cell states, which start at zero.
  explicit PlainBeatNet(const lum::BeatNetWeights& w) : w_(w) {}

  std::vector<double> features(const std::vector<float>& x) {
    const int n = w_.frameSize, bins = w_.bins, bands = w_.bands;
    std::vector<double> band(std::size_t(bands), 0.0);
    for (int k = 0; k < bins; ++k) {
      double re = 0, im = 0;
      for (int i = 0; i < n; ++i) {
        const double angle = 2 * std::numbers::pi * double(std::int64_t(k) * i % n) / n;
        re += w_.window[std::size_t(i)] * std::cos(angle) * x[std::size_t(i)];
        im += w_.window[std::size_t(i)] * std::sin(angle) * x[std::size_t(i)];
      }
      const double mag = std::hypot(re, im);
      // The filterbank is stored bin-major: entry k·bands + b weights bin k into band b.
      for (int b = 0; b < bands; ++b) band[std::size_t(b)] += mag * w_.filterbank[std::size_t(k * bands + b)];
    }
    std::vector<double> out(2 * std::size_t(bands), 0.0);
    std::vector<double> logs(static_cast<std::size_t>(bands));
    for (int b = 0; b < bands; ++b) out[std::size_t(b)] = logs[std::size_t(b)] = std::log10(1 + band[std::size_t(b)]);
    // The first frame has no previous logs, so its rises stay zero; later rises keep only
    // increases.
    if (!previous_.empty())
      for (int b = 0; b < bands; ++b)
        out[std::size_t(bands + b)] = std::max(0.0, logs[std::size_t(b)] - previous_[std::size_t(b)]);
    previous_ = logs;
    return out;
  }

  std::pair<double, double> network(const std::vector<double>& f) {
    // Two channels of ten-tap convolution slide over all 2·bands features; each pooled value is
    // the larger of two neighbouring outputs, floored at 0 because best starts there. With 136
    // bands, (272 − 9) / 2 = 131 pools per channel.
    const int p = w_.pooled;
    std::vector<double> pooled(2 * std::size_t(p));
    for (int ch = 0; ch < 2; ++ch) {
      for (int i = 0; i < p; ++i) {
        double best = 0;
        for (int q = 2 * i; q <= 2 * i + 1; ++q) {
          double v = w_.convBias[std::size_t(ch)];
          for (int t = 0; t < 10; ++t) v += w_.convWeights[std::size_t(ch * 10 + t)] * f[std::size_t(q + t)];
          best = std::max(best, v);
        }
        pooled[std::size_t(ch * p + i)] = best;
      }
    }
    std::vector<double> x(150);
    for (int u = 0; u < 150; ++u) {
      x[std::size_t(u)] = w_.denseBias[std::size_t(u)];
      for (int j = 0; j < 2 * p; ++j) x[std::size_t(u)] += w_.denseWeights[std::size_t(u * 2 * p + j)] * pooled[std::size_t(j)];
    }
    for (int layer = 0; layer < 2; ++layer) x = lstm(layer, x);
    // The softmax subtracts the largest logit before exponentiating so exp cannot overflow; the
    // first two of its three outputs are beat and downbeat.
    double z[3], largest = -1e300, total = 0;
    for (int m = 0; m < 3; ++m) {
      z[m] = w_.outBias[std::size_t(m)];
      for (int k = 0; k < 150; ++k) z[m] += w_.outWeights[std::size_t(m * 150 + k)] * x[std::size_t(k)];
      largest = std::max(largest, z[m]);
    }
    for (double& v : z) total += v = std::exp(v - largest);
    return {z[0] / total, z[1] / total};
  }

 private:
  std::vector<double> lstm(int index, const std::vector<double>& x) {
    const lum::BeatNetLstmLayer& layer = w_.layers[index];
    std::vector<double>& h = h_[index];
    std::vector<double>& c = c_[index];
    // Gates are four blocks of 150: input, forget, candidate and output, each fed by the layer's
    // input and its previous hidden state, plus two biases.
    std::vector<double> gate(600);
    for (int g = 0; g < 600; ++g) {
      gate[std::size_t(g)] = layer.inputBias[std::size_t(g)] + layer.hiddenBias[std::size_t(g)];
      for (int k = 0; k < 150; ++k)
        gate[std::size_t(g)] += layer.inputWeights[std::size_t(g * 150 + k)] * x[std::size_t(k)] +
                                layer.hiddenWeights[std::size_t(g * 150 + k)] * h[std::size_t(k)];
    }
    const auto sigma = [](double y) { return 1 / (1 + std::exp(-y)); };
    for (std::size_t u = 0; u < 150; ++u) {
      c[u] = sigma(gate[150 + u]) * c[u] + sigma(gate[u]) * std::tanh(gate[300 + u]);
      h[u] = sigma(gate[450 + u]) * std::tanh(c[u]);
    }
    return h;
  }

  const lum::BeatNetWeights& w_;
  std::vector<double> previous_;
  std::vector<double> h_[2] = {std::vector<double>(150), std::vector<double>(150)};
  std::vector<double> c_[2] = {std::vector<double>(150), std::vector<double>(150)};
};

TEST_F(TrackerTest, FeaturesAndNetworkAgreeWithAPlainReference) {
  PlainBeatNet reference(tracker.model()->weights);
  const std::size_t n = std::size_t(tracker.model()->weights.frameSize);
  for (unsigned frame = 0; frame < 8; ++frame) {
    SCOPED_TRACE(frame);
    // Loud and quiet frames, so the rises and the recurrent state both matter.
    const std::vector<float> x = noise(n, 100 + frame, frame % 3 == 0 ? 0.8f : 0.05f);
    const std::vector<double> expected = reference.features(x);
    const std::span<const float> got = tracker.features(x);
    ASSERT_EQ(got.size(), expected.size());
    // Features must agree within 2e-4, scaled up with their size, which leaves room for the
    // tracker's single precision.
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], expected[i], 2e-4 * (1 + std::abs(expected[i]))) << i;
    const std::vector<float> features(got.begin(), got.end());
    // Both networks get the tracker's own features, so a feature difference cannot show up as a
    // network difference.
    const auto [beat, downbeat] = reference.network(std::vector<double>(got.begin(), got.end()));
    const lum::BeatNetTracker::Probabilities p = tracker.network(features);
    EXPECT_NEAR(p.beat, beat, 1e-4);
    EXPECT_NEAR(p.downbeat, downbeat, 1e-4);
  }
}

}  // namespace
