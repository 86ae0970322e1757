/*
 * Turns 16 kHz samples into a pitch and a voicing value for each frame. computeFeatures fills a
 * [3][128][T] log-band spectrogram. predict then runs the layers from pitchLayers through
 * convolvePart in a fixed order, passing activations between first_, second_ and third_, and
 * decode reads pitchLogits_ and voicingLogits_. Every convolution first copies its input into
 * padded_ with zero time margins (padInput), then sumFrames and finishFrames compute up to 32
 * frames of three output channels at once with AVX2 and FMA. frames_ is set at the start of each
 * analysis and sizes every buffer.
 */
#include "hearing/PitchNet.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace lum {

// The parameter table as raw 32-bit patterns, read as floats by pitchLayers in the order
// layerShapes lists the layers.
extern const std::size_t pitchNetParameterCount;
extern const std::uint32_t pitchNetParameterBits[];

namespace {

constexpr double gridStart = 46.875;
constexpr double binsPerOctave = 17.14975867571435;
constexpr double sampleRate = 16000;
// Window lengths of the three resolutions; feature block r of features_ comes from
// windowLengths[r].
constexpr std::array<int, 3> windowLengths = {1024, 2048, 512};
// The four voicing-branch channels plus the mean feature, as fillVoicingInput lays them out.
constexpr int voicingInputs = 5;
// Frames computed together in registers: up to four vectors of eight, for three output channels at once.
constexpr int chunkVectors = 4;
constexpr int chunkFrames = 8 * chunkVectors;
constexpr int outputsAtOnce = 3;

struct LayerShape {
  int in, out, kernelHeight, kernelWidth, dilation, padTop, padBottom;
};
// Listed in parameter storage order. Output height is inputHeight + padTop + padBottom −
// dilation·(kernelHeight − 1), so every residual layer keeps 128 rows: block 2 gives 128 + 102 −
// 17·6 = 128. The reduce layer gives 96 + 1 − 2 = 95 rows, one per pitch bin.
constexpr std::array<LayerShape, 18> layerShapes = {{
    {3, 12, 3, 3, 1, 1, 1},                                // stem
    {12, 12, 7, 3, 1, 3, 3},    {12, 12, 7, 3, 1, 3, 3},   // block 1
    {12, 12, 7, 1, 17, 51, 51}, {12, 12, 7, 1, 17, 51, 51},  // block 2: second harmonic
    {12, 12, 5, 1, 27, 54, 54}, {12, 12, 5, 1, 27, 54, 54},  // block 3: third
    {12, 12, 3, 1, 40, 40, 40}, {12, 12, 3, 1, 40, 40, 40},  // block 4: fifth
    {12, 12, 3, 1, 48, 48, 48}, {12, 12, 3, 1, 48, 48, 48},  // block 5: seventh
    {12, 12, 7, 3, 2, 6, 6},    {12, 12, 7, 3, 2, 6, 6},   // block 6
    {12, 4, 3, 3, 1, 1, 0},                                // reduce: 96 rows to 95
    {4, 4, 5, 1, 1, 2, 2},                                 // voicing branch
    {4, 1, 1, 1, 1, 0, 0},                                 // pitch head
    {5, 16, 1, 3, 1, 0, 0},                                // voicing layer 1
    {16, 1, 1, 1, 1, 0, 0},                                // voicing layer 2
}};
constexpr std::size_t stem = 0, reduce = 13, voicingBranch = 14, pitchHead = 15, voicing1 = 16, voicing2 = 17;

// Centre of grid row k: k = 0 gives 46.875 Hz, and every binsPerOctave rows double it.
double gridHz(int k) { return gridStart * std::pow(2.0, k / binsPerOctave); }

// Weights of one band over one resolution's transform bins. They form a triangle rising from the
// grid centre below to this band's centre and falling to the one above. For bands 0 and 127 the
// missing outer neighbour is extrapolated one grid step past the end.
BandFilter bandFilter(int band, const std::vector<double>& binFrequencies) {
  const double centre = gridHz(band);
  const double lower = band == 0 ? gridHz(0) * gridHz(0) / gridHz(1) : gridHz(band - 1);
  const double upper = band == PitchNet::bandCount - 1 ? gridHz(127) * gridHz(127) / gridHz(126) : gridHz(band + 1);
  std::vector<double> w(binFrequencies.size());
  double sum = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double f = binFrequencies[i];
    w[i] = std::max(0.0, std::min((f - lower) / (centre - lower + 1e-9), (upper - f) / (upper - centre + 1e-9)));
    sum += w[i];
  }
  // No bin fell inside a narrow low band, so the nearest bin takes the whole band. For n = 512 the
  // bins are 31.25 Hz apart and band 0's triangle, about 45 to 49 Hz, holds none. Bins 1 and 2 are
  // both 15.625 Hz from 46.875, and the strict comparison keeps bin 1.
  if (sum < 1e-6) {
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < w.size(); ++i)
      if (std::abs(binFrequencies[i] - centre) < std::abs(binFrequencies[nearest] - centre)) nearest = i;
    std::fill(w.begin(), w.end(), 0.0);
    w[nearest] = 1;
    sum = 1;
  }
  // At least one weight is nonzero here, so both scans stop. Only the nonzero run is stored, with
  // first as its offset.
  std::size_t first = 0, last = w.size() - 1;
  while (w[first] == 0) ++first;
  while (w[last] == 0) --last;
  BandFilter filter{int(first), {}};
  // Normalised to sum 1, then rounded through float before being stored as doubles.
  for (std::size_t i = first; i <= last; ++i) filter.weights.push_back(double(float(w[i] / sum)));
  return filter;
}

}  // namespace

