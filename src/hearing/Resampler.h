#pragma once
// The hearing's two resamplers: a streaming 64-tap windowed-sinc converter to the beat tracker's 22,050 samples
// a second, and the melody network's one-shot Kaiser-windowed converter to 16,000.
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

// Streams any input rate to an output rate with a Blackman-windowed sinc over ±32 input samples, cut off at 0.45
// of the lower of the two rates.
class StreamResampler {
 public:
  // Starts a new stream: 32 zeros stand before its first sample.
  void setUp(double inRate, double outRate);
  bool active() const { return active_; }
  double inRate() const { return inRate_; }
  double stride() const { return stride_; }
  double cutoff() const { return cutoff_; }

  // Converts the samples and appends what they complete to `out`.
  void process(std::span<const float> samples, std::vector<float>& out);

 private:
  // The input sample at or before output sample `output`'s position.
  std::int64_t wholePosition(std::int64_t output) const;
  double kernel(double x) const;
  float slidingSum(const float* taps, double x0) const;

  bool active_ = false;
  double inRate_ = 0;
  double outRate_ = 0;
  double stride_ = 1;  // input samples per output sample
  double cutoff_ = 0;  // cycles per input sample
  std::vector<float> input_;
  std::int64_t inputStart_ = 0;
  std::int64_t produced_ = 0;
  // For whole-number rates the fraction of each output's position repeats with a period of `phases` outputs;
  // the kernel's 64 taps for each are then kept in `phaseTable` (phases × 64) instead of being computed.
  std::int64_t phases_ = 0;
  std::int64_t phaseStep_ = 0;
  std::vector<double> phaseTable_;
};

// The modified Bessel function of the first kind and order 0, from the first 30 terms of its power series.
double besselI0(double x);

// Converts a whole signal to 16,000 samples a second (a Kaiser-windowed sinc of β 8.6 over ±32 output-rate
// periods, cut off at 0.95 of the lower Nyquist frequency); whole-number rates use a polyphase table.
std::vector<float> resampleTo16k(std::span<const float> samples, double rate);

// The same conversion for a caller that converts again and again at one rate: the polyphase table and the
// buffers are kept for the next call, and only the newest outputs asked for are computed (the same values as
// the tail of the whole conversion).
class SixteenKilohertz {
 public:
  // The last min(`newest`, all) samples of resampleTo16k(samples, rate), valid until the next call.
  const std::vector<float>& convert(std::span<const float> samples, double rate, std::size_t newest);

 private:
  void makeTable(double rate, std::int64_t divisor);
  void convertByTable(std::span<const float> samples, std::size_t first, std::size_t count);

  double tableRate_ = 0;
  std::int64_t phases_ = 0, step_ = 0, taps_ = 0;
  std::vector<double> table_;   // phases × (2 taps + 1) weights
  std::vector<double> totals_;  // each phase's weights summed, for outputs whose taps all lie inside the signal
  std::vector<double> input_;   // the samples in double precision
  std::vector<float> out_;
};

}  // namespace lum
