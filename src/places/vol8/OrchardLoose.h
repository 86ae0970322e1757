#pragma once
// The loose things of the orchard: apples fallen from the trees, which drop, bounce, roll on the grass and rest,
// and leaves torn by the wind, which flutter and sink on the moving air until they leave the orchard. Both live
// in fixed pools of slots, reuse the oldest slot when the pool is full, and are converted every frame into small
// records the graphics draw.
#include <array>
#include <cstdint>
#include <span>

#include "places/vol8/OrchardWeather.h"

namespace lum {

// What the graphics draw of one slot: position and size (zero for an empty slot) and the turn as axis and angle.
struct OrchardLooseRecord {
  float x = 0, y = 0, z = 0, size = 0;
  float axisX = 0, axisY = 1, axisZ = 0, angle = 0;
};
static_assert(sizeof(OrchardLooseRecord) == 32);

struct OrchardLooseBody {
  double x = 0, y = 0, z = 0;
  double vx = 0, vy = 0, vz = 0;
  std::array<double, 4> orientation = {1, 0, 0, 0};  // unit quaternion w, x, y, z
  std::array<double, 3> spin{};  // radians a second about the world's axes
  double size = 0;  // an apple's radius or a leaf's size
  bool active = false;
  bool resting = false;
  std::uint64_t stamp = 0;  // the world's counter when the slot was filled

  // Turns the orientation by the spin over `h` seconds.
  void turn(double h);
  bool finite() const;
  OrchardLooseRecord record() const;
};

struct OrchardFallenApple : OrchardLooseBody {
  OrchardFallenApple() { size = 0.04; }
  void step(double dt);
};

struct OrchardTornLeaf : OrchardLooseBody {
  OrchardTornLeaf() { size = 0.07; }
  // A fresh leaf on the crown's surface of the tree of a cell; `count` the world's leaves torn so far.
  void start(int column, int row, std::uint64_t count, std::uint32_t seed);
  void step(const OrchardWind& wind, double dt);
};

// The slot to fill: the first inactive one, else the oldest.
template <typename Body>
Body& chooseSlot(std::span<Body> slots) {
  Body* oldest = &slots.front();
  for (Body& slot : slots) {
    if (!slot.active) return slot;
    if (slot.stamp < oldest->stamp) oldest = &slot;
  }
  return *oldest;
}

}  // namespace lum
