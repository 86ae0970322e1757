#pragma once
// The chest on the sand and its lid's hinge. While music plays a strong onset flips the lid open with a snap and
// it falls shut again after a moment, ringing on the chest; in a quiet tank the lid now and then lifts a little
// on its own and settles back slowly.
#include <cstdint>

#include "places/vol1/aquarium/GoldfishRecords.h"

namespace lum {

struct AquariumChest {
  explicit AquariumChest(std::uint32_t seed);

  // Advances the lid one frame and rebuilds its transform; `playing` is the goldfish school's.
  void stepLid(float dt, const TankMusic& music, bool playing);

  TankTransform chest = kTankIdentity;
  TankTransform lid = kTankIdentity;
  TankTransform lidBefore = kTankIdentity;
  std::uint32_t random = 1;
  float angle = 0;  // radians, 0 shut
  float angularSpeed = 0;
  float goal = 0;
  float openTimer = -1;  // seconds since the lid was sent up; -1 when not timing
  float hold = 0;
  bool snappy = false;
  double clock = 0;
  double lastOpening = -1e9;
  float peekCountdown = 0;

 private:
  void placeLid();
};

}  // namespace lum