// Both tables are built once, on the first call, as function-local statics and live until exit, so
// the weight and bias pointers into parameters stay valid. Each layer takes
// out·in·kernelHeight·kernelWidth weights followed by out biases.
const std::array<PitchLayer, 18>& pitchLayers() {
  static const std::vector<float> parameters = [] {
    std::vector<float> values(pitchNetParameterCount);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::bit_cast<float>(pitchNetParameterBits[i]);
    return values;
  }();
  static const std::array<PitchLayer, 18> layers = [] {
    std::array<PitchLayer, 18> table{};
    const float* at = parameters.data();
    for (std::size_t i = 0; i < layerShapes.size(); ++i) {
      const LayerShape& s = layerShapes[i];
      const float* weights = at;
      at += s.out * s.in * s.kernelHeight * s.kernelWidth;
      table[i] = {s.in, s.out, s.kernelHeight, s.kernelWidth, s.dilation, s.padTop, s.padBottom, weights, at};
      at += s.out;
    }
    return table;
  }();
  return layers;
}

PitchNet::PitchNet() : fft_(makeFourierSetup()) {
  for (int k = 0; k < pitchBins; ++k) {
    binHz_[std::size_t(k)] = float(gridHz(k));
    // The log of the float-rounded centre, the value decode interpolates in.
    binLogHz_[std::size_t(k)] = std::log(double(binHz_[std::size_t(k)]));
  }
  for (std::size_t r = 0; r < resolutions_.size(); ++r) {
    Resolution& res = resolutions_[r];
    res.n = windowLengths[r];
    res.log2n = std::countr_zero(unsigned(res.n));
    res.window.resize(std::size_t(res.n));
    for (int i = 0; i < res.n; ++i)
      res.window[std::size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / res.n));
    std::vector<double> binFrequencies(std::size_t(res.n / 2 + 1));
    // Bin i lies at i·8000 / (n/2) Hz, so bins are 15.625 Hz apart for n = 1024. The extra last
    // entry is the 8000 Hz Nyquist bin.
    for (int i = 0; i < res.n / 2; ++i) binFrequencies[std::size_t(i)] = i * 8000.0 / (res.n / 2);
    binFrequencies.back() = 8000;
    for (int b = 0; b < bandCount; ++b) res.bands[std::size_t(b)] = bandFilter(b, binFrequencies);
  }
}

