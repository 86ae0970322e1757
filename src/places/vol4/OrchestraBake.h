#pragma once
// How the Orchestra's hall is baked: 32 jittered samples averaged, the first drawn over the whole picture in
// one frame so that the hall shows from the start, every later one in bands of about a million pixels a frame.
// The schedule alone, without the graphics.
#include <cstdint>

namespace lum {

// One band of one sample: the rows it covers, its jitter inside the pixel and the share with which it enters
// the running average.
struct OrchestraBakeBand {
  std::uint32_t firstRow = 0;
  std::uint32_t rows = 0;
  std::uint32_t sample = 0;
  float jitterX = 0;
  float jitterY = 0;
  float weight = 1;
  bool clears = false;  // the first sample starts the pictures from nothing
};

struct OrchestraBake {
  static constexpr std::uint32_t kSamples = 32;
  static constexpr std::uint32_t kPixelsAFrame = 1'000'000;

  std::uint32_t bakedWidth = 0;
  std::uint32_t bakedHeight = 0;
  std::uint32_t samplesDone = 0;
  std::uint32_t nextRow = 0;

  // The rows a later sample covers in one frame at `width`.
  static std::uint32_t rowsAFrame(std::uint32_t width);
  void restart();
  bool finished() const { return samplesDone >= kSamples; }
  // This frame's band for a picture of width by height (a new size restarts the bake); false once the bake is
  // finished or for an empty picture.
  bool nextBand(std::uint32_t width, std::uint32_t height, OrchestraBakeBand& band);
  // Moves the schedule past a band once it has been drawn.
  void bandDrawn(const OrchestraBakeBand& band);
};

}  // namespace lum
