#pragma once
// The sheep and dogs of the valley: every sheep the place will show, in flocks that each live in one walled
// meadow, the home flock near the middle of the view first, and two sheepdogs around it. Built from the land's
// cell hash alone, so the same in every run, then redrawn from the run's seed unless repeatable seeds are on.
// Fixed arrays built in place: the land never allocates once made.
#include <array>
#include <cstdint>

#include "places/vol4/ValleyBandFollower.h"

namespace lum {

struct ValleySheep {
  std::int32_t cellI = 0, cellJ = 0;  // the meadow's cell
  float homeX = 0, homeZ = 0;  // the flock's centre when placed
  float offsetX = 0, offsetZ = 0;  // the position less the home
  float size = 0;
  float x = 0, z = 0;
  float velocityX = 0, velocityZ = 0;
  float heading = 0;
  float headUp = 0;
  std::uint32_t id = 0;
  std::int32_t flock = 0;
  std::uint8_t home = 0;  // one of the home flock
  float walkPhase = 0;
  double bleat = 0;
};

struct ValleyDog {
  std::int32_t cellI = 0, cellJ = 0;
  float x = 0, z = 0;
  float velocityX = 0, velocityZ = 0;
  float heading = 0;
  float walkPhase = 0;
  float angle = 0;  // where the dog stands around the home flock
  float side = 0;  // +1 or -1
  double dash = 0, dashCooldown = 0;
  float sit = 0;
  std::uint32_t id = 0;
};

struct ValleyFlock {
  std::int32_t cellI = 0, cellJ = 0;
  float homeX = 0, homeZ = 0;
  float x = 0, z = 0;
  float velocityX = 0, velocityZ = 0;
  float size = 0;
  // Which third of the band levels moves the flock sideways, forwards and in pulses: a permutation of 0, 1, 2.
  std::int32_t sideBand = 0, forwardBand = 0, pulseBand = 0;
  float heading = 0;
  float sideSign = 0, forwardSign = 0, pulseSign = 0;
  float pulse = 0, pulseSpeed = 0;
};

// A plane as the animals see it: on the ground at (x, z), and its height plus 16.
struct ValleyLookPoint {
  float x = 0, z = 0, height = 0;
};

struct ValleyLand {
  static constexpr std::int32_t kSheep = 384;
  static constexpr std::int32_t kDogs = 2;
  static constexpr std::int32_t kFlocks = 128;
  static constexpr std::int32_t kLookPoints = 2;

  std::array<ValleySheep, kSheep> sheep{};
  std::int32_t sheepCount = 0;
  std::int32_t homeCount = 0;  // the first sheep form the home flock
  std::array<ValleyDog, kDogs> dogs{};
  std::int32_t dogCount = 0;
  std::array<ValleyFlock, kFlocks> flocks{};
  std::int32_t flockCount = 0;
  std::int32_t kickCount = 0;
  float ringRadius = 0;  // how far round the home flock the dogs run
  std::array<ValleyLookPoint, kLookPoints> lookPoints{};
  std::int32_t lookPointCount = 0;
  std::int32_t onsetCount = 0;
  ValleyBandFollower lowLevel, midLevel, highLevel;

  // The dogs round the home flock, the flocks pushed and breathing with their bands, and every sheep following
  // its flock, fleeing the dogs and looking up at low planes and new sounds. Nothing moves while paused or in a
  // step of no time; a step counts at most a tenth of a second.
  void step(float low, float mid, float high, bool onset, bool kick, bool sectionChanged, double dt, bool paused);
  // Moves one animal or flock `dt` seconds under `push`, turned back by the walls of its own meadow: it never
  // ends nearer than `margin` to them unless it stood nearer still.
  static void moveWithinField(std::int32_t cellI, std::int32_t cellJ, float margin, float& x, float& z,
                              float& velocityX, float& velocityZ, float pushX, float pushZ, float dt);
};

namespace valley {

// Fills an empty land with the layout the land's hash gives.
void buildLand(ValleyLand& land);
// Redraws the flocks' traits and shifts, the sheep's headings and steps, and the dogs' places from `seed`.
void reseedLand(ValleyLand& land, std::uint32_t seed);

}  // namespace valley
}  // namespace lum