const std::vector<float>& PitchNet::features(std::span<const float> samples) {
  // 0.608 s is 9728 samples, giving 38 frames; a shorter input still gives one frame.
  frames_ = std::max(1, int(samples.size() / hop));
  computeFeatures(samples, {0, frames_});
  return features_;
}

void PitchNet::computeFeatures(std::span<const float> samples, FrameSpan span) {
  const std::int64_t count = std::int64_t(samples.size());
  const std::size_t frames = std::size_t(frames_);
  // Zeroed over every frame, then filled only within the span. Layout is
  // [resolution][band][frame].
  features_.assign(3 * bandCount * frames, 0.0f);
  for (std::size_t r = 0; r < resolutions_.size(); ++r) {
    const Resolution& res = resolutions_[r];
    const std::size_t half = std::size_t(res.n / 2);
    real_.resize(half);
    imag_.resize(half);
    magnitudes_.resize(half + 1);
    for (std::size_t t = std::size_t(span.first); t < std::size_t(span.end); ++t) {
      // Frame t is centred on sample t·hop.
      const std::int64_t start = std::int64_t(t) * hop - res.n / 2;
      for (std::size_t i = 0; i < std::size_t(res.n); ++i) {
        const std::int64_t at = start + std::int64_t(i);
        // Samples before the start or past the end count as zero. Even samples go to real_ and odd
        // ones to imag_, as the transform's packed input.
        const float x = at < 0 || at >= count ? 0.0f : samples[std::size_t(at)] * res.window[i];
        (i % 2 == 0 ? real_ : imag_)[i / 2] = x;
      }
      forwardRealFft(*fft_, real_.data(), imag_.data(), res.log2n);
      // The transform answers twice each coefficient, with X[n/2] in the first imaginary slot.
      magnitudes_[0] = std::abs(real_[0]) * 0.5f;
      magnitudes_[half] = std::abs(imag_[0]) * 0.5f;
      for (std::size_t k = 1; k < half; ++k) magnitudes_[k] = std::sqrt(real_[k] * real_[k] + imag_[k] * imag_[k]) * 0.5f;
      for (std::size_t b = 0; b < bandCount; ++b) {
        const BandFilter& band = res.bands[b];
        double energy = 0;
        for (std::size_t m = 0; m < band.weights.size(); ++m)
          energy = std::fma(band.weights[m], double(magnitudes_[std::size_t(band.first) + m]), energy);
        // A floor of 1e-8 gives a silent band a finite log.
        features_[(r * bandCount + b) * frames + t] = float(std::log(energy + double(1e-8f)));
      }
    }
  }
}

// The whole analysis: all frames and every output row, since convolvePart cuts part.rows down to
// the output height.
int PitchNet::convolve(const PitchLayer& layer, const std::vector<float>& input, int inputHeight,
                       std::vector<float>& output) {
  return convolvePart(layer, input, inputHeight, output, {{0, frames_}, inputHeight + layer.padTop + layer.padBottom});
}

