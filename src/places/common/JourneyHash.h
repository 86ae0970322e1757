#pragma once
// The repeatable draws of the places that travel and build (the journeys, the backhoe, the fire engines, the
// orchard): a 32-bit integer hash of a running number (a serial, an identity, a slot of a clock) plus a constant
// of the draw, so that what is drawn during the show repeats with the music.
#include <cstdint>

namespace lum {

constexpr std::uint32_t journeyHash(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return v;
}

// The hash's top 24 bits as a number in [0, 1).
constexpr float journeyUnit(std::uint32_t v) { return float(journeyHash(v) >> 8) * (1.0f / 16777216.0f); }

}  // namespace lum
