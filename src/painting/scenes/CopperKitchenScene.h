#pragma once
// The copper kitchen: a flame on the stove (thing 9) leaning and flickering with the middle and high bands, and
// a kettle (thing 1) rocking with the bass while its steam swells with the whole spread of the bands.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

ScreenBox copperKitchenFlameBox(const Framing& framing, float aspect, float pad);
// Seven values: the lean and its speed, the high glow, the slow level and three running peaks.
void copperKitchenFlameLive(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                            const Framing& framing);
ScreenBox copperKitchenKettleBox(const Framing& framing, float aspect, float pad);
ScreenBox copperKitchenKettleReach(const Framing& framing, float aspect, float pad);
void copperKitchenKettleFullLive(float* values, std::uint32_t count, std::span<const float> wave, std::int32_t channels,
                                 std::span<const float> bands, double beat, bool beatLive, bool onset, float dt,
                                 const Framing& framing);
// The rock: a spring following a swing of the bass level once every 1.6 s.
void copperKitchenKettleRock(float* values, std::uint32_t count, std::span<const float> bands, float dt);
// The steam's level, strength and presence and its two phases.
void copperKitchenKettleSteam(float* values, std::span<const float> bands, float h);
// The mean of band sevenths `from` up to, not including, `to`.
float bandSevenths(std::span<const float> bands, int from, int to);

}  // namespace lum
