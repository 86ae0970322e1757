#pragma once
// The plunge: water under a diver's board whose level, eight running waves, a plunge now and then on a swell of
// the music and a swing kicked on the beats live in 21 values.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

ScreenBox plungeLiveBox(const Framing& framing, float aspect, float pad);
ScreenBox plungeLiveReach(const Framing& framing, float aspect, float pad);
void plungeLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing);
void plungeFullLive(float* values, std::uint32_t count, std::span<const float> wave, std::int32_t channels,
                    std::span<const float> bands, double beat, bool beatLive, bool onset, float dt,
                    const Framing& framing);
// The level and its peak, the eight wave phases, then the plunges.
void plungeLevel(float* values, std::span<const float> bands, float dt);
void plungeWavePhases(float* phases, float dt);
// A plunge fires on a swell after 4 s of music, at most once in 1.05 s, with a seed from the levels.
void plungeEvents(float* values, std::span<const float> bands, float dt);
// A damped pendulum of 1.43 s kicked as the beat clock wraps, never swinging past 0.349 radians.
void plungeSwing(float* values, std::span<const float> bands, double beat, bool beatLive, float dt);

}  // namespace lum
