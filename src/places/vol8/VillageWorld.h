#pragma once
// The model village under the tree: a toy train circling its track at the beat's pace and puffing on kicks, a
// skater on the mirror pond steered by the melody, three groups of hung ornaments that bass attacks set swaying
// and three gentle sways on the beat. It starts once music has been heard a moment and winds down after a quiet
// spell. Lengths in centimetres, times in seconds.
#include <array>
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

// A level that follows a mean against a peak that decays with time `decay` and never falls below `floor`.
struct VillageFollower {
  double decay = 8, floor = 0.0001, peak = 0.0001;
  double take(double mean, double h);
};

struct VillagePuff {
  double x = 0, height = 0, z = 0, age = 0, strength = 0, driftX = 0, driftZ = 0;
  bool alive = false;
};

struct VillagePuffs {
  std::array<VillagePuff, 6> slots{};
  std::uint32_t made = 0;
  double sinceLast = 1000;
  void step(double position, bool kick, double kickStrength, bool music, double h);
};

struct VillageSways {
  std::array<VillageFollower, 3> followers{};
  std::array<double, 3> smoothed{}, sway{};
  void step(std::span<const float> bands, double beats, bool music, double h);
};

struct VillageSkater {
  double x = 0, z = 0, heading = 0.6, speed = 0, turnRate = 0, lean = 0, noteCentre = 0;
  bool hasCentre = false;
  void step(bool voiced, double note, double swell, bool music, double h);
};

struct VillageSwings {
  std::array<double, 3> x{}, z{}, vx{}, vz{}, angle{}, pushX{}, pushZ{};
  double smoothedBass = 0;
  bool gate = false;
  void step(double bass, double swell, bool music, double h, std::uint32_t& random);
  void keepClear();
};

struct VillageWorld {
  static constexpr double kTrack = 282.7433388230814;  // a circle of radius 45

  VillageFollower loudness{20.0, 0.0002, 0.0002};
  double sounding = 0, quiet = 0;
  bool music = false;
  double level = 0;
  VillageFollower bass{8.0, 0.0001, 0.0001};
  double bassLevel = 0;
  double swell = 0;
  double position = 0, speed = 0, wheel = 0;
  VillagePuffs puffs;
  VillageSways sways;
  VillageSkater skater;
  VillageSwings swings;
  std::uint32_t random = 1;

  void seed(std::uint32_t seed, std::uint32_t& variant);
  void step(std::span<const float> bands, double dt, double rate, double beats, bool kick, double kickStrength,
            bool voiced, double note);
  void writeValues(std::uint32_t variant, float* values, std::uint32_t count) const;
};

struct VillageHeard {
  VillageWorld* world = nullptr;
  double dt = 0, rate = 0, beats = 0;
  bool kick = false;
  double kickStrength = 0.8;
  bool voiced = false;
  double note = 0;
  std::uint32_t variant = 1;
  mutable bool ran = false;
};

// The village's record while its hearing runs, else none.
extern thread_local const VillageHeard* villageHeard;

void villageLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing);

}  // namespace lum
