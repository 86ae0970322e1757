#pragma once
// Four spectrum sums over fixed bands (40-110, 110-350, 1,500-6,000 and 6,000-16,000 Hz), a held peak of the top
// band with how long it has stayed loud, and a verdict on which band carries the current hit. The caller owns
// the record, zero-fills it once and hands the same one every frame.
#include <cstdint>
#include <span>

namespace lum {

struct Heard;

struct BandSums {
  float kickStrength = 0;     // onset strengths of the four bands, copied from the snapshot
  float lowMidStrength = 0;
  float highMidStrength = 0;
  float hatStrength = 0;
  float lowSum = 0;           // spectrum magnitudes summed over each band
  float lowMidSum = 0;
  float highMidSum = 0;
  float topSum = 0;
  float topHeldSeconds = 0;   // this frame's copy of topRun; 0 without a usable spectrum
  float topPeak = 0;          // kept: the top sum's held peak, decaying over 1.5 s
  float topRun = 0;           // kept: seconds the top sum has stayed above zero and at least half its peak
};
static_assert(sizeof(BandSums) == 44);

enum class BandKind : std::uint8_t { none = 0, low = 1, lowMid = 2, highMid = 3, top = 4, topHeld = 5 };

// `dt` is the frame's time step, 0 while paused.
BandKind sumBands(BandSums& sums, const Heard& heard, float dt);

// A spectrum running from 0 Hz to `nyquist` in equal steps, summed from the bin holding `lowHz` to the one holding
// `highHz` as the four bands are; 0 for fewer than two bins or a Nyquist that is not positive.
float spectrumBandSum(std::span<const float> spectrum, double nyquist, double lowHz, double highHz);

}  // namespace lum
