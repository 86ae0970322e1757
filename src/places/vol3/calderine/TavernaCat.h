#pragma once
// The terrace's cat: it sits at home on the terrace wall and grooms now and then; when a plate is about to come
// near it, it leaps down and runs off the terrace; it comes back along the wall only when dared and when its
// whole way home is clear of plates for the next three seconds.
#include <cstdint>

#include "places/vol3/calderine/TavernaThrows.h"

namespace lum {

// What the cat reads of the frame besides the plates: the music time, for its log the bar counter and the
// donkey's quiet state.
struct CatMoment {
  double musicTime = 0;
  std::uint32_t bar = 0;
  std::uint32_t donkeyQuiet = 0;
};

class TavernaCat {
 public:
  enum State : std::uint32_t { kHome = 0, kRunningOff = 1, kAway = 2, kComingHome = 3, kSettling = 4 };

  explicit TavernaCat(std::uint32_t groomSeed = 0) : groomCounter_(groomSeed) {}

  // While the cat is away a dare, once made, stands; in every other state it is cleared.
  void dare(bool dared);
  // One unpaused frame: rows 81 to 83.
  void step(const CatMoment& moment, const TavernaThrows& throws, TavernaUniforms& block);

  State state() const { return state_; }
  std::uint32_t trips() const { return trips_; }
  bool dared() const { return dare_; }

 private:
  bool threatened(double musicTime, double secondsAlong, const TavernaThrows& throws,
                  const TavernaUniforms& block) const;
  void begin(State state, double musicTime);
  void leap(const TerracePoint& from, double musicTime);
  void groom(double musicTime, float& groomTime);

  State state_ = kHome;
  double stateStart_ = 0;
  TerracePoint leapOrigin_{};
  float distance_ = 0;
  std::uint32_t trips_ = 0;
  bool dare_ = false;
  double lastGroom_ = -1e9;
  double nextGroom_ = 2.0;
  std::uint32_t groomCounter_;
};

}  // namespace lum
