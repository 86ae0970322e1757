#pragma once
// The derrick on Ze Zero's quay: a boom swinging between where it picks a load up and where it sets it down, the
// load hanging from its cable like a pendulum, and a cart that carries each load away and comes back; ten
// phases, a step a beat, or without a beat at a pace of the loudness stepping on onsets.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

ScreenBox laBocaDerrickReach(const Framing& framing, float aspect, float pad);
void laBocaDerrickLive(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                       const Framing& framing);
void laBocaDerrickFullLive(float* values, std::uint32_t count, std::span<const float> wave, std::int32_t channels,
                           std::span<const float> bands, double beat, bool beatLive, bool onset, float dt,
                           const Framing& framing);
// The kind of load (0..2) the counter's load is: a hash of the counter alone.
int laBocaLoadKind(float counter);

}  // namespace lum
