#pragma once
// The carnival stall's plain records: one drawn thing (80 bytes, as the stall's pipelines read it) and one
// piece on the shelves (a milk bottle, a hinged target, a plate or a cup).
#include <cstdint>

#include "physics/PhysicsRecords.h"

namespace lum {

// A unit shape's point q lands at position + q.x × axisX + q.y × axisY + q.z × axisZ: the axes carry the size.
struct CarnyInstance {
  Vec3f axisX;
  float material = 0;  // the kind of surface
  Vec3f axisY;
  float finish = 0;
  Vec3f axisZ;
  float glow = 0;
  Vec3f position;
  float bulbIndex = -1;  // 0 to 56 for a bulb
  Vec3f colour;
  float look = 0;  // a per-piece value
};
static_assert(sizeof(CarnyInstance) == 80);

enum class CarnyKind : std::int32_t { bottle = 0, target = 1, plate = 2, cup = 3 };

struct CarnyPiece {
  CarnyKind kind = CarnyKind::bottle;
  std::uint32_t body = 0;  // 0 while it has none
  Vec3f home;
  Vec3f homeAxes[3];
  Vec3f colour;
  float look = 0;
  std::int32_t pyramid = -1;  // 0 to 2 for a bottle
  bool whole = true;  // false while a plate or cup lies broken
  double brokenTime = 0;
  std::uint32_t hinge = 0;  // a target's hinge to the middle shelf
  double downTime = 0;  // seconds a target has lain knocked back
  bool raising = false;  // a target's motor is raising it
};

// What the stall hears of one frame.
struct CarnyHeard {
  float low = 0;  // mean band levels of the lowest, middle and highest third of the bands
  float middle = 0;
  float high = 0;
  bool kick = false;
  bool onset = false;
  float tempo = 0;  // beats a minute; 0 or less when none
};

// Where the dancer is: on show or not, how visible, and its place across its floor (−1 to 1).
struct CarnyVisitor {
  bool shown = false;
  float visibility = 0;
  float across = 0;
};

enum class CarnyToss : std::int32_t { ball = 0, ring = 1, dart = 2 };

struct CarnyThrow {
  std::uint32_t body = 0;
  CarnyToss kind = CarnyToss::ball;
  double age = 0;
};

// A flying piece of a broken plate or cup.
struct CarnyShard {
  std::uint32_t body = 0;
  bool fromPlate = false;
  std::int32_t index = 0;  // which shard of its set
  Vec3f colour;
  float look = 0;
  double age = 0;
};

// A band's loudest recent level, falling back slowly so that the level over it reads as a share.
struct CarnyPeakFollow {
  double timeConstant = 12;
  double floor = 0;
  double peak = 0;
};

// Instanced copies of one shape: copy k reads instance firstInstance + k.
struct CarnyDraw {
  std::uint32_t first = 0;  // the shape's first vertex
  std::uint32_t count = 0;  // and its vertex count
  std::uint32_t firstInstance = 0;
  std::uint32_t instanceCount = 0;
};
static_assert(sizeof(CarnyDraw) == 16);

enum class CarnyVisit : std::int32_t { away = 0, walking = 1, falling = 2, resting = 3 };

}  // namespace lum
