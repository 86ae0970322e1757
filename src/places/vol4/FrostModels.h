#pragma once
// Frost's three music models, each stepped once a frame from the band levels: how hard the music drives the
// frost's growth (with the kicks' bursts and the seeding of new crystals), the glow of the tunnel's lights and
// the levels of their four groups. Plain records; the effect owns one of each.
#include <array>
#include <cstdint>

namespace lum {

// Band levels as the models read them: negative levels count as 0 and levels that are not finite as 0.
struct FrostBands {
  const float* levels = nullptr;
  std::size_t count = 0;
  double at(std::size_t index) const;
  // The mean of bands [first, end); 0 for an empty range.
  double mean(std::size_t first, std::size_t end) const;
};

// The unit random number of a 64-bit seed: the first draw of the program's generator seeded with it.
double frostUnit(std::uint64_t seed);

inline constexpr float kFrostCellsWide = 1872;
inline constexpr float kFrostCellsHigh = 768;
inline constexpr double kFrostGrownCap = 4000;

struct FrostGrowth {
  double peak = 0;
  double drive = 0;
  double onsetFlash = 0;
  double credit = 0;
  double lastBeat = 0;
  double sinceCrystal = 16;
  int crystalCount = 0;
  std::uint64_t seed = 0;
  double grown = 0;
  bool crystalPending = false;
  std::array<float, 2> crystalPoint{};
  float crystalAngle = 0;
  float crystalSize = 0;

  void step(const FrostBands& bands, bool kick, bool onset, double beat, double dt);
  // The whole grow steps the drive has earned over `step` seconds, at most eight; at most six more stay owed.
  int takeSteps(double step);

 private:
  void seedCrystal();
};

struct FrostGlow {
  double glow = 0.1;
  double kickPulse = 0;
  double level = 0;
  double high = 0;
  double phase = 0;
  double peakLow = 0;
  double peakAll = 0;

  void step(const FrostBands& bands, bool kick, double drive, double dt);
};

struct FrostLights {
  double low = 0.8;
  double rise = 0.8;
  double high = 0.8;
  double kick = 0.8;
  double peakLow = 0;
  double peakRise = 0;
  double peakHigh = 0;
  double slowMid = 0;
  double kickPulse = 0;

  void step(const FrostBands& bands, bool kicked, double drive, double dt);
};

// Whether the wiper should start now: on a new section once the glass is frosted enough, or on a kick once the
// frost is heavy.
bool frostWipeDue(double grown, int section, bool kick);

// The share of each of the four groups of lights among those near the car at `tunnel` along the tunnel: a
// light hangs every 0.75 units, three in a row share a group and the groups take turns. Even shares when the
// position is not finite.
std::array<float, 4> frostGroupShares(double tunnel);

}  // namespace lum
