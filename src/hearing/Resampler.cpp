/*
 * Holds two resamplers. StreamResampler keeps a sliding input buffer and emits each output once
 * its 64 taps have arrived. It reads the weights from a per-phase table when both rates are whole
 * numbers with at most 4096 phases, and otherwise computes the Blackman-windowed sinc by rotating
 * angles. SixteenKilohertz converts a whole buffer to 16,000 samples a second with a
 * Kaiser-windowed sinc divided by the sum of its weights. It uses a polyphase table when the rate
 * shares a divisor of at least 16 with 16,000, works directly otherwise, and may compute only the
 * newest outputs. Both use weightedTaps, a four-lane double dot product.
 */
#include "hearing/Resampler.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <utility>

namespace lum {
namespace {

// At most 4096 × 64 doubles, or 2 MiB, of table.
constexpr std::int64_t mostPhases = 4096;

// Adds the upper and lower halves, then the two lanes that remain.
double laneSum(__m256d v) {
  const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
  return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
}

__m256d fourSamples(const float* x) { return _mm256_cvtps_pd(_mm_loadu_ps(x)); }
__m256d fourSamples(const double* x) { return _mm256_loadu_pd(x); }

// Σ w·x and, when asked, Σ w over `count` taps, in double precision four lanes at a time.
template <bool withTotal, typename Sample>
std::pair<double, double> weightedTaps(const double* w, const Sample* x, std::size_t count) {
  __m256d weighted0 = _mm256_setzero_pd(), weighted1 = _mm256_setzero_pd();
  __m256d total0 = _mm256_setzero_pd(), total1 = _mm256_setzero_pd();
  // Eight taps a pass go into two separate accumulators; the last count mod 8 taps are added one
  // by one.
  const std::size_t whole = count / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    const __m256d w0 = _mm256_loadu_pd(w + i), w1 = _mm256_loadu_pd(w + i + 4);
    weighted0 = _mm256_fmadd_pd(w0, fourSamples(x + i), weighted0);
    weighted1 = _mm256_fmadd_pd(w1, fourSamples(x + i + 4), weighted1);
    if constexpr (withTotal) {
      total0 = _mm256_add_pd(total0, w0);
      total1 = _mm256_add_pd(total1, w1);
    }
  }
  double weighted = laneSum(_mm256_add_pd(weighted0, weighted1));
  double total = withTotal ? laneSum(_mm256_add_pd(total0, total1)) : 0.0;
  for (std::size_t i = whole; i < count; ++i) {
    weighted = std::fma(w[i], double(x[i]), weighted);
    if constexpr (withTotal) total += w[i];
  }
  return {weighted, total};
}

}  // namespace

void StreamResampler::setUp(double inRate, double outRate) {
  active_ = true;
  inRate_ = inRate;
  outRate_ = outRate;
  // For 44,100 to 22,050 the stride is 2 and the cutoff is 22,050·0.45/44,100 = 0.225 cycles per
  // input sample.
  stride_ = inRate / outRate;
  cutoff_ = std::min(outRate, inRate) * 0.45 / inRate;
  input_.assign(32, 0.0f);
  // With the start at −32, the first outputs' taps before sample 0 read the zeros.
  inputStart_ = -32;
  produced_ = 0;
  phases_ = 0;
  phaseTable_.clear();
  // Examples: for 44,100 to 22,050 the gcd is 22,050, giving 1 phase and a step of 2; for 48,000
  // to 22,050 the gcd is 150, giving 147 phases and a step of 320.
  if (inRate == std::round(inRate) && outRate == std::round(outRate) && inRate < 1e9) {
    const std::int64_t divisor = std::gcd(std::int64_t(inRate), std::int64_t(outRate));
    if (std::int64_t(outRate) / divisor <= mostPhases) {
      phases_ = std::int64_t(outRate) / divisor;
      phaseStep_ = std::int64_t(inRate) / divisor;
      phaseTable_.resize(std::size_t(phases_ * 64));
      for (std::int64_t p = 0; p < phases_; ++p)
        for (int t = 0; t < 64; ++t)
          phaseTable_[std::size_t(p * 64 + t)] = kernel(double(t - 31) - double(p) / double(phases_));
    }
  }
}

