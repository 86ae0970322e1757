#pragma once
// The two hamsters' cage, stepped once a frame with what was heard. The runner's gait follows the loudness and
// its strides lock to the beat; the wheel turns under it by a small physical model; it loops over the top on a
// strong kick, hops on a sudden one, steps off the wheel for a few beats at a new section and now and then
// dashes across the floor for eight beats. Bedding it kicks up flies, bounces off the back and settles; a little
// pendulum swings on snare hits; dust motes drift faster with the music; the light warms at a new section.
#include <array>
#include <cstdint>

#include "places/vol4/HamsterWanderer.h"

namespace lum {

// A frame as the cage hears it; the place fills it from the hearing.
struct HamsterHeard {
  double beats = 0;
  double rate = 0;  // beats a second; 0 without a tempo
  float loud = 0;  // 0 to 1
  bool onset = false;
  bool kick = false;
  bool hat = false;
  bool snare = false;  // a new sound between 1,500 and 6,000 Hz
  bool voiced = false;
  float note = 0;
  float aspect = 1;
  int section = 0;
  double dt = 0;  // 0 to 0.1
};

struct HamsterLitter {
  float x = 0, y = 0, z = 0;
  float vx = 0, vy = 0, vz = 0;
  float spin = 0, spinRate = 0;
  float wobble = 0;
  float size = 0;
  float alpha = 1;
  double landedAt = -1;  // beats; -1 while flying
  bool live = false;
};

struct HamsterCage {
  static constexpr double kNever = -1e9;  // beats
  static constexpr float kHopSeconds = 0.16894467f;  // a 3.5 cm hop under 9.81

  // The dash scheduler.
  int sectionCount = 0;
  std::uint32_t dashRng = 0;
  int sectionsToDash = 0;
  double dashStart = kNever;
  float dashScale = 0.62f;
  bool dashSide = true;
  float dashAmount = 0;
  // Loudness over 1.5 and 8 seconds.
  double loudShort = 0;
  double loudLong = 0;
  double sectionChangeAt = kNever;
  int lastSection = 0;
  double lastBeats = 0;
  double pendulumAngle = 0;
  double pendulumSpeed = 0;
  double motePhase = 0;
  float moteLoud = 0;
  double glowAt = kNever;
  int glowSection = 0;
  float sectionGlow = 0;
  // The runner on the wheel.
  float gait = 0;  // 0 still, 1 trotting, 2 running
  double stridePhase = 0;
  float climb = 0;  // its angle up the wheel from the bottom
  float offWheel = 0;
  double lastSpinAt = kNever;
  float spinFrom = 0;
  float spinT = -1;
  HamsterWanderer wanderer;
  float hopT = -1;
  float hopSide = 1;
  double lastHopAt = kNever;
  float hatFlash = 0;
  float onsetFlash = 0;
  std::array<HamsterLitter, 8> litter{};
  double wheelAngle = 0;
  double wheelSpeed = 0;

  void step(const HamsterHeard& heard);

  // The dash's window in beats, [dashStart, dashEnd()), and the runner's progress across it (0 outside).
  double dashEnd() const;
  bool inDash(double beats) const;
  float dashProgress() const;
  // Off the wheel: within four beats of a section change, or dashing.
  bool away(double beats) const;

 private:
  void listen(const HamsterHeard& heard);
  void swingPendulum(const HamsterHeard& heard);
  void glow(const HamsterHeard& heard);
  void wheelStep(const HamsterHeard& heard);
  void turnWheel(const HamsterHeard& heard, bool away);
  void hop(const HamsterHeard& heard);
  void throwLitter(const HamsterHeard& heard);
};

// The launch's random start: the wanderer's spot, the wheel's angle, the stride's phase, the dash's side and
// the generators. With `fixed` seeds the cage keeps its plain start.
void chooseHamsterStart(HamsterCage& cage, std::uint32_t launch, bool fixed);

// frac(sin(t) × 43758.5453), the cage's small hash of a time.
double hamsterHash(double t);

}  // namespace lum
