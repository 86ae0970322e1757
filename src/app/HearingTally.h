#pragma once
// What was heard over ten seconds of drawing: the loudest level, the kicks, the new sounds, how far the beat
// clock moved and how many pictures were drawn, written as one "hearing:" line so that the log shows whether
// the program heard the music at all.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace lum::win {

struct HearingTally {
  double window = 10;
  bool started = false;
  double start = 0;
  float loudest = 0;
  std::int32_t kicks = 0;
  std::int32_t newSounds = 0;
  std::int32_t pictures = 0;
  double lastBeats = NAN;
  double lastBeatsTime = NAN;
  double beatsOn = 0;

  // One new picture's hearing at time `now`; answers the "hearing:" line when the window is full.
  std::optional<std::string> add(double now, float level, bool kick, bool newSound, double beats);

 private:
  void begin(double now, double beats);
};

}  // namespace lum::win
