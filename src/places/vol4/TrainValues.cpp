/*
 * Packs the ride into 60 floats read as rows of four. Rows 0 and 1 carry the journey modulo 2600,
 * aspect, night clock and speed, and row 2 carries the draw-down. Rows 3 to 8 hold the three
 * stars, row 9 the lean, and rows 10 and 11 the four pulses' progress and light. Rows 12 to 14
 * stay zero. trainDrawDown fits the picture to a window, and a zero size on either side answers
 * the default, which means traced.
 */
#include "places/vol4/TrainValues.h"

#include <algorithm>
#include <cmath>

#include "places/vol4/TrainRide.h"

namespace lum {
namespace {

constexpr double kPulseSeconds = 1.2;

void putRow(TrainValues& values, std::size_t row, float x, float y, float z, float w) {
  values[row * 4] = x;
  values[row * 4 + 1] = y;
  values[row * 4 + 2] = z;
  values[row * 4 + 3] = w;
}

float pulseProgress(double age) {
  // A non-finite or long-past age reads as 1, a spent pulse.
  return std::isfinite(age) ? float(std::clamp(age / kPulseSeconds, 0.0, 1.0)) : 1.0f;
}

// A quick smooth rise over the first 0.08 s, then a square fall to nothing at 1.2 s.
float pulseLight(double age) {
  if (!(age > 0.0 && age < kPulseSeconds)) return 0.0f;
  const double rise = std::min(age / 0.08, 1.0);
  const double fall = 1.0 - age / kPulseSeconds;
  // At 0.04 s the rise is 0.5 and its smoothstep 0.5, and the fall of 0.967 squared is 0.934, so
  // the light is about 0.47.
  return float(fall * fall * rise * rise * (3.0 - 2.0 * rise));
}

}  // namespace

TrainDrawDown trainDrawDown(std::uint32_t pictureWidth, std::uint32_t pictureHeight, std::uint32_t width,
                            std::uint32_t height) {
  if (pictureWidth == 0 || pictureHeight == 0 || width == 0 || height == 0) return {};
  const double windowAspect = double(width) / double(height);
  const double pictureAspect = double(pictureWidth) / double(pictureHeight);
  TrainDrawDown drawDown;
  // A 2:1 picture in a 16:9 window gives scale 0.889 and offset 0.056, which centres the window's
  // share of the picture.
  drawDown.scale = float(windowAspect / pictureAspect);
  drawDown.offset = 0.5f - 0.5f * drawDown.scale;
  // A picture 2160 high drawn into a window 1080 high takes 4 taps. The small subtraction keeps an
  // exact ratio from rounding up, and the count stays between 2 and 8.
  drawDown.taps = float(std::clamp(std::ceil(2.0 * pictureHeight / height - 1e-9), 2.0, 8.0));
  drawDown.stored = windowAspect <= pictureAspect * 1.000001;
  return drawDown;
}

TrainValues trainValues(const TrainRide& ride, const TrainDrawDown* drawDown) {
  TrainValues values{};
  putRow(values, 0, float(std::fmod(ride.journey, 2600.0)), 0.52f, ride.aspect, float(ride.nightClock));
  putRow(values, 1, 1.0f, 1.0f, float(ride.speed), 0.0f);
  if (drawDown) putRow(values, 2, drawDown->scale, drawDown->offset, drawDown->taps, 0.0f);
  for (std::size_t i = 0; i < ride.stars.star.size(); ++i) {
    const TrainStar& star = ride.stars.star[i];
    putRow(values, 3 + i, star.start[0], star.start[1], star.direction[0], star.direction[1]);
    // Star ages are held at 0.9 s, while the negative ages of waiting stars pass unchanged.
    putRow(values, 6 + i, float(std::min(star.age, double(0.9f))), star.brightness, 0.0f, 0.0f);
  }
  putRow(values, 9, float(ride.lean), 0.0f, 0.0f, 0.0f);
  const auto& age = ride.pulseAge;
  putRow(values, 10, pulseProgress(age[0]), pulseProgress(age[1]), pulseProgress(age[2]), pulseProgress(age[3]));
  putRow(values, 11, pulseLight(age[0]), pulseLight(age[1]), pulseLight(age[2]), pulseLight(age[3]));
  return values;
}

}  // namespace lum
