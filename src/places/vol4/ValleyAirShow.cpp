/*
 * Flies two planes round a circuit of two 260-unit straights joined by half-circle bends of radius
 * 70, at 22 units a beat. The second plane flies 14 units behind the first and 11 aside. steer
 * advances the distance from the beat clock and moves the altitude with the low level. On section
 * changes, or after 48 beats, it starts a roll or a loop, but only once both planes are
 * mid-straight. planePose turns this state into each plane's pose. step also lays smoke every 2.5
 * units while a manoeuvre runs, into a ring that both planes share.
 */
#include "places/vol4/ValleyAirShow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStraight = 260;
constexpr double kRadius = 70;
constexpr double kBend = kRadius * kPi;
constexpr double kSecondStraight = kStraight + kBend;
constexpr double kSecondBend = 2 * kStraight + kBend;
constexpr float kCircuitHeight = 62;
constexpr float kLoopRadius = 32;
constexpr double kSpeed = 22;  // units a beat
constexpr double kWingmanBehind = 14;
constexpr float kWingmanAside = 11;
constexpr float kSmokeSpacing = 2.5f;
constexpr float kTurn = 2 * std::numbers::pi_v<float>;

double alongCircuit(double distance) {
  // std::fmod keeps the sign, so a negative distance such as the second plane's −14 at the start
  // wraps to 14 short of the circuit's end.
  const double u = std::fmod(distance, ValleyAirShow::kCircuit);
  return u < 0 ? u + ValleyAirShow::kCircuit : u;
}

// The lean: steady into the bends, eased out over a straight's first and last 40 units, and a gentle rock once
// every two beats in between.
float straightBank(double intoStraight, double beats) {
  // e is 1 at either end of a straight and 0 from 40 units in. The bank therefore eases from the
  // bends' −0.6 into a rock of 0.45 sin(π·beats), which has a period of two beats. At 20 units in,
  // c is 0.5.
  const double e = std::clamp(1 - std::min(intoStraight, kStraight - intoStraight) / 40, 0.0, 1.0);
  const double c = e * e * (3 - 2 * e);
  return static_cast<float>(-0.6 * c + 0.45 * (1 - c) * std::sin(kPi * beats));
}

bool midStraight(double distance) {
  const double into = valley::distanceIntoStraight(distance);
  // Bends answer −1 and fail. The range keeps manoeuvres off the eased ends of a straight.
  return into >= 40 && into <= 220;
}

void shiftToWingman(PlanePose& pose) {
  // The offset is 11 units along (dirZ, −dirX), square to the heading: on the first straight it
  // moves the plane 11 units toward smaller z.
  pose.x += kWingmanAside * pose.dirZ;
  pose.z -= kWingmanAside * pose.dirX;
}

void addLoop(PlanePose& pose, float loop) {
  // The plane flies a vertical circle in the plane of its heading; at half a loop it is back above
  // its start, 64 units up.
  pose.x += kLoopRadius * pose.dirX * std::sin(loop);
  pose.z += kLoopRadius * pose.dirZ * std::sin(loop);
  pose.y += kLoopRadius * (1 - std::cos(loop));
}

}  // namespace

namespace valley {

double distanceIntoStraight(double distance) {
  const double u = alongCircuit(distance);
  if (u < kStraight) return u;
  if (u >= kSecondStraight && u < kSecondBend) return u - kSecondStraight;
  return -1;
}

}  // namespace valley

PlanePose ValleyAirShow::trackPose(double distance, double beats) {
  const double u = alongCircuit(distance);
  PlanePose pose;
  pose.y = kCircuitHeight;
  double x = 0, z = 0, dirX = 0, dirZ = 0;
  if (u < kStraight) {
    x = u - 130, z = 260, dirX = 1;
  } else if (u < kSecondStraight) {
    // The first bend turns about (130, 330). θ = 0 is (130, 260), the first straight's end, and θ
    // = π is (130, 400), where the second straight begins.
    const double theta = (u - kStraight) / kRadius;
    x = 130 + kRadius * std::sin(theta), z = 330 - kRadius * std::cos(theta);
    dirX = std::cos(theta), dirZ = std::sin(theta);
  } else if (u < kSecondBend) {
    x = 130 - (u - kSecondStraight), z = 400, dirX = -1;
  } else {
    const double theta = (u - kSecondBend) / kRadius;
    // The second bend turns about (−130, 330), from (−130, 400) back to (−130, 260), closing the
    // circuit.
    x = -130 - kRadius * std::sin(theta), z = 330 + kRadius * std::cos(theta);
    dirX = -std::cos(theta), dirZ = -std::sin(theta);
  }
  pose.x = static_cast<float>(x), pose.z = static_cast<float>(z);
  pose.dirX = static_cast<float>(dirX), pose.dirZ = static_cast<float>(dirZ);
  const double into = valley::distanceIntoStraight(u);
  pose.bank = into < 0 ? -0.6f : straightBank(into, beats);
  return pose;
}

