/*
 * Moves the boat along a spline route and animates its pole and its sway. boatRoute maps a route
 * position to a place on a Catmull-Rom curve through nine knots, with a straight waiting stretch
 * below 0. driveCarpBoat advances the position by a speed that pole pushes add on new bars. At
 * either end it pauses in musical time, then turns back, and it runs the pole through drifting,
 * pushing and recovering. swayCarpBoat separately steps roll and heave springs that are kicked by
 * changes in the wind.
 */
#include "painting/CarpBoat.h"

#include <algorithm>
#include <cmath>

#include "painting/CarpWind.h"

namespace lum {
namespace {

constexpr std::array<float, 9> kX{-4.0f, -1.6f, -0.9f, -0.3f, 0.18f, 0.5f, 0.7f, 1.0f, 1.7f};
constexpr std::array<float, 9> kY{-0.92f, -0.86f, -0.8f, -0.74f, -0.665f, -0.6f, -0.54f, -0.515f, -0.505f};
constexpr float kWaitSpeed = 2.4f;

// A Catmull-Rom segment's value and derivative at t through p0..p3.
std::array<float, 2> catmullRom(float p0, float p1, float p2, float p3, float t) {
  // The uniform Catmull-Rom cubic; slope is its derivative in t.
  const float value = 0.5f * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                              (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
  const float slope =
      0.5f * ((-p0 + p2) + 2 * (2 * p0 - 5 * p1 + 4 * p2 - p3) * t + 3 * (-p0 + 3 * p1 - 3 * p2 + p3) * t * t);
  return {value, slope};
}

}  // namespace

CarpBoatPlace boatRoute(float u) {
  // Below 0, the start place is shifted along x by kWaitSpeed per unit, at most 4 units, which is
  // 9.6 to the left.
  if (u < 0.0f) {
    CarpBoatPlace start = boatRoute(0.0f);
    start.position[0] += std::max(-4.0f, u) * kWaitSpeed;
    start.speed = kWaitSpeed;
    return start;
  }
  u = std::min(u, 8.0f);
  // k is capped at 7, so u 8 gives t 1 on the last segment. For example, u 3.25 gives k 3, t 0.25
  // and knots 2 to 5.
  const int k = std::min(static_cast<int>(std::floor(u)), 7);
  // The end segments repeat the first or last knot.
  const auto at = [k](int offset) { return static_cast<std::size_t>(std::clamp(k + offset, 0, 8)); };
  const float t = u - static_cast<float>(k);
  const std::array<float, 2> x = catmullRom(kX[at(-1)], kX[at(0)], kX[at(1)], kX[at(2)], t);
  const std::array<float, 2> y = catmullRom(kY[at(-1)], kY[at(0)], kY[at(1)], kY[at(2)], t);
  // speed is the derivative's length, in picture units per route unit.
  return {{x[0], y[0]}, std::hypot(x[1], y[1])};
}

}  // namespace lum

namespace lum {
namespace {

constexpr float kPi = 3.14159265359f;
constexpr float kRestReach = 0.62f;
constexpr float kRestLift = -0.18f;
constexpr float kPushSeconds = 2.0f;
constexpr float kRecoverSeconds = 1.25f;

void restPole(CarpBoat& boat) {
  boat.poleReach = kRestReach;
  boat.poleLift = kRestLift;
  boat.lean = 0;
}

// The music's time this frame: the beats that passed (at most 2), or half the seconds when the beats stand still.
float musicalStep(CarpBoat& boat, double beats, float t) {
  // On the first frame no beats count; a backward jump counts as 0, and a forward one is capped at
  // 2.
  const double passed = boat.beatKnown != 0 ? std::clamp(beats - boat.lastBeats, 0.0, 2.0) : 0.0;
  // Taking the larger value keeps the boat moving when the beats stop.
  return std::max(0.5f * t, static_cast<float>(passed));
}

bool atRouteEnd(const CarpBoat& boat, float aspect) {
  // Going forward, the route ends at 8; going back, it ends past the picture's left edge or at -4.
  if (boat.direction > 0) return boat.position >= 8.0f;
  return boat.place[0] + 1.15f * boat.size * 0.4f < -aspect || boat.position <= -4.0f;
}

void poleByState(CarpBoat& boat, float step) {
  const float behind = boat.direction < 0 ? 1.0f : -1.0f;
  switch (boat.state) {
    case CarpBoatState::drifting:
      restPole(boat);
      return;
    case CarpBoatState::pushing:
      boat.timeInState += step;
      // Reach is the distance from the planted pole foot to the boat, over the pole length
      // size*0.4, capped at 1; it grows as the boat moves away.
      boat.poleReach = std::min(1.0f, behind * (boat.poleFootX - boat.place[0]) / (boat.size * 0.4f));
      boat.poleLift = kRestLift;
      boat.lean = 0.12f * std::sin(kPi * std::clamp(boat.timeInState / kPushSeconds, 0.0f, 1.0f));
      if (boat.timeInState >= kPushSeconds || boat.poleReach >= 1.0f) {
        boat.state = CarpBoatState::recovering;
        boat.timeInState = 0;
        boat.reachAtPushEnd = boat.poleReach;
      }
      return;
    case CarpBoatState::recovering: {
      boat.timeInState += step;
      const float u = std::clamp(boat.timeInState / kRecoverSeconds, 0.0f, 1.0f);
      // Smoothstep eases the reach back to rest, while the lift rises 0.22 at the midpoint and
      // falls again.
      const float e = u * u * (3 - 2 * u);
      boat.poleReach = boat.reachAtPushEnd + (kRestReach - boat.reachAtPushEnd) * e;
      boat.poleLift = kRestLift + 0.22f * std::sin(kPi * u);
      boat.lean = 0;
      if (u >= 1.0f) boat.state = CarpBoatState::drifting;
      return;
    }
  }
}

void resetSway(CarpBoat& boat) {
  boat.roll = boat.rollSpeed = boat.heave = boat.heaveSpeed = 0;
  boat.rememberedWind = 0;
  boat.windKnown = 0;
}

}  // namespace

float carpBoatSize(float placeY) {
  // near is 0 for placeY at or above -0.43 and 1 at -1.0, curved by the power 1.6.
  const float near = std::pow(std::max(0.0f, (-0.43f - placeY) / 0.57f), 1.6f);
  return std::min(0.04f + 0.26f * near, 0.36f) / 0.13811882f;
}

void placeCarpBoat(CarpBoat& boat, float position) {
  boat.position = position;
  boat.place = boatRoute(position).position;
  boat.size = carpBoatSize(boat.place[1]);
}

void driveCarpBoat(CarpBoat& boat, float level, double beats, float aspect, double dt) {
  if (!(dt > 0)) return;
  const float t = static_cast<float>(std::min(dt, 0.05));
  const float step = musicalStep(boat, beats, t);
  // A new bar is when floor(beats/4) rises; the first frame never counts as one.
  const bool newBar = boat.beatKnown != 0 && std::floor(beats / 4) > std::floor(boat.lastBeats / 4);
  boat.lastBeats = beats;
  boat.beatKnown = 1;
  // The pause is counted in musical steps, and the direction flips when it runs out.
  if (boat.pauseLeft > 0) {
    boat.pauseLeft -= step;
    if (boat.pauseLeft <= 0) {
      boat.pauseLeft = 0;
      boat.direction = -boat.direction;
    }
  }
  const float behind = boat.direction < 0 ? 1.0f : -1.0f;
  // The pole foot is planted behind the boat at rest reach and stays there while the push lasts.
  if (newBar && level >= 0.04f && boat.state == CarpBoatState::drifting && boat.pauseLeft <= 0) {
    boat.state = CarpBoatState::pushing;
    boat.timeInState = 0;
    boat.poleFootX = boat.place[0] + behind * kRestReach * boat.size * 0.4f;
    boat.beatTimer = 0;
  } else if (boat.beatTimer >= 0) {
    boat.beatTimer += step;
    if (boat.beatTimer >= 3.0f) boat.beatTimer = -1.0f;
  }
  // Speed is gained only while pushing, in proportion to the clamped level.
  if (boat.state == CarpBoatState::pushing) boat.speed += std::clamp(level, 0.0f, 1.0f) * 0.06f * step * 0.5f;
  // Speed always decays with a 3 s time constant.
  boat.speed *= std::exp(-t / 3.0f);
  const float rate = std::max(0.01f, boatRoute(boat.position).speed);
  // Dividing by the route's speed keeps the picture speed even along the curve; the 0.01 floor
  // above keeps the division finite.
  placeCarpBoat(boat, std::clamp(boat.position + t * boat.direction * boat.speed * boat.size / rate, -4.0f, 8.0f));
  if (atRouteEnd(boat, aspect)) {
    // While paused the speed is 0, so the boat stays at the end and returns here each frame, with
    // its pole at rest.
    if (boat.pauseLeft > 0) return;
    boat.speed = 0;
    boat.pauseLeft = 4.0f;
    boat.state = CarpBoatState::drifting;
    boat.beatTimer = -1.0f;
    restPole(boat);
    return;
  }
  poleByState(boat, step);
}

void swayCarpBoat(CarpBoat& boat, float baseWind, const std::array<CarpGust, 4>& gusts, double dt) {
  if (!(dt > 0)) return;
  const float t = static_cast<float>(std::min(dt, 0.05));
  const float wind = std::clamp(carpWindAt(boat.place[0], baseWind, gusts), 0.0f, 1.0f);
  // On the first frame there is no change, so no kick.
  const float change = boat.windKnown != 0 ? wind - boat.rememberedWind : 0.0f;
  boat.rememberedWind = wind;
  boat.windKnown = 1;
  // A change in wind acts as an impulse on both speeds.
  boat.heaveSpeed += 0.023f * 2.855993f * change;
  boat.rollSpeed += 0.21f * 2.094395f * change;
  // Damped springs: the speeds update first, then the positions from them. Roll settles toward
  // 0.03 per unit of wind above 0.22.
  boat.heaveSpeed += t * (-8.156697f * boat.heave - 0.6854384f * boat.heaveSpeed);
  boat.rollSpeed += t * (-4.386491f * (boat.roll - 0.03f * std::max(wind - 0.22f, 0.0f)) - 0.5026549f * boat.rollSpeed);
  boat.roll = std::clamp(boat.roll + t * boat.rollSpeed, -0.12f, 0.12f);
  boat.heave = std::clamp(boat.heave + t * boat.heaveSpeed, -0.012f, 0.012f);
  const bool finite = std::isfinite(boat.roll) && std::isfinite(boat.rollSpeed) && std::isfinite(boat.heave) &&
                      std::isfinite(boat.heaveSpeed);
  // A non-finite state goes back to rest and forgets the wind, so the next frame gives no kick.
  if (!finite) resetSway(boat);
}

}  // namespace lum
