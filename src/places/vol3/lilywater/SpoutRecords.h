#pragma once
// The records Lilywater shares with its shaders: the state block rewritten every frame, one nozzle's launch
// record, the droplet census, one splash on the water and one patch's tessellation factors.
#include <array>
#include <cstdint>

namespace lum {

inline constexpr std::uint32_t kSpoutDroplets = 48000;
inline constexpr std::uint32_t kSpoutSplashes = 48;
inline constexpr std::uint32_t kSpoutGridCells = 48;
inline constexpr std::uint32_t kSpoutPatches = kSpoutGridCells * kSpoutGridCells;
inline constexpr float kSpoutGridHalf = 26.0f;
inline constexpr float kSpoutCell = 1.0833334f;  // 52 / 48
inline constexpr float kSpoutFocal = 1.55f;
inline constexpr std::uint32_t kSpoutLargestFactor = 28;

// Where one nozzle launches this frame's water: from (x, y, z) along (dirX, dirY, dirZ) at `speed`, scattered by
// `spread`.
struct SpoutNozzle {
  float x = 0, y = 0, z = 0;
  float dirX = 0, dirY = 0, dirZ = 0;
  float speed = 0, spread = 0;
};
static_assert(sizeof(SpoutNozzle) == 32);

struct SpoutState {
  std::array<float, 3> eye{}, right{}, up{}, forward{};
  float focal = kSpoutFocal;
  float time = 0;
  float dt = 0;
  float burstProgress = 1;
  std::array<float, 2> gridOrigin{};
  float gridHalf = kSpoutGridHalf;
  std::uint32_t gridCells = kSpoutGridCells;
  std::uint32_t nozzleCount = 0;
  std::uint32_t launchFirst = 0;
  std::uint32_t launchCount = 0;
  std::uint32_t frameSeed = 0;
  std::array<SpoutNozzle, 16> nozzles{};
};
static_assert(sizeof(SpoutState) == 608);

struct SpoutCensus {
  std::uint32_t alive = 0, dead = 0;
};
static_assert(sizeof(SpoutCensus) == 8);

// A splash where a droplet fell back: time 0 or less marks an empty entry.
struct SpoutSplash {
  float x = 0, z = 0, time = 0, strength = 0;
};
static_assert(sizeof(SpoutSplash) == 16);

// Four edge factors (left, top, right, bottom) then the two inside factors, as half floats.
using SpoutPatchFactors = std::array<std::uint16_t, 6>;
static_assert(sizeof(SpoutPatchFactors) == 12);

}  // namespace lum
