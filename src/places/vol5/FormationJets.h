#pragma once
// Jets showing off: a jet whose band has been quiet for seven seconds leaves its station, climbs 70 metres,
// moves out to one side and 240 metres ahead, and flies manoeuvres of its own there until its band has been loud
// again for a second; then it flies back in. At most two jets are out, one at a time travels out or back, and
// manoeuvres of different jets start at least 1.6 seconds apart. Each jet flies a small flight model in the
// vertical plane: its airspeed about 220 m/s, its flight-path angle, and how far ahead and above its station.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

// A manoeuvre's pose at a share of its length.
struct ManoeuvrePose {
  double pitchRate = 0, thrust = 0, extraPitch = 0, roll = 0, sideOffset = 0, upOffset = 0;
  double minSpeed = 95;
};

struct FormationJets {
  static constexpr int kJets = 8;
  static constexpr int kManoeuvres = 11;
  static constexpr double kCruise = 220;

  std::array<double, kJets> quietClock{}, loudClock{};
  std::array<bool, kJets> out{};
  std::array<double, kJets> outBlend{}, ahead{}, above{}, speedOffset{}, pitch{};
  std::array<double, kJets> manoeuvreClock{-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<double, kJets> settleClock{}, smokeOff{};
  std::array<std::int32_t, kJets> manoeuvreCount{}, side{};

  // One frame: the eight groups' levels, and whether the gate is open (the formation settled, in music and not
  // looping); with the gate shut every jet that is out comes back.
  void step(std::span<const float, kJets> levels, bool gate, double dt);

  bool inTransit(int jet) const;
  bool inTransitBesides(int jet) const;
  bool allSteady() const;

  static double manoeuvreLength(int type);

 private:
  void fly(int jet, double targetAhead, double targetAbove, double h);
};

ManoeuvrePose formationManoeuvre(int type, double x);

}  // namespace lum
