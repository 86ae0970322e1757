#pragma once
// The window seat on a snowy evening: a cat watching the birds at the feeder beyond the glass. Birds come to five
// perches when a quarter of the bands jumps, stay a dozen beats and leave, one by one when the music stops; the cat
// turns its head to the newest bird, breathes with a two-beat swell, and its own clocks run while music plays and
// for a while after it stops. Everything lives in the row's 62 values.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

ScreenBox windowSeatBox(const Framing& framing, float aspect, float pad);
ScreenBox windowSeatRestBox(const Framing& framing, float aspect, float pad);
ScreenBox windowSeatPaintedBox(const Framing& framing, float aspect, float pad);
float windowSeatPaintedAspect(const Framing& framing);

// The clocks, the two-beat swell and the birds, each of which stops at a short array or an unusable step.
void windowSeatClocks(float* values, float mean, float centre, bool loud, float dt, float limit);
void windowSeatSwell(float* values, std::uint32_t count, std::span<const float> bands, double phase, bool live,
                     float dt);
void windowSeatBirds(float* values, std::uint32_t count, std::span<const float> bands, double phase, bool live,
                     float dt, const Framing& framing);
void windowSeatLive(float* values, std::uint32_t count, std::span<const float> wave, std::int32_t stride,
                    std::span<const float> bands, double phase, bool live, bool onset, float dt,
                    const Framing& framing);

}  // namespace lum