// The input rows with zero margins along time, `paddedWidth_` apart, frame t of a row at column t + 1: the
// unfolded matrix's row for input channel c, kernel row j and kernel column k, at output row y, is input row
// y + j·dilation − padTop of channel c shifted by k − (kernelWidth − 1) / 2 frames, so it is read in place from
// these rows instead of being copied out. Only the columns the computed frames read are copied; the lanes of a
// last vector past them read what is there and are dropped.
void PitchNet::padInput(const PitchLayer& layer, const std::vector<float>& input, int inputHeight, FrameSpan span) {
  const std::size_t frames = std::size_t(frames_);
  // One zero column stands for frame −1 before the data. Fifteen zero columns after it stand for
  // frame T and take the reads past the last frame.
  paddedWidth_ = frames + 16;
  const std::size_t width = paddedWidth_;
  const std::size_t rows = std::size_t(layer.inChannels * inputHeight);
  padded_.resize(rows * width);
  const int reach = (layer.kernelWidth - 1) / 2;
  // Only the computed frames plus the kernel's reach on each side are copied, clamped to the
  // analysis.
  const std::size_t from = std::size_t(std::max(0, span.first - reach));
  const std::size_t to = std::size_t(std::min(frames_, span.end + reach));
  for (std::size_t row = 0; row < rows; ++row) {
    float* padded = padded_.data() + row * width;
    padded[0] = 0.0f;
    std::fill(padded + 1 + frames, padded + width, 0.0f);
    if (to > from) std::copy(input.data() + row * frames + from, input.data() + row * frames + to, padded + 1 + from);
  }
}

namespace {

// The sums of up to three output channels (`weights[0..2]`, repeated when the layer has fewer left) at output
// row y, over V vectors of eight frames from `frame`, into `sums[0..2]`.
template <int V>
void sumFrames(const PitchLayer& layer, const float* padded, std::size_t width, int inputHeight, int y,
               const float* const* weights, int frame, float (*sums)[chunkFrames]) {
  // V·8 frames for three outputs stay in registers for the whole sum.
  __m256 totals[outputsAtOnce][V];
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v) totals[0][v] = totals[1][v] = totals[2][v] = _mm256_setzero_ps();
  const int centre = (layer.kernelWidth - 1) / 2;
  const std::size_t kernelSize = std::size_t(layer.kernelHeight * layer.kernelWidth);
  for (int c = 0; c < layer.inChannels; ++c) {
    for (int j = 0; j < layer.kernelHeight; ++j) {
      // Kernel row j reads input row y + j·dilation − padTop; rows in the top and bottom margins
      // are zero.
      const int source = y + j * layer.dilation - layer.padTop;
      if (source < 0 || source >= inputHeight) continue;  // a zero row adds nothing
      // Column frame + 1 − centre holds frame − centre, which kernel column 0 reads; column k
      // shifts each eight-frame load by k.
      const float* row = padded + std::size_t(c * inputHeight + source) * width + std::size_t(frame + 1 - centre);
      // Index of weight [c][j][0] within one output's [in][row][column] block.
      const std::size_t at = std::size_t(c) * kernelSize + std::size_t(j * layer.kernelWidth);
      for (int k = 0; k < layer.kernelWidth; ++k) {
        const __m256 w0 = _mm256_set1_ps(weights[0][at + std::size_t(k)]);
        const __m256 w1 = _mm256_set1_ps(weights[1][at + std::size_t(k)]);
        const __m256 w2 = _mm256_set1_ps(weights[2][at + std::size_t(k)]);
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v) {
          const __m256 x = _mm256_loadu_ps(row + k + 8 * v);
          totals[0][v] = _mm256_fmadd_ps(w0, x, totals[0][v]);
          totals[1][v] = _mm256_fmadd_ps(w1, x, totals[1][v]);
          totals[2][v] = _mm256_fmadd_ps(w2, x, totals[2][v]);
        }
      }
    }
  }
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v)
    for (int p = 0; p < outputsAtOnce; ++p) _mm256_storeu_ps(sums[p] + 8 * v, totals[p][v]);
}

