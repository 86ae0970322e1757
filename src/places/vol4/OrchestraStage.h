#pragma once
// The Orchestra's model, without the graphics: eight players whose level meters follow their bands of the
// music, how much the orchestra is playing, the conductor's reach on a spring that follows the melody, phrases
// of 32 beats, and the baton's pose on a four-beat pattern. Stepped once a frame from the place's hearing.
#include <array>
#include <cstddef>
#include <span>

#include "places/vol4/MelodyFollower.h"

namespace lum {

struct Hearing;

struct OrchestraMeter {
  float level = 0;  // the bar, 0 to 1
  float hold = 0;  // the peak-hold mark, 0 to 1
  double holdTime = 0;  // seconds since the bar last pushed the mark up
  double peak = 0;  // the band's slowly decaying loudest value, which its level is measured against
};

// One player: the band of the music it plays and its seat on the stage (x across, z away from the viewer).
struct OrchestraPlayer {
  double lowHz = 0;
  double highHz = 0;
  float x = 0;
  float z = 0;
};

inline constexpr std::size_t kOrchestraPlayers = 8;

// Left to right along an arc that curves away from the conductor towards its middle.
inline constexpr std::array<OrchestraPlayer, kOrchestraPlayers> kOrchestraSeats = {{
    {30, 190, -2.9f, 3.25f},
    {190, 380, -2.0714285f, 3.4214284f},
    {380, 570, -1.2428572f, 3.5357141f},
    {570, 690, -0.41428572f, 3.5928571f},
    {690, 840, 0.41428572f, 3.5928571f},
    {840, 1030, 1.2428572f, 3.5357141f},
    {1030, 4900, 2.0714285f, 3.4214284f},
    {4900, 16000, 2.9f, 3.25f},
}};

// The band indices [first, end) a player's level is the mean of, among `bandCount` bands spread evenly on a
// logarithmic scale from 30 Hz to 16 kHz.
struct OrchestraBandRange {
  std::size_t first = 0;
  std::size_t end = 0;
};
OrchestraBandRange orchestraBandRange(std::size_t bandCount, std::size_t player);
// Player `player`'s level: the mean of its bands each clamped to [0, 1], a band that is not finite counting 0.
double orchestraGroupLevel(std::span<const float> bands, std::size_t player);
bool orchestraAnyGroupHeard(std::span<const float> bands);

struct OrchestraBaton {
  std::array<double, 3> hand{};
  std::array<double, 3> tip{};
};

// Seventeen rows of four floats, the values the bake and the show shaders read.
struct OrchestraValues {
  static constexpr std::size_t kRows = 17;
  std::array<float, kRows * 4> words{};
};
static_assert(sizeof(OrchestraValues) == 272);

struct OrchestraStage {
  std::array<OrchestraMeter, kOrchestraPlayers> meters{};
  double play = 0;  // how much the orchestra is playing, 0 to 1
  double power = 1;  // eased loudness of the loudest player, 0 to 1.25
  double silence = 1e9;  // seconds since any player's band was heard
  double reach = 0;  // the conductor's reach, a spring position in [-1, 1]
  double reachSpeed = 0;
  MelodyFollower follower;
  bool phraseStarted = false;
  double phraseStart = 0;  // beat at which the current phrase of 32 beats began
  double flourishBeat = -1;  // beat at which the latest phrase boundary was crossed; -1 none
  double beats = 0;  // the last finite beat clock heard
  double clock = 0;  // the place's own seconds, wrapping at the hour
  float aspect = 1;

  // One frame's step; `dt` is the step the caller counts (the record's, when finite and above 0, else 0).
  void hear(const Hearing& hearing);
  OrchestraBaton baton() const;
  // A ramp from 0 to 1 over the first 1.5 beats of each new phrase; -1 otherwise.
  double flourish() const;
  // Every row but the bake's row 1, which stays zero.
  void fillValues(OrchestraValues& values) const;

 private:
  void stepMeters(std::span<const float> bands, double h);
  void stepPlay(double h);
  void stepReach(double h);
  void stepPhrase();
};

}  // namespace lum
