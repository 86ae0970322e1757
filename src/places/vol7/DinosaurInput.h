#pragma once
// What the dinosaur takes from a frame's hearing: the band levels by thirds, the newest samples' peak and
// loudness, the kick and its strength, the onset of the upper middle band, the beat position, the section, the
// melody and where the bands' weight lies.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

struct Hearing;

// The mean band level of each third of the bands: a third is n / 3 bands (whole division), the leftover bands
// join the top third, which is still divided by the same count; all 0 with fewer than 3 bands.
std::array<float, 3> bandThirds(std::span<const float> bands);

struct DinosaurInput {
  float dt = 0;
  bool paused = false;
  float low = 0;
  float mid = 0;
  float high = 0;
  float peak = 0;  // the largest magnitude among the finite samples
  float rms = 0;   // over the finite samples only
  bool kick = false;
  bool midHighOnset = false;  // the 1.5 to 6 kHz onset detector fired
  float kickStrength = 0;
  double beats = 0;
  std::int32_t section = 0;
  bool melodyVoiced = false;
  float melodyNote = 0;
  float centroid = 0;  // 0 at the lowest band, 1 at the highest

  static DinosaurInput fromHearing(const Hearing& hearing);
};

}  // namespace lum
