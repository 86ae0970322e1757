/*
 * Schedules the progressive bake. nextBand hands out the next band of the current sample, and
 * bandDrawn advances the schedule past it once it has been drawn. Sample 0 covers the whole
 * picture in one band; each later sample walks down in bands with a Halton jitter and a 1/(n+1)
 * weight.
 */
#include "places/vol4/OrchestraBake.h"

#include <algorithm>

#include "rays/TraceScale.h"

namespace lum {

std::uint32_t OrchestraBake::rowsAFrame(std::uint32_t width) {
  // Sets the rows per frame so that a band holds about kPixelsAFrame pixels. A width of zero or
  // above 500,000 gets one row. For example, 1920 wide gives 520 rows.
  return width != 0 && width < kPixelsAFrame / 2 + 1 ? kPixelsAFrame / width : 1u;
}

void OrchestraBake::restart() {
  samplesDone = 0;
  nextRow = 0;
}

bool OrchestraBake::nextBand(std::uint32_t width, std::uint32_t height, OrchestraBakeBand& band) {
  if (width == 0 || height == 0) return false;
  if (width != bakedWidth || height != bakedHeight) {
    bakedWidth = width;
    bakedHeight = height;
    restart();
  }
  if (finished()) return false;
  band = {};
  band.sample = samplesDone;
  band.firstRow = nextRow;
  if (samplesDone == 0) {
    band.rows = height;
    band.clears = true;
  } else {
    band.rows = std::min(rowsAFrame(width), height - nextRow);
    // Halton points in bases 2 and 3, centred on the pixel.
    band.jitterX = radicalInverse(samplesDone, 2) - 0.5f;
    band.jitterY = radicalInverse(samplesDone, 3) - 0.5f;
    // Sample n enters with weight 1/(n+1), so after samples 0 to 3 each holds a quarter of the
    // average.
    band.weight = 1.0f / static_cast<float>(samplesDone + 1);
  }
  return true;
}

void OrchestraBake::bandDrawn(const OrchestraBakeBand& band) {
  nextRow = band.firstRow + band.rows;
  // A sample counts as done only when its last band reaches the bottom row.
  if (nextRow >= bakedHeight) {
    nextRow = 0;
    samplesDone = band.sample + 1;
  }
}

}  // namespace lum