PlanePose ValleyAirShow::planePose(double beats, int plane) const {
  PlanePose pose = trackPose(plane == 1 ? distance - kWingmanBehind : distance, beats);
  if (plane == 1) shiftToWingman(pose);
  // A roll's angle replaces the bank, and a loop then overrides both pitch and bank with its own
  // angle.
  if (roll > 0) pose.bank = roll;
  pose.pitch = std::atan2(climb, 44.0f);
  pose.y += altitude;
  if (loop > 0) {
    addLoop(pose, loop);
    pose.pitch = loop;
    pose.bank = 0;
  }
  return pose;
}

void ValleyAirShow::steer(double beats, bool paused, float lowLevel, std::int32_t section, double dt) {
  stepBeats = 0;
  // The first frame and every paused one only take up the beat clock, so resuming does not fly the
  // beats that passed while paused.
  if (!started || paused) {
    beatsSeen = beats;
    started = true;
    if (paused) return;
  }
  // A jump of the beat clock (or one that is not a number) is not flown: at most a quarter beat a frame.
  const double beatStep = std::min(beats - beatsSeen, 0.25);
  // A clock that runs back, or is not a number, flies nothing.
  const double stepped = beatStep > 0 ? beatStep : 0;
  beatsSeen = beats;
  stepBeats = stepped;
  const float t = dt > 0 ? static_cast<float>(std::min(dt, 0.1)) : 0.0f;

  if (lowLevel > 0.0001f && t > 0) {
    const float rise = low.follow(lowLevel, t);
    // A rising low level pushes the climb, while a pull of 0.12 times the altitude draws the
    // planes back toward the circuit's height.
    climb += t * (18 * rise - 0.12f * altitude);
  }
  // The climb fades with a 3 s time constant. Past −35 or 55 the altitude is clamped and the climb
  // bounces back at 30%.
  climb *= std::exp(-t / 3);
  altitude += climb * t;
  if (altitude < -35 || altitude > 55) {
    altitude = std::clamp(altitude, -35.0f, 55.0f);
    climb *= -0.3f;
  }

  beatsSinceLoop += stepped;
  if (section == 2) rollWanted = true;
  // Section 2 asks for a roll. Any section but 0 and 2 asks for a loop, as do 48 beats without
  // one, and each request waits until both planes are mid-straight.
  if ((section != 0 && section != 2) || beatsSinceLoop >= 48) loopWanted = true;

  const double flown = kSpeed * stepped;
  if (loop > 0) {
    // A loop is a vertical circle flown in place: the planes go on along the circuit when it closes.
    loop += static_cast<float>(flown / kLoopRadius);
    if (loop >= kTurn) loop = 0;
    return;
  }
  const bool bothMidStraight = midStraight(distance) && midStraight(distance - kWingmanBehind);
  if (roll > 0) {
    // A roll turns once over 70 units, a little over three beats.
    roll += static_cast<float>(2 * kPi * flown / 70);
    if (roll >= kTurn) roll = 0;
  } else if (rollWanted && bothMidStraight) {
    rollWanted = false;
    // The tiny value marks the manoeuvre as begun. A new loop already takes this frame's step and,
    // like a loop in progress, leaves the distance where it is.
    roll = 0.0001f;
  } else if (loopWanted && bothMidStraight) {
    loopWanted = false;
    beatsSinceLoop = 0;
    loop = static_cast<float>(flown / kLoopRadius) + 0.0001f;
    return;
  }
  distance += flown;
}

void ValleyAirShow::step(double beats, bool paused, float lowLevel, std::int32_t section, double dt) {
  // This is taken before steering, so the frame on which a manoeuvre ends still lays its points.
  const bool wasManoeuvring = loop > 0 || roll > 0;
  steer(beats, paused, lowLevel, section, dt);
  if (!wasManoeuvring && !(loop > 0 || roll > 0)) {
    // Standing full while idle, so the first point of a manoeuvre is laid on its first frame.
    smokeDistance = kSmokeSpacing;
    return;
  }
  // Each plane gets one point per 2.5 units flown, placed as in planePose but without roll or
  // pitch, 3 units behind along the heading and stamped with the beat. The ring wraps, and
  // trailCount stops at kTrailPoints.
  smokeDistance += static_cast<float>(kSpeed * stepBeats);
  while (smokeDistance >= kSmokeSpacing) {
    smokeDistance -= kSmokeSpacing;
    for (int plane = 0; plane < 2; ++plane) {
      PlanePose pose = trackPose(plane == 1 ? distance - kWingmanBehind : distance, beats);
      if (plane == 1) shiftToWingman(pose);
      pose.y += altitude;
      if (loop > 0) addLoop(pose, loop);
      trail[static_cast<std::size_t>(trailNext)] = {pose.x - 3 * pose.dirX, pose.y, pose.z - 3 * pose.dirZ,
                                                     static_cast<float>(beats)};
      trailNext = (trailNext + 1) % kTrailPoints;
      trailCount = std::min(trailCount + 1, kTrailPoints);
    }
  }
}

}  // namespace lum