std::int64_t StreamResampler::wholePosition(std::int64_t output) const {
  // With a phase table the position is exact: output × phaseStep / phases in whole numbers.
  return phases_ > 0 ? output * phaseStep_ / phases_ : std::int64_t(std::floor(double(output) * stride_));
}

// The window is 1 at x = 0 and falls to 0 at ±32. The sinc's gain at 0 is 2·cutoff.
double StreamResampler::kernel(double x) const {
  if (std::abs(x) >= 32) return 0;
  const double a = x / 32;
  const double window = 0.42 + 0.5 * std::cos(std::numbers::pi * a) + 0.08 * std::cos(2 * std::numbers::pi * a);
  const double y = 2 * std::numbers::pi * cutoff_ * x;
  return window * 2 * cutoff_ * (std::abs(y) < 1e-12 ? 1.0 : std::sin(y) / y);
}

// The kernel summed over 64 taps whose offsets start at x0 and grow by one: the window's and the sinc's angles
// advance by fixed steps, so rotations replace two trigonometric calls per tap.
float StreamResampler::slidingSum(const float* taps, double x0) const {
  const double pi = std::numbers::pi;
  const double windowStepCos = std::cos(pi / 32), windowStepSin = std::sin(pi / 32);
  const double sincStep = 2 * pi * cutoff_;
  const double sincStepCos = std::cos(sincStep), sincStepSin = std::sin(sincStep);
  double windowCos = std::cos(pi * x0 / 32), windowSin = std::sin(pi * x0 / 32);
  double sincCos = std::cos(sincStep * x0), sincSin = std::sin(sincStep * x0);
  double sum = 0;
  for (int t = 0; t < 64; ++t) {
    const double x = x0 + t;
    if (std::abs(x) < 32) {
      // cos 2θ = 2cos²θ − 1 gives the window's second term from the first angle; the sinc's sine
      // is divided by y directly.
      const double window = 0.42 + 0.5 * windowCos + 0.08 * (2 * windowCos * windowCos - 1);
      const double y = sincStep * x;
      const double sinc = std::abs(y) < 1e-12 ? 1.0 : sincSin / y;
      sum += double(taps[t]) * window * 2 * cutoff_ * sinc;
    }
    // Each tap rotates both angles by a fixed step, the window's by π/32 and the sinc's by
    // 2π·cutoff.
    const double nextWindowCos = windowCos * windowStepCos - windowSin * windowStepSin;
    windowSin = windowSin * windowStepCos + windowCos * windowStepSin;
    windowCos = nextWindowCos;
    const double nextSincCos = sincCos * sincStepCos - sincSin * sincStepSin;
    sincSin = sincSin * sincStepCos + sincCos * sincStepSin;
    sincCos = nextSincCos;
  }
  return float(sum);
}

void StreamResampler::process(std::span<const float> samples, std::vector<float>& out) {
  input_.insert(input_.end(), samples.begin(), samples.end());
  const std::int64_t inputEnd = inputStart_ + std::int64_t(input_.size());
  // An output at `base` needs inputs base − 31 through base + 32, so it waits until base + 32 is
  // buffered.
  while (wholePosition(produced_) + 32 < inputEnd) {
    const std::int64_t base = wholePosition(produced_);
    const float* taps = input_.data() + (base - 31 - inputStart_);
    if (phases_ > 0) {
      // (produced mod phases)·phaseStep mod phases equals (produced·phaseStep) mod phases, with a
      // smaller product.
      const std::int64_t phase = produced_ % phases_ * phaseStep_ % phases_;
      out.push_back(float(weightedTaps<false>(phaseTable_.data() + phase * 64, taps, 64).first));
    } else {
      // x0 is the first tap's offset from the exact position produced·stride.
      out.push_back(slidingSum(taps, double(base - 31) - double(produced_) * stride_));
    }
    ++produced_;
  }
  // The input from 32 samples before the next output's base is kept; the clamp stops the erase
  // from going past either end of the buffer.
  const std::int64_t keepFrom = wholePosition(produced_) - 32;
  const std::int64_t drop = std::clamp<std::int64_t>(keepFrom - inputStart_, 0, std::int64_t(input_.size()));
  input_.erase(input_.begin(), input_.begin() + drop);
  inputStart_ += drop;
}

