#pragma once
// RIFF WAVE sound files: the reader the tools and tests share, and the encoder tests use to make their files.
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lum {

struct WavSound {
  double sampleRate = 0;
  int channels = 0;
  std::vector<float> mono;  // the channels' mean, one value a frame
};

// Reads 8-, 16-, 24- and 32-bit integer or 32-bit float sound; refuses anything else with one line on standard
// error naming the file, and answers nothing.
std::optional<WavSound> readWav(const std::string& path);

// The bytes of a 32-bit float WAVE file holding the interleaved samples.
std::string encodeWav(std::span<const float> interleaved, int sampleRate, int channels);

}  // namespace lum
