#pragma once
// The cabin in the wood at the blue hour: glows that follow the loudness and the bass, a slow clock that runs
// with the music and coasts into silences, a wind that turns on each section, chimney puffs on the second beat
// of each bar, a crossing along the path through the trees and a sign on section events, and a sequence of acts
// and moves started by a section. All of it lives in the row's 64 values.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

struct CabinHeard {
  std::int32_t section = 0;
  float aspect = 1.6f;
};

// The cabin's record while its hearing runs, else none.
extern thread_local const CabinHeard* cabinHeard;

// The aspect the cabin publishes: 1.6 for its ordinary picture, and its wide picture's width (1200 x 3.5555556 to
// the nearest whole number, its lowest bit cleared) over 1200 while that is shown.
float cabinAspect(bool wide);
// Sets the move and its time; a move other than 0, 6 and 8 becomes the last started and advances the move number.
void cabinStartMove(float* values, float move);
// One frame of the cabin: `fraction` is the beat position's fraction, or -1 when beats are not tracked.
void cabinAirStep(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing,
                  float fraction);
void cabinAirLive(float* values, std::uint32_t count, std::span<const float> wave, std::int32_t stride,
                  std::span<const float> bands, double beat, bool beatLive, bool onset, float dt,
                  const Framing& framing);

}  // namespace lum