// out[t] for t < count from the sums: bias + sum, added to what out[t] held when `added`, rectified when
// `rectified`. Eight frames at a time; the frames of a last vector past `count` are neither read nor written.
void finishFrames(float* out, const float* sums, float bias, int count, bool added, bool rectified) {
  const __m256 biases = _mm256_set1_ps(bias), zero = _mm256_setzero_ps();
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int t = 0; t < count; t += 8) {
    // Lane i is active when i < count − t. For count 20, the pass at t = 16 keeps lanes 0 to 3, so
    // the output past the chunk is neither loaded nor stored.
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - t), lanes);
    __m256 x = _mm256_add_ps(biases, _mm256_loadu_ps(sums + t));
    if (added) x = _mm256_add_ps(_mm256_maskload_ps(out + t, mask), x);
    // max(x, 0) answers 0 for a NaN and for −0, as std::max(0, x) does.
    if (rectified) x = _mm256_max_ps(x, zero);
    _mm256_maskstore_ps(out + t, mask, x);
  }
}

using SumFrames = void (*)(const PitchLayer&, const float*, std::size_t, int, int, const float* const*, int,
                           float (*)[chunkFrames]);
// Picked by the vectors a chunk needs: count 20 needs (20 + 7) / 8 = 3 vectors, so index 2 runs
// sumFrames<3>.
constexpr std::array<SumFrames, chunkVectors> sumFramesOf = {&sumFrames<1>, &sumFrames<2>, &sumFrames<3>,
                                                             &sumFrames<4>};

}  // namespace

int PitchNet::convolvePart(const PitchLayer& layer, const std::vector<float>& input, int inputHeight,
                           std::vector<float>& output, Part part) {
  const int frames = frames_;
  // For the reduce layer, 96 + 1 + 0 − 2·1 = 95.
  const int height = inputHeight + layer.padTop + layer.padBottom - layer.dilation * (layer.kernelHeight - 1);
  const int rows = std::min(part.rows, height);
  padInput(layer, input, inputHeight, part.frames);
  // resize keeps existing contents. Rows and frames outside the part keep their earlier values,
  // and an added output keeps the residual it adds to.
  output.resize(std::size_t(layer.outChannels * height * frames));
  const std::size_t perOutput = std::size_t(layer.inChannels * layer.kernelHeight * layer.kernelWidth);
  alignas(32) float sums[outputsAtOnce][chunkFrames];
  for (int y = 0; y < rows; ++y) {
    for (int o = 0; o < layer.outChannels; o += outputsAtOnce) {
      const int group = std::min(outputsAtOnce, layer.outChannels - o);
      const float* weights[outputsAtOnce];
      // A last group of fewer than three outputs repeats its final channel's weights, so sumFrames
      // reads real weights; the spare sums are dropped by the p < group loop. Sixteen outputs go
      // in groups of 3, 3, 3, 3, 3 and 1.
      for (int p = 0; p < outputsAtOnce; ++p) weights[p] = layer.weights + std::size_t(o + std::min(p, group - 1)) * perOutput;
      for (int first = part.frames.first; first < part.frames.end; first += chunkFrames) {
        const int count = std::min(chunkFrames, part.frames.end - first);
        sumFramesOf[std::size_t((count + 7) / 8 - 1)](layer, padded_.data(), paddedWidth_, inputHeight, y, weights,
                                                      first, sums);
        for (int p = 0; p < group; ++p) {
          // Output layout is [channel][row][frame].
          float* out = output.data() + std::size_t(((o + p) * height + y) * frames + first);
          finishFrames(out, sums[p], layer.bias[o + p], count, part.output == Output::addedRectified,
                       part.output != Output::plain);
        }
      }
    }
  }
  return height;
}

// x = ReLU(x + b(ReLU(a(x)))) over the parts asked for.
void PitchNet::residualBlock(const PitchLayer& a, const PitchLayer& b, std::vector<float>& x, Part partA, Part partB) {
  // The output modes are set here whatever the caller passed. Layer a reads x into second_, and b
  // reads second_ and adds onto x, so second_ is overwritten.
  partA.output = Output::rectified;
  partB.output = Output::addedRectified;
  convolvePart(a, x, bandCount, second_, partA);
  convolvePart(b, second_, bandCount, x, partB);
}

