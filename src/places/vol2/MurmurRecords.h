#pragma once
// The records the murmuration's processor side hands its kernels, and the sizes it settles for them: the grid
// the birds are counted into and the flock picture they are splatted onto.
#include <cstdint>

#include "render/Geometry.h"

namespace lum {

// A region the flock is drawn to this frame, in flock space (x scaled by the wider of the picture's sides).
struct MurmurLobe {
  float x = 0, y = 0, vx = 0, vy = 0;
  float zero = 0;
  float radius = 0;
  float weight = 1;
  float spare[3] = {0, 0, 0};
};
static_assert(sizeof(MurmurLobe) == 40);

// The block every kernel of the flock reads; the kernels' own names for the fixed tuning words are in
// murmurShared.glsl.
struct MurmurParams {
  float stepDt = 0;
  float seconds = 0;
  float aspect = 1;
  float speed = 0;
  std::uint32_t birds = 0;
  std::uint32_t lobes = 0;
  std::uint32_t frame = 0;
  std::uint32_t seeding = 0;
  float turn = 1.4f, jitter = 0.1f;
  float beatPulse = 0;
  float level = 0;
  float splatFloor = 0.003f, inkPerBird = 0.42f;
  float halfFlockHeight = 0;
  float energyGain = 1;
  float wander = 0;
  std::uint32_t columns = 1, rows = 1;
  float cell = 0;
  float halfWidth = 0;
  float halfHeight = 1.05f;
  float birdRadius = 0;
  float separation = 1.6f, alignment = 1.4f, cohesion = 1.2f, lobePull = 0.55f;
  float beatX = 0, beatY = 0;
  float beatPhase = 0;
  float rippleWidth = 0.34f;
  float beatAmplitude = 0;
  float rippleSign = 0;
  float leftover = 0;
  float onsetPulse = 0;
  float onsetParity = -1;
  float onsetSign = 1;
  float kickPulse = 0;
  float strongX = 0, strongY = 0;
  float strongPhase = 0;
  float strongAmplitude = 0;
  float strongSign = 0;
  float zero[3] = {0, 0, 0};
};
static_assert(sizeof(MurmurParams) == 184);

// The uniform grid over flock space: 2 × max(aspect, 1) × 1.05 × 3.6 wide and 2.1 high, in cells of 3.5 bird
// radii enlarged until the grid has at most kMostCells (a two-level scan of 1,024-cell blocks covers it).
struct MurmurGrid {
  static constexpr std::uint32_t kMostCells = 262144;
  float birdRadius = 0;
  float cell = 0;
  float halfWidth = 0;
  std::uint32_t columns = 1;
  std::uint32_t rows = 1;
};
MurmurGrid murmurGrid(float aspect, std::uint32_t room);

// The flock picture: the picture divided each way by `divisor` (rounding halves up), at least 1 a side.
PixelSize flockPictureSize(PixelSize picture, std::uint32_t divisor);

}  // namespace lum
