#pragma once
// The melody's pitch estimator: 0.608 s of sound at 16 kHz become a three-resolution log-frequency
// spectrogram (128 bands from 46.875 Hz, about 17.15 to the octave), a small convolutional network whose
// frequency dilations span harmonic intervals, and a decoder giving each 16 ms frame a pitch and a voicing
// confidence. Its parameters are a constant table built into the program.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "hearing/RealFft.h"

namespace lum {

// One convolution layer of the constant table; its parameters follow one another in storage order.
struct PitchLayer {
  int inChannels, outChannels, kernelHeight, kernelWidth, dilation, padTop, padBottom;
  const float* weights;  // [out][in][kernel row][kernel column]
  const float* bias;     // [out]
};

// The eighteen layers over the built-in parameters: stem, six residual blocks of two, reduce, voicing
// branch, pitch head, two voicing layers.
const std::array<PitchLayer, 18>& pitchLayers();

// A triangular band over the transform bins.
struct BandFilter {
  int first = 0;
  std::vector<double> weights;  // each a float value; they sum to 1
};

struct PitchFrame {
  double hz = 0;
  float confidence = 0;
};

// Frames first … end − 1 of an analysis.
struct FrameSpan {
  int first = 0;
  int end = 0;
};

class PitchNet {
 public:
  static constexpr int bandCount = 128;
  static constexpr int pitchBins = 95;
  static constexpr int hop = 256;

  PitchNet();

  // One pitch and confidence a 16 ms frame of the 16 kHz samples; not reentrant.
  std::vector<PitchFrame> predict(std::span<const float> samples, float minHz, float maxHz);
  // The same for the wanted frames only, computing no more than they need (a frame's answer reaches seven
  // frames either side, and the network's lower rows need only part of the upper blocks); every other frame
  // answers {0, 0}.
  std::vector<PitchFrame> predict(std::span<const float> samples, float minHz, float maxHz, FrameSpan wanted);

  // The features [3][128][T] of the samples, T = max(1, samples / 256).
  const std::vector<float>& features(std::span<const float> samples);

  // One layer over input [in][inputHeight][T] into output [out][H'][T]; answers H'. Each output is the bias plus
  // the weights times the unfolded input, summed over input channel, kernel row and kernel column in order with
  // fused multiply-adds.
  int convolve(const PitchLayer& layer, const std::vector<float>& input, int inputHeight, std::vector<float>& output);

  const std::array<float, pitchBins>& binHz() const { return binHz_; }

 private:
  struct Resolution {
    int n = 0;
    int log2n = 0;
    std::vector<float> window;
    std::array<BandFilter, bandCount> bands;
  };

  // What a layer's outputs become: bias + sums, rectified, or added to the output there and rectified (the
  // second convolution of a residual block).
  enum class Output { plain, rectified, addedRectified };
  // Which part of a layer's output is computed: frames `frames`, rows 0 … `rows` − 1; the rest is left as it was.
  struct Part {
    FrameSpan frames;
    int rows;
    Output output = Output::plain;
  };

  void computeFeatures(std::span<const float> samples, FrameSpan frames);
  int convolvePart(const PitchLayer& layer, const std::vector<float>& input, int inputHeight,
                   std::vector<float>& output, Part part);
  void padInput(const PitchLayer& layer, const std::vector<float>& input, int inputHeight, FrameSpan frames);
  void residualBlock(const PitchLayer& a, const PitchLayer& b, std::vector<float>& x, Part partA, Part partB);
  void fillVoicingInput(int pitchRows, FrameSpan frames);
  std::vector<PitchFrame> decode(std::span<const float> samples, float minHz, float maxHz, FrameSpan frames);

  std::unique_ptr<FourierSetup> fft_;
  std::array<Resolution, 3> resolutions_;
  std::array<float, pitchBins> binHz_{};
  std::array<double, pitchBins> binLogHz_{};
  int frames_ = 0;
  std::size_t paddedWidth_ = 0;

  // Working buffers, sized by the first analysis and reused.
  std::vector<float> features_, padded_, first_, second_, third_, pitchLogits_, voicingLogits_;
  std::vector<float> real_, imag_, magnitudes_;
};

}  // namespace lum
