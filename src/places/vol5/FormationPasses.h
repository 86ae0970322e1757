#pragma once
// The formation's departures and the jets that pass it. When the music has been silent for three seconds the
// formation leaves, on every second departure in a burst with its two halves splitting sideways and climbing.
// Now and then, after five of the music's moves, other jets pass: a high pass of three going away ahead, or a
// low pass of four crossing in front, alternating sides.
#include <array>
#include <cstdint>

namespace lum {

struct FormationDeparture {
  std::int32_t departures = 0;
  bool leaving = false;
  double departureClock = -1;
  double burstOffset = 0, burstSpeed = 0;

  // One moving frame, with the approach's flying flag and seconds of quiet.
  void step(bool flying, double quiet, double dt);
};

// Where a passing jet is: x to the right and z ahead in the ground plane, its height, and its kind (1 a high
// pass's lead, 2 a wing or a low pass's jet, 0 an empty slot).
struct PassingJet {
  double x = 0, z = 0, height = 0;
  float kind = 0;
};

// The pass as the frame record carries it: its direction, its reach (1400 high, 420 otherwise), its fade and
// its four jets.
struct PassSight {
  double directionX = 0.06982913, directionZ = 0.99755895;
  double reach = 420;
  double fade = 0;
  std::array<PassingJet, 4> jets{};
};

struct FormationPass {
  static constexpr std::int32_t kHigh = 1, kLow = 2;

  std::int32_t passKind = 0;
  std::int32_t passCount = 0;
  std::int32_t movesSincePass = 0;
  double passClock = 0;

  // One moving frame, with whether a move was heard and the approach's seconds of quiet.
  void step(bool moveHeard, double quiet, double dt);
  PassSight sight() const;
  double length() const { return passKind == kHigh ? 40 : 26; }
};

}  // namespace lum