// I0(x) = Σ ((x/2)^k / k!)², so each term is squared before it is added.
double besselI0(double x) {
  double sum = 0;
  double term = 1;  // (x/2)^k / k!
  for (int k = 0; k < 30; ++k) {
    if (k > 0) term *= (x / 2) / k;
    sum += term * term;
  }
  return sum;
}

namespace {

constexpr double kaiserBeta = 8.6;
constexpr double besselI0OfBeta = 750.4611595631661;

struct KaiserSinc {
  double cutoff;     // g, in cycles per input sample × 2
  double halfWidth;  // h, input samples

  // v is the offset as a fraction of the half-width; offsets at or beyond the half-width weigh 0.
  // At the centre the window factor is besselI0(8.6) over besselI0OfBeta.
  double operator()(double delta) const {
    const double v = delta / halfWidth;
    if (v * v >= 1) return 0;
    const double x = cutoff * delta;
    const double sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    return cutoff * sinc * besselI0(kaiserBeta * std::sqrt(1 - v * v)) / besselI0OfBeta;
  }
};

float normalised(double weighted, double weights) { return weights == 0 ? 0.0f : float(weighted / weights); }

std::vector<float> resampleDirect(std::span<const float> samples, double ratio, const KaiserSinc& kernel,
                                  std::size_t first, std::size_t outCount) {
  const std::int64_t count = std::int64_t(samples.size());
  std::vector<float> out(outCount - first);
  for (std::size_t m = first; m < outCount; ++m) {
    // `at` is output m's position in input samples. The taps are clipped to the signal, and
    // dividing by their total keeps the ends from fading.
    const double at = double(m) / ratio;
    const std::int64_t from = std::max<std::int64_t>(0, std::int64_t(std::ceil(at - kernel.halfWidth)));
    const std::int64_t to = std::min<std::int64_t>(count - 1, std::int64_t(std::floor(at + kernel.halfWidth)));
    double weighted = 0, total = 0;
    for (std::int64_t i = from; i <= to; ++i) {
      const double w = kernel(double(i) - at);
      weighted += w * samples[std::size_t(i)];
      total += w;
    }
    out[m - first] = normalised(weighted, total);
  }
  return out;
}

KaiserSinc kernelFor(double rate) {
  // The sinc crosses zero every 1/cutoff input samples, so the half-width spans 32 crossings. At
  // 44,100 the cutoff is 16,000/44,100·0.95 ≈ 0.3447 and the half-width is ≈ 92.8 samples. Below
  // 16,000 the cutoff is 0.95.
  const double cutoff = std::min(16000 / rate, 1.0) * 0.95;
  return {cutoff, 32 / cutoff};
}

// The divisor of a whole-number rate and 16,000 when the polyphase table serves it, else 0.
std::int64_t tableDivisor(double rate) {
  const double whole = std::round(rate);
  if (!(std::abs(rate - whole) < 1e-9 && whole >= 1)) return 0;
  const std::int64_t divisor = std::gcd(std::int64_t(whole), std::int64_t(16000));
  // A divisor of at least 16 keeps the phases, 16,000/divisor, at 1000 or fewer. At 44,100 the gcd
  // is 100, so 160 phases with a step of 441; at 48,000 it is 1 phase with a step of 3.
  return divisor >= 16 ? divisor : 0;
}

}  // namespace

