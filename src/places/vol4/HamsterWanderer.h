#pragma once
// The hamster that wanders the cage floor: it walks a fixed path between its nest (spot 0), the water bottle
// where it rears up (spot 1) and the food bowl (spot 3), sniffs, nests, chews and drops pellets there in time
// with the music, and tilts its head with the melody. A plain value stepped by the cage.
#include <array>
#include <cstdint>

namespace lum {

struct HamsterHeard;

struct HamsterPellet {
  float travel = 0;
  float x = 0;
  float size = 0;
  bool live = false;
};

struct HamsterWanderer {
  float pathPos = 0;  // distance along the path from the nest
  int targetSpot = 0;  // 0, 1 or 3
  float heading = -1.5707963f;
  double strideCount = 0;
  float walking = 0;
  double arrivedAt = 0;  // beats
  std::uint32_t rng = 0;  // xorshift state; 0 with fixed seeds, when every choice is the plain one
  float waitBeats = 32;
  bool arrivedSet = false;
  int lastSection = 0;
  float sniff = 0;
  float chew = 0;
  float nesting = 0;
  float alert = 0;
  float pose = 0;
  float rearing = 0;
  bool melodyStarted = false;
  float melodyCentre = 60;
  float tilt = 0;
  std::array<HamsterPellet, 4> pellets{};

  // `away` is true while the wheel hamster is off its wheel (a new section or a dash).
  void step(const HamsterHeard& heard, bool away);
  bool atSpot(int spot) const;

 private:
  // What it does at the spot it has reached: sniffing, nesting, chewing, pellets, rearing, the head's tilt and
  // the pose they make.
  void settle(const HamsterHeard& heard, bool away, bool active);
  // Fills the first free pellet; none when all four are rolling.
  void dropPellet(double beats);
};

// The path's points on the cage floor; a spot's distance along the path and the way it faces there.
struct HamsterFloorPoint {
  float x;
  float z;
};
HamsterFloorPoint wandererPathPoint(float pathPos);
float spotPosition(int spot);
float spotFacing(int spot);

}  // namespace lum
