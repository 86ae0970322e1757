#pragma once
// The long water: a jet whose height follows the low bands, and the water's life on the beat: two ramps over an
// eight-beat bar, a run of 94 beats after a pause of 24, three wanderers paddling a step a beat near their home
// on the bank, and a splash away from the jet on strong attacks.
#include <array>
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

ScreenBox longWaterJetBox(const Framing& framing, float aspect, float pad);
void longWaterJetLive(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                      const Framing& framing);
ScreenBox longWaterLifeBox(const Framing& framing, float aspect, float pad);
ScreenBox longWaterLifeReach(const Framing& framing, float aspect, float pad);
ScreenBox longWaterWanderersBox(const Framing& framing, float aspect, float pad);
void longWaterLifeLive(float* values, std::uint32_t count, std::span<const float> wave, std::int32_t channels,
                       std::span<const float> bands, double beat, bool beatLive, bool onset, float dt,
                       const Framing& framing);
void longWaterWanderersStep(float* values, bool newBeat, float h, const Framing& framing);
// Where the n-th splash goes (x and z from the water's place): away from the jet and out of the quadrant of the
// last one.
std::array<float, 2> longWaterSplashPlace(std::uint32_t n, int lastQuadrant, const Framing& framing);
// The water's hash of a seed: a number in 0..1.
float longWaterHash(std::uint32_t seed);

}  // namespace lum
