#pragma once
// The bog's animals: a heron wading far out, three geese grazing on the bank in the middle distance, four
// sparrows hopping on the bank near the viewer, and the flock of sparrows. Each answers the music its own way:
// the heron looks up or strikes on sections, a goose lifts its head when its part of the spectrum jumps, the
// bank sparrows hop on the kick, the presence band's onsets and alternate whole beats. Timed in beats.
#include <array>
#include <cstdint>

#include "places/vol8/CranberryFlock.h"
#include "places/vol8/CranberryRaker.h"

namespace lum {

struct CranberryHeron {
  float x = 0;
  float depth = 130.6f;
  float heading = 0;
  float stepFrom = 0;
  float targetHeading = 0;
  double nextStepBeat = 0;
  double stepProgress = 0;
  bool foot = true;
  float look = 0;
  float strike = 0;
  double lookStart = 0;
  double lookBeats = 0;
  double strikeStart = 0;
  double strikeBeats = 0;
  std::uint64_t steps = 0;
  std::uint64_t strikes = 0;
};

struct CranberryGoose {
  float homeX = 0;
  float homeZ = 0;
  float x = 0;
  float z = 0;
  float heading = 0;
  float targetHeading = 0;
  float alert = 0;
  bool headUp = false;
  float peck = 0;
  double nextPeck = -1;
  std::int32_t pecks = 0;
  float level = 0;
  float average = 0;
  double alertStart = 0;
  bool walking = false;
  float stepFromX = 0;
  float stepFromZ = 0;
  double stepStart = 0;
};

struct CranberryBankSparrow {
  float x = 0;
  float z = 0;
  float heading = 0;
  float targetHeading = 0;
  float hopProgress = 0;
  float landing = 0;
  float hopFromX = 0;
  float hopFromZ = 0;
  float hopTimer = -1;
};

struct WildlifeInput {
  double beats = 0;
  double dt = 0;
  float stir = 0;
  std::array<float, 6> levels{};
  bool kick = false;
  bool presenceOnset = false;
  std::int32_t section = 0;
  float viewHalf = 0;
};

// 46 points: the heron 0-9 (centre 10), the geese 11-14, 16-19, 21-24 (centres 15, 20, 25) and the bank
// sparrows 26-29, 31-34, 36-39, 41-44 (centres 30, 35, 40, 45).
using WildlifeFigures = std::array<FigurePoint, 46>;

class CranberryWildlife {
 public:
  CranberryWildlife() : CranberryWildlife(1) {}
  explicit CranberryWildlife(std::uint32_t seed);

  void step(const WildlifeInput& input);
  // The figures, writing the eight bounding radii into figureRadii.
  WildlifeFigures figures();

  std::uint32_t random = 1;
  bool started = false;
  double lastBeats = 0;
  double secondsPerBeat = 0.5;
  CranberryHeron heron;
  std::array<CranberryGoose, 3> geese{};
  std::uint64_t goosePecks = 0;
  std::array<CranberryBankSparrow, 4> bankSparrows{};
  bool beatParity = false;
  CranberryFlock flock;
  std::uint64_t sparrowHops = 0;
  std::array<float, 8> figureRadii{};

 private:
  double beatsFor(float seconds) const;
  void stepHeron(double beats, double beatStep, float dt, float stir, std::int32_t section);
  void stepGoose(CranberryGoose& goose, float level, double beats, float dt, bool newBeat);
  void stepBankSparrow(CranberryBankSparrow& bird, bool cue, float dt);
};

}  // namespace lum
