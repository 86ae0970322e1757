#pragma once
// The smooth beat position a place hands its effect: a clock on the listener's tempo guess nudged toward onsets,
// a target that follows the tracker's beat intervals while they are fresh, and a critically damped glide that
// chases the target. Both the clock and the glide come to rest just short of a whole beat in silence.
namespace lum {

class BeatClock {
 public:
  // guess and confidence: the snapshot's tempo guess; longSilence after a second of silence; landing while
  // the sound is silent now.
  void advance(double dt, float guess, float confidence, bool onset, bool longSilence, bool landing);

  double phase = 0;      // beats
  double rate = 2;       // beats a second
  double shownRate = 2;
  double velocity = 0;   // rate change a second
  double phaseError = 0; // beats
  double tempo = 120;    // beats a minute
};

// The beat position and rate the glide steers to.
struct BeatTarget {
  double beats = 0;
  double rate = 0;  // beats a second
  double bpm = 0;
};

class BeatGlide {
 public:
  void step(double dt, double targetBeats, double targetRate, bool landing);

  double phase = 0;
  double rate = 0;
  double velocity = 0;
  double shownRate = 0;
};

// One landing step shared by the clock and the glide: moving at most `rate` and slowing as it nears a point
// 0.01 beat short of the next whole beat, which it never passes. Answers the rate shown.
double landPhase(double& phase, double rate, double dt);

}  // namespace lum
