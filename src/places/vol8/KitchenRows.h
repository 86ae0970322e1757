#pragma once
// The kitchen on Thanksgiving morning: rain on the farmhouse window drawn from ten lanes of drops and a wetness
// that gathers with the music, and the room lit and moved by the beat, the sections and the bands. Both rows keep
// their memory in their own value arrays.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

// The hearing's section while the kitchen's hearing runs, else none.
extern thread_local const std::int32_t* kitchenHeard;

ScreenBox kitchenRainBox(const Framing& framing, float aspect, float pad);
// The window's 62 values: wetness, ten lanes of a clock and three drop stamps, and the lanes' own memory.
void kitchenRainLive(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                     const Framing& framing);
// Light `light` (0..9) of pattern `pattern` (taken modulo 8) on beat `beat`.
float kitchenLightPattern(std::int32_t pattern, std::int32_t beat, std::int32_t light);
// The room's 64 values: pattern lights, centre spots, bursts, flares, a rocker, a pendulum and their memory.
void kitchenRoomLive(float* values, std::uint32_t count, std::span<const float> wave, std::int32_t stride,
                     std::span<const float> bands, double phase, bool live, bool onset, float dt,
                     const Framing& framing);

}  // namespace lum
