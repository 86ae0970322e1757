#pragma once
// The plain records the skating pond's parts share: what a frame heard, the skaters' levels, a blade, a spray
// particle, a cut laid into the ice and the learner seen as an obstacle.
#include <cstdint>

namespace lum {

// What the pond takes from a frame's hearing.
struct PondHearing {
  double step = 0;
  float bass = 0, mids = 0, treble = 0;
  float loudness = 0;
  float centroid = 0;
  bool kick = false, onset = false;
  std::int32_t section = 0;
  bool melodyOn = false, voiced = false;
  float note = 0;
  double beatRate = 0;
};

struct PondLevels {
  float bass = 0, mids = 0, treble = 0;
  float loudness = 0;
  float bassSlow = 0;
  float trebleSlow = 0;
  float midsSlow = 0;
  std::uint8_t quiet = 1;
  float quietSeconds = 0;
  float sinceKick = 99;
};

// One skate: its offset from the skater's centre (side measured outward), its lift, where it stands and points,
// and the same as they were when the last cut was laid.
struct SkaterBlade {
  float side = 0.08f, forward = 0, lift = 0;
  std::uint8_t onIce = 1;
  float position[2] = {0, 0};
  float angle = 0;
  std::uint8_t wasOnIce = 1;
  float lastPosition[2] = {0, 0};
};

struct IceSpray {
  float position[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  float size = 0;
  std::uint8_t live = 0;
};

// A line (or, with both ends equal, a spray mark) laid into the ice's kept layer; 48 bytes as the cut kernel
// reads them.
struct IceCut {
  float from[2] = {0, 0};
  float to[2] = {0, 0};
  float width = 0;
  float depth = 0;
  float frost = 0;
  float spare = 0;
  float pixels[4] = {0, 0, 0, 0};  // left, top, width, height in the layer
};
static_assert(sizeof(IceCut) == 48);

// The learner as the skaters keep clear of it: a disc behind and one ahead on the ice, and its box on the view.
struct LearnerObstacle {
  std::uint8_t active = 0;
  float behindCentre[2] = {0, 0};
  float behindRadius = 0;
  float aheadCentre[2] = {0, 0};
  float aheadRadius = 0;
  float screenBox[4] = {0, 0, 0, 0};

  bool blocks(float x, float z, float heading, float halfWidth, float halfLength, float discMargin,
              float screenMargin) const;
  bool nearestFree(float x, float z, float heading, float halfWidth, float halfLength, float discMargin,
                   float screenMargin, float& outX, float& outZ) const;
};

// The pixel rectangle of the ice layer a cut from (x0, z0) to (x1, z1) of that width can touch; false when an
// end lies behind the eye or the rectangle misses the layer.
bool iceCutPixels(IceCut& cut);

}  // namespace lum
