#pragma once
// The terrace's plates: thrown every second beat and on strong kicks by one of three throwers (the drums'
// balance chooses which), worked out at the moment of the throw into five rows of the block: where the plate
// strikes the wall, whether it bounces back and where its shards rest, and whether it breaks the amphora. The
// same flight is replayed here to tell the cat and the donkey where a plate is dangerous.
#include <array>
#include <cstdint>

#include "places/vol3/calderine/TavernaUniforms.h"

namespace lum {

using TerracePoint = std::array<float, 3>;

// The amphora's times in music seconds: a break that is coming (-1 none), when it broke and when it stood up
// again. It is down at time t while broken <= t < stood up.
struct AmphoraTimes {
  double pending = -1;
  double broken = -1e9;
  double stoodUp = -1e9;
  bool downAt(double t) const { return broken <= t && t < stoodUp; }
};

// What a throw reads of the place at its moment.
struct ThrowMoment {
  double musicTime = 0;
  float pitch = -1;  // the melody's note, -1 without one
  float smoothLoud = 0;
};

class TavernaThrows {
 public:
  TavernaThrows(std::uint32_t counter, bool log) : counter_(counter), log_(log) {}

  // Every unpaused frame: the kick, low-mid and high-mid onsets into the first lane, twice the hats into the second.
  void gather(float kick, float lowMid, float highMid, float hat);
  // A frame's throws: one each time the beats pass a new pair, and one on a strong kick when no plate flies and
  // the last throw is more than 0.6 s old.
  void hear(double beats, bool kickEvent, float kickStrength, const ThrowMoment& moment, TavernaUniforms& block);
  // Throws one plate now; answers its slot.
  std::size_t throwPlate(bool kick, const ThrowMoment& moment, TavernaUniforms& block);

  bool plateInFlight(double musicTime, const TavernaUniforms& block) const;
  // Whether a plate endangers the point at music time `time`: in flight or bouncing within 0.9, or its shards
  // landing within 1.4 over the 0.8 s after they come to rest.
  bool danger(const TerracePoint& point, float time, const TavernaUniforms& block) const;

  AmphoraTimes& amphora() { return amphora_; }
  const AmphoraTimes& amphora() const { return amphora_; }
  std::uint32_t counter() const { return counter_; }
  double lastThrow() const { return lastThrow_; }

 private:
  float balance();
  void findAmphoraHit(std::size_t slot, double musicTime, TavernaUniforms& block);

  std::uint32_t counter_;
  bool log_;
  double lastThrow_ = -1e9;
  double lastPair_ = 0;
  std::array<float, 2> gathered_{};
  std::array<float, 2> smoothed_{};
  AmphoraTimes amphora_;
};

// Where the plate of `slot` is `c` seconds after its throw: on its arc to the wall, then bouncing back.
TerracePoint platePosition(const TavernaUniforms& block, std::size_t slot, float c);

}  // namespace lum