std::vector<float> resampleTo16k(std::span<const float> samples, double rate) {
  SixteenKilohertz converter;
  return converter.convert(samples, rate, std::numeric_limits<std::size_t>::max());
}

const std::vector<float>& SixteenKilohertz::convert(std::span<const float> samples, double rate, std::size_t newest) {
  out_.clear();
  if (samples.empty() || !(rate > 0)) return out_;
  const double ratio = 16000 / rate;
  // At 16,000 the newest samples are copied unchanged.
  if (std::abs(ratio - 1) < 1e-9) {
    out_.assign(samples.end() - std::ptrdiff_t(std::min(newest, samples.size())), samples.end());
    return out_;
  }
  const std::size_t outCount = std::size_t(std::floor(double(samples.size()) * ratio));
  // `first` skips the outputs older than the newest asked for; resampleTo16k's maximum `newest`
  // makes it 0.
  const std::size_t first = outCount - std::min(newest, outCount);
  if (const std::int64_t divisor = tableDivisor(rate); divisor != 0) {
    // The table is kept while the rate stays the same.
    if (rate != tableRate_) makeTable(rate, divisor);
    convertByTable(samples, first, outCount - first);
  } else {
    out_ = resampleDirect(samples, ratio, kernelFor(rate), first, outCount);
  }
  return out_;
}

void SixteenKilohertz::makeTable(double rate, std::int64_t divisor) {
  const KaiserSinc kernel = kernelFor(rate);
  tableRate_ = rate;
  phases_ = 16000 / divisor;
  step_ = std::int64_t(std::round(rate)) / divisor;
  // taps_ is at least the half-width, and the kernel gives 0 beyond it, so the extra taps weigh
  // nothing. At 44,100 there are 93 taps and a width of 187.
  taps_ = std::int64_t(std::ceil(kernel.halfWidth));
  const std::int64_t width = 2 * taps_ + 1;
  table_.resize(std::size_t(phases_ * width));
  totals_.resize(std::size_t(phases_));
  // The zeros stand in as samples, because only the summed weights are kept.
  input_.assign(std::size_t(width), 0.0);  // the sums of weights alone
  for (std::int64_t p = 0; p < phases_; ++p) {
    double* weights = table_.data() + p * width;
    for (std::int64_t j = 0; j < width; ++j) weights[j] = kernel(double(j - taps_) - double(p) / double(phases_));
    totals_[std::size_t(p)] = weightedTaps<true>(weights, input_.data(), std::size_t(width)).second;
  }
}

// Output m stands on input sample floor(m·step / phases) with phase (m·step) mod phases; its taps reach `taps_`
// samples either side, fewer at the signal's ends, and it is Σ w·x / Σ w over them.
void SixteenKilohertz::convertByTable(std::span<const float> samples, std::size_t first, std::size_t count) {
  const std::int64_t length = std::int64_t(samples.size());
  const std::int64_t width = 2 * taps_ + 1;
  input_.assign(samples.begin(), samples.end());
  out_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t position = std::int64_t(first + i) * step_;
    const std::int64_t base = position / phases_;
    const std::int64_t phase = position % phases_;
    const double* weights = table_.data() + phase * width;
    // from and to clip the taps at the signal's ends. With base 10 and 93 taps, `from` is −10, so
    // the weights are read from index 83.
    const std::int64_t from = -std::min(taps_, base), to = std::min(taps_, length - 1 - base);
    if (from == -taps_ && to == taps_) {
      const double weighted = weightedTaps<false>(weights, input_.data() + base - taps_, std::size_t(width)).first;
      out_[i] = normalised(weighted, totals_[std::size_t(phase)]);
    } else {
      const auto [weighted, total] =
          weightedTaps<true>(weights + from + taps_, input_.data() + base + from, std::size_t(to - from + 1));
      out_[i] = normalised(weighted, total);
    }
  }
}

}  // namespace lum
