#pragma once
// How the little doors hear the music: each door listens to its own sixth of the bands, following its mean
// fast and slow and noting when it swells; the board follows the overall and the middle levels and whether sound
// is there at all, and keeps its own door clock in beats (the hearing's beat clock while it runs steadily, else
// 120 beats a minute while sound is present). The beat follower paces the knock on the beat.
#include <array>
#include <cstdint>
#include <span>

#include "places/vol7/BeatFollower.h"

namespace lum {

struct LittleDoorsSound {
  std::span<const float> bands;
  bool onset = false;
  bool kick = false;
  double beats = 0;
  double rate = 0;
  double dt = 0;
  double trackerBeats = 0;
  bool trackerLocked = false;
};

// A running peak that decays with `time` seconds but never below `floor`.
struct LittleDoorsPeak {
  double time = 4;
  double floor = 0.004;
  double peak = 0.004;
  // Follows `mean` (0 when not above 0.004) and answers it against the peak, 0..1.
  double relative(double mean, double dt);
};

struct LittleDoorsListener {
  double fast = 0;  // the mean followed over 0.025 s
  double slow = 0;  // over 0.45 s
  double low = 0;   // the lowest `fast` since the last swell ended
  double high = 0;  // the highest during the present swell
  bool swelling = false;
  LittleDoorsPeak peak;
  double level = 0;  // the mean against its peak, smoothed
  double mean = 0;
};

// What one frame's listening found, for the door pass.
struct LittleDoorsHeard {
  double dt = 0;  // the frame's time, at most 0.1 s
  bool fired = false;  // the beat follower fired
  std::array<bool, 6> swellBegan{};
  std::int32_t riser = -1;  // the band that rose most against its slow mean, or -1
  double overallMean = 0;
  double overallNow = 0;
};

struct LittleDoorsEar {
  std::array<LittleDoorsListener, 6> listeners{};
  LittleDoorsPeak overallPeak;
  LittleDoorsPeak middlePeak;
  double overallLevel = 0;
  double middleLevel = 0;
  double presence = 0;
  double doorBeats = 0;
  double lastBeats = 0;
  bool haveLastBeats = false;
  BeatFollower follower;

  // The bands of door `j` among `count`: [first, end).
  static std::array<std::size_t, 2> bandsOf(std::size_t j, std::size_t count);
  // One frame; false, with nothing changed, when the frame's time is not a finite number above 0.
  bool listen(const LittleDoorsSound& sound, LittleDoorsHeard& heard);

 private:
  void listenToBand(std::size_t j, std::span<const float> bands, double dt, LittleDoorsHeard& heard, double& bestRise,
                    double& middle);
  void runDoorClock(const LittleDoorsSound& sound, double dt, double overallMean);
};

}  // namespace lum
