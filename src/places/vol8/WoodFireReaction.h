#pragma once
// How one frame of the follower's events acts on the hearth: a kick's breath lands on a log and puffs the kettle,
// a pop jets from a spot that was not one of the last two, chestnuts hop and split, a strong kick knocks the
// kettle lid, a new note colours the next cone; then the hearth steps. What it keeps is what the spark and gas
// passes read: the jet's spot and strength, and the bursts of sparks owed.
#include <array>
#include <cstdint>

namespace lum {

class WoodFireFollower;
class WoodFireHearth;
struct WoodFireSpot;

struct WoodFireReaction {
  void react(const WoodFireFollower& follower, double dt, WoodFireHearth& hearth,
             const std::array<WoodFireSpot, 10>& spots);

  std::int32_t breathSpot = -1;
  std::uint32_t breathCount = 0;
  std::int32_t popSpot = -1, popSpotBefore = -1;
  std::uint32_t pops = 0, hops = 0, notes = 0;
  float popBurst = 0;
  std::int32_t jetSpot = 0;
  float popSize = 0;
  float jetTimer = 0, jetStrength = 0;
  float breathBurst = 0;

 private:
  void breathe(float breath, WoodFireHearth& hearth, const std::array<WoodFireSpot, 10>& spots);
  void popAt(const WoodFireFollower& follower, WoodFireHearth& hearth, const std::array<WoodFireSpot, 10>& spots);
  void hop(float strength, WoodFireHearth& hearth);
  static void knock(float knock, WoodFireHearth& hearth);
};

}  // namespace lum
