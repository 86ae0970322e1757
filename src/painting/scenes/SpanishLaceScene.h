#pragma once
// The Spanish lace: two candle flames and a fan lying on the table that opens on the music's attacks as far as
// it can without leaving the table or touching a candle; and a spinning top that spins while music plays, stands
// up as it spins, falls over in silence, wobbles, and hops on kicks and onsets.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

ScreenBox spanishLaceFlameBox(const Framing& framing, float aspect, float pad);
ScreenBox spanishLaceFlameReach(const Framing& framing, float aspect, float pad);
void spanishLaceFlameLive(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                          const Framing& framing);
// Six values: how far the fan is open, the half-angle and side it may open to, and three levels.
void spanishLaceWedgeStep(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                          const Framing& framing);
// The largest clear opening: its half-angle and side (+1 or -1).
struct WedgeOpening {
  float halfAngle = 0;
  float side = 1;
};
WedgeOpening spanishLaceWedgeOpening(const Framing& framing);

ScreenBox spanishLaceTopBox(const Framing& framing, float aspect, float pad);
void spanishLaceTopLive(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                        const Framing& framing);
void spanishLaceTopFullLive(float* values, std::uint32_t count, std::span<const float> wave, std::int32_t channels,
                            std::span<const float> bands, double beat, bool beatLive, bool onset, float dt,
                            const Framing& framing);
// Eighteen values: spin, precession, tilt, the hop, the levels and the wobble.
void spanishLaceTopStep(float* values, std::uint32_t count, std::span<const float> bands, float dt, bool onset);

}  // namespace lum