std::vector<PitchFrame> PitchNet::predict(std::span<const float> samples, float minHz, float maxHz) {
  return predict(samples, minHz, maxHz, {0, std::max(1, int(samples.size() / hop))});
}

// Working back from the wanted frames: each layer three frames wide needs one frame more on either side of its
// input, seven in all down to the features; of the upper rows, the reduce layer reads rows 0 … 95 of block 6,
// which reads rows 0 … 107 of block 5.
std::vector<PitchFrame> PitchNet::predict(std::span<const float> samples, float minHz, float maxHz, FrameSpan wanted) {
  const std::array<PitchLayer, 18>& layers = pitchLayers();
  frames_ = std::max(1, int(samples.size() / hop));
  wanted.first = std::clamp(wanted.first, 0, frames_);
  wanted.end = std::clamp(wanted.end, wanted.first, frames_);
  const auto reach = [&](int margin) {
    return FrameSpan{std::max(0, wanted.first - margin), std::min(frames_, wanted.end + margin)};
  };
  // The margins fall from 7 to 0 across the seven layers three frames wide: the stem, both layers
  // of blocks 1 and 6, the reduce layer and voicing layer 1. The dilated blocks 2 to 5 are one
  // frame wide and keep margin 4.
  computeFeatures(samples, reach(7));
  convolvePart(layers[stem], features_, bandCount, first_, {reach(6), bandCount, Output::rectified});
  residualBlock(layers[1], layers[2], first_, {reach(5), bandCount}, {reach(4), bandCount});
  // Blocks 2 to 5, layers 3 to 10. Only block 5's second layer is cut to 108 rows.
  for (std::size_t block = 1; block < 5; ++block) {
    residualBlock(layers[1 + 2 * block], layers[2 + 2 * block], first_, {reach(4), bandCount},
                  {reach(4), block == 4 ? 108 : bandCount});
  }
  // Block 6's kernel spans rows y − 6 to y + 6, so 96 output rows need 102 rows of its first
  // layer, and those need 108 rows of block 5.
  residualBlock(layers[11], layers[12], first_, {reach(3), 102}, {reach(2), 96});

  // Rows 0 to 95 of each channel go on.
  constexpr int keptRows = 96;
  const std::size_t frames = std::size_t(frames_);
  // The reduce layer takes an input 96 rows high, so each channel's rows must lie 96·T apart
  // rather than 128·T.
  second_.resize(12 * keptRows * frames);
  for (std::size_t c = 0; c < 12; ++c)
    std::copy_n(first_.data() + c * bandCount * frames, keptRows * frames, second_.data() + c * keptRows * frames);
  const int pitchRows = convolvePart(layers[reduce], second_, keptRows, third_, {reach(1), keptRows, Output::rectified});
  convolvePart(layers[pitchHead], third_, pitchRows, pitchLogits_, {reach(0), pitchRows});
  // first_ is free by now and becomes the [4][95][T] voicing branch. It keeps margin 1 because
  // voicing layer 1 is three frames wide.
  convolvePart(layers[voicingBranch], third_, pitchRows, first_, {reach(1), pitchRows});
  fillVoicingInput(pitchRows, reach(1));
  convolvePart(layers[voicing1], second_, 1, third_, {reach(0), 1, Output::rectified});
  convolvePart(layers[voicing2], third_, 1, voicingLogits_, {reach(0), 1});
  return decode(samples, minHz, maxHz, wanted);
}

