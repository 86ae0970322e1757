#pragma once
// The snow globe: once enough snow has piled up, the street is shaken like a globe. It shows itself, shakes,
// the fallen snow is cleared, everyone goes home and fresh snow swirls down; then the street fills again. The
// globe keeps its own time g from 0 to 16, moved on by the beats when there are beats and by the seconds when
// there are none.
#include <string>

#include "places/vol3/brooklyn/SnowUniforms.h"

namespace lum {

class SnowStreet;

struct GlobeShape {
  float presence = 0;
  float shake = 0;
  float bump = 0;
  float freshSnow = 0;
  float snowLeft = 1;
};

// The globe's look at globe time `g` and `shake` seconds into its shaking.
GlobeShape globeShape(double g, double shake);

// Globe time a beat for a beat rate (beats a second): a power of two near 1.25 / rate, from 0.25 to 4.
double countsABeat(double rate);

// LUM_BROOKLYN_SNOW (a depth to lay at the start), LUM_BROOKLYN_GLOBE (a held presence, or "loop"),
// LUM_BROOKLYN_LOG, read once.
struct GlobeSwitches {
  double snow = 0;
  bool held = false;
  double heldPresence = 0;
  bool loop = false;
  bool log = false;
  static GlobeSwitches fromEnvironment();
};

struct GlobeInput {
  double beats = 0;
  double rate = 0;
  float dt = 0;
  double clock = 0;
  bool signShown = false;
};

class SnowGlobe {
 public:
  explicit SnowGlobe(GlobeSwitches switches) : switches_(switches) {}

  // One frame after the street's: rows 55 and 56, the snow rate's lane of row 8, the count; the street is sent
  // home once the snow is cleared.
  void step(const GlobeInput& in, double& count, SnowStreet& street, SnowUniforms& block);

  bool running() const { return running_; }
  double time() const { return g_; }
  double beatCounts() const { return countsABeat_; }
  float hold() const { return hold_; }
  bool initialDepthLaid() const { return initialLaid_; }
  void setInitialDepthLaid() { initialLaid_ = true; }

 private:
  void run(const GlobeInput& in, double count);
  void keptFraction(bool wasRunning, double& count, SnowUniforms& block);
  void hide(const GlobeInput& in, SnowStreet& street, SnowUniforms& block);

  GlobeSwitches switches_;
  bool running_ = false;
  bool reached_ = false;
  double g_ = -1;
  double countsABeat_ = 1;
  double secondsSpeed_ = 0;
  double previousBeats_ = 0;
  bool havePrevious_ = false;
  double previousG_ = -1;
  double shakeTime_ = 0;
  float hold_ = 0;
  bool hidden_ = false;
  bool initialLaid_ = false;
};

}  // namespace lum
