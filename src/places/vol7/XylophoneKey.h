#pragma once
// The xylophone's ear for harmony: the twelve pitch-class strengths of a frame (its chroma), taken from the
// heard spectrum between 250 Hz and 2.5 kHz or, without one, from the band levels; the key finder that weighs
// them over time against the major and minor key profiles; and the note a smoothed chroma stands out on.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace lum {

using Chroma = std::array<float, 12>;

// From a spectrum of n bins up to `nyquist` hertz; all zero when it holds no energy in the range.
Chroma chromaOfSpectrum(std::span<const float> spectrum, double nyquist);
// From band levels spread evenly in log frequency from 30 Hz to 16 kHz.
Chroma chromaOfBands(std::span<const float> bands);

struct XylophoneKey {
  std::array<float, 12> weights{};
  std::int32_t key = 0;  // the tonic's pitch class, 0 = C
  bool keySet = false;

  // Weighs a frame of chroma (each within 0..1) over `seconds`; the key follows once the weights add up to 2
  // and moves only to a rival that correlates better by more than 0.06.
  void weigh(const Chroma& chroma, double seconds);
};

// The pitch class that stands out of a smoothed chroma, or none when nothing does.
std::optional<std::int32_t> standingNote(const Chroma& chroma);

}  // namespace lum