// The voicing input [5][1][T] into `second_`: each voicing channel's largest row, and the mean feature.
void PitchNet::fillVoicingInput(int pitchRows, FrameSpan span) {
  const std::size_t frames = std::size_t(frames_);
  // Frames outside the span stay zero.
  second_.assign(voicingInputs * frames, 0.0f);
  for (std::size_t t = std::size_t(span.first); t < std::size_t(span.end); ++t) {
    for (std::size_t c = 0; c < 4; ++c) {
      float largest = -std::numeric_limits<float>::infinity();
      for (std::size_t y = 0; y < std::size_t(pitchRows); ++y)
        largest = std::max(largest, first_[(c * std::size_t(pitchRows) + y) * frames + t]);
      second_[c * frames + t] = largest;
    }
    double sum = 0;
    // Mean over all 384 feature values of the frame: three resolutions by 128 bands.
    for (std::size_t f = 0; f < 3 * bandCount; ++f) sum += features_[f * frames + t];
    second_[4 * frames + t] = float(sum / (3 * bandCount));
  }
}

std::vector<PitchFrame> PitchNet::decode(std::span<const float> samples, float minHz, float maxHz, FrameSpan span) {
  const std::size_t frames = std::size_t(frames_);
  // Frames outside the span answer {0, 0}, and so does every frame when no bin lies within [minHz,
  // maxHz].
  std::vector<PitchFrame> result(frames);
  std::array<bool, pitchBins> inRange{};
  bool anyInRange = false;
  for (std::size_t k = 0; k < pitchBins; ++k) anyInRange |= inRange[k] = minHz <= binHz_[k] && binHz_[k] <= maxHz;
  if (!anyInRange) return result;
  constexpr float none = -std::numeric_limits<float>::infinity();
  for (std::size_t t = std::size_t(span.first); t < std::size_t(span.end); ++t) {
    const auto logit = [&](std::size_t k) { return pitchLogits_[k * frames + t]; };
    // best is the highest bin overall and bestInRange the highest within the limits; ties keep the
    // lower bin.
    std::size_t best = 0, bestInRange = pitchBins;
    for (std::size_t k = 0; k < pitchBins; ++k) {
      if (logit(k) > logit(best)) best = k;
      if (inRange[k] && (bestInRange == pitchBins || logit(k) > logit(bestInRange))) bestInRange = k;
    }
    // Logits of bestInRange and its two neighbours. A neighbour off the grid or out of range gets
    // −∞, so its weight is 0.
    float e[3];
    for (int j = -1; j <= 1; ++j) {
      const std::int64_t k = std::int64_t(bestInRange) + j;
      e[j + 1] = k >= 0 && k < pitchBins && inRange[std::size_t(k)] ? logit(std::size_t(k)) : none;
    }
    // Subtracting the largest logit keeps exp from overflowing. The centre bin is in range, so
    // total always includes its weight.
    const float most = std::max({e[0], e[1], e[2]});
    double weighted = 0, total = 0;
    for (int j = -1; j <= 1; ++j) {
      const double w = e[j + 1] == none ? 0.0 : std::exp(double(e[j + 1] - most));
      // A softmax-weighted mean of log frequency, so the pitch interpolates geometrically. Weights
      // 0, 1 and e^−1 give log hz = (L_k + 0.368·L_{k+1}) / 1.368. The clamp only keeps the index
      // valid for a neighbour whose weight is 0.
      weighted += w * binLogHz_[std::size_t(std::clamp<std::int64_t>(std::int64_t(bestInRange) + j, 0, pitchBins - 1))];
      total += w;
    }
    result[t].hz = std::exp(weighted / total);

    // The frame's own hop of samples decides voicing; the pitch above is already set even when the
    // frame is too quiet.
    const std::size_t from = t * hop;
    if (from >= samples.size()) continue;
    float peak = 0;
    for (std::size_t i = from; i < std::min(from + hop, samples.size()); ++i) peak = std::max(peak, std::abs(samples[i]));
    // Confidence stays 0 unless the best bin overall, not just the best in range, lies within the
    // limits and the hop peaks at 0.001 or more. Otherwise it is the logistic of the voicing
    // logit.
    if (inRange[best] && peak >= 0.001f) result[t].confidence = 1.0f / (1.0f + std::exp(-voicingLogits_[t]));
  }
  return result;
}

}  // namespace lum
