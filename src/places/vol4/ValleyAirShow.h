#pragma once
// Two biplanes flying a closed circuit of two straights and two bends above the valley: they climb while the
// low band swells and sink back as it fades, loop when the music changes section (or every 48 beats of flight),
// roll when it turns quieter, and trail smoke only while they loop or roll. Manoeuvres start only in the middle
// of a straight, for both planes, so the pair never tumbles through a bend.
#include <array>
#include <cstdint>

#include "places/vol4/ValleyBandFollower.h"

namespace lum {

struct PlanePose {
  float x = 0, y = 0, z = 0;  // valley units, y up
  float dirX = 1, dirZ = 0;  // the heading on the ground
  float bank = 0, pitch = 0;  // radians
};

struct ValleyAirShow {
  static constexpr int kTrailPoints = 256;
  static constexpr double kCircuit = 2 * 260 + 2 * 70 * 3.14159265358979323846;

  double distance = 0;  // the leader's distance along the circuit
  double beatsSeen = 0;
  bool started = false;
  ValleyBandFollower low;
  float altitude = 0;  // above the circuit's 62, within -35 to 55
  float climb = 0;  // per second
  float loop = 0;  // the angle of a loop under way, 0 when none
  bool loopWanted = false;
  double beatsSinceLoop = 0;
  float roll = 0;  // the angle of a roll under way, 0 when none
  bool rollWanted = false;
  std::array<std::array<float, 4>, kTrailPoints> trail{};  // x, y, z and the beat clock when laid
  std::int32_t trailCount = 0;
  std::int32_t trailNext = 0;
  float smokeDistance = 0;
  double stepBeats = 0;  // beats flown in this frame's step

  // The flight rules, then a pair of smoke points every 2.5 units flown while a loop or a roll is under way.
  void step(double beats, bool paused, float lowLevel, std::int32_t section, double dt);
  void steer(double beats, bool paused, float lowLevel, std::int32_t section, double dt);
  // Where the circuit puts a plane at `distance`, at the circuit's height, before climbing, loops and rolls.
  static PlanePose trackPose(double distance, double beats);
  // The leader (plane 0) or its wingman (plane 1), 14 units behind and 11 to the side, as the viewer sees it.
  PlanePose planePose(double beats, int plane) const;
};

namespace valley {

// How far into its straight the circuit puts `distance`, 0 to 260; -1 on a bend.
double distanceIntoStraight(double distance);

}  // namespace valley
}  // namespace lum
