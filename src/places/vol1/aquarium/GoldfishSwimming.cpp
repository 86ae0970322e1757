// How one goldfish moves: where it wanders, how it darts from a sudden sound, how it keeps clear of the glass, the
// sand, the surface, the obstacles and the other fish, and how it leans into its turns.
#include <algorithm>
#include <cmath>

#include "places/vol1/aquarium/GoldfishSchool.h"
#include "places/vol1/aquarium/TankSand.h"

namespace lum {
namespace {

// The swimming box's walls, each with the direction that points back inside.
constexpr TankVec kInward[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};

// Pitch held to a forward y of 0.4: the level part is stretched to keep the direction a unit, since setting y
// to 0.4 and normalising afterwards would leave y above 0.4 again.
void holdPitch(TankVec& forward) {
  const float level = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  const float keep = std::sqrt(1.0f - 0.4f * 0.4f);
  const TankVec way = level > 0 ? TankVec{forward.x / level, 0, forward.z / level} : TankVec{1, 0, 0};
  forward = {way.x * keep, std::copysign(0.4f, forward.y), way.z * keep};
}

}  // namespace

// Signed distance from p to wall number `wall`, in the same order as kInward. It is positive
// inside the swimming box and negative past the wall. The x walls sit at ±0.94 and the z walls at
// -0.55 and -0.19. The floor lies 0.065 above the sand under p, and the surface is at 0.37.
float GoldfishSchool::wallGap(TankVec p, int wall) const {
  switch (wall) {
    case 0: return p.x + 0.94f;
    case 1: return 0.94f - p.x;
    case 2: return p.z + 0.55f;
    case 3: return -0.19f - p.z;
    case 4: return p.y - (tankSandHeight(p.x, p.z, sandSeed_) + 0.065f);
    default: return 0.37f - p.y;
  }
}

// The smallest of the six wall gaps. startDart uses it to choose the escape side that has more
// room.
float GoldfishSchool::clearance(TankVec p) const {
  float least = wallGap(p, 0);
  for (int wall = 1; wall < 6; ++wall) least = std::min(least, wallGap(p, wall));
  return least;
}

void GoldfishSchool::newTarget(Goldfish& fish) {
  // Up to four draws, retrying while the target lies nearly behind the fish, that is, while the
  // dot of the direction to it with forward is -0.8 or less. If all four fail, the last draw
  // stands.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const float a = tankDraw(fish.random), b = tankDraw(fish.random);
    float x = 0.84f * b - 0.42f;
    // About 30% of draws (a ≥ 0.7) go to the outer bands, 0.62 to 0.90 from the middle, with the
    // side taken from b. The rest land between -0.42 and 0.42.
    if (a >= 0.7f) {
      x = 0.62f + 0.28f * tankDraw(fish.random);
      if (b < 0.5f) x = -x;
    }
    const float z = 0.28f * tankDraw(fish.random) - 0.5f;
    // The 0.02 above the floor wall keeps a new target clear of the floor push. The height is then
    // drawn between that floor and 0.35, below the 0.37 surface.
    const float floor = tankSandHeight(x, z, sandSeed_) + 0.065f + 0.02f;
    fish.target = {x, floor + (0.35f - floor) * tankDraw(fish.random), z};
    if (dot(normalisedOr(fish.target - fish.position, {1, 0, 0}), fish.forward) > -0.8f) break;
  }
  fish.targetTimer = 5.0f + 7.0f * tankDraw(fish.random);
}

void GoldfishSchool::startDart(Goldfish& fish) {
  // The turn is 1.75 to 2.8 rad either way. Each candidate is probed 0.25 ahead, and the side with
  // the larger clearance wins; a tie keeps the first.
  const float a = 1.75f + 1.05f * tankDraw(fish.random);
  const TankVec first = turnedAboutVertical(fish.forward, -a), second = turnedAboutVertical(fish.forward, a);
  const bool takeSecond = clearance(fish.position + second * 0.25f) > clearance(fish.position + first * 0.25f);
  TankVec d = takeSecond ? second : first;
  fish.dartSide = takeSecond ? -1.0f : 1.0f;
  // Adds up to ±0.2 of vertical jitter, clamped to the same ±0.4 pitch band that steering keeps.
  d.y = std::clamp(d.y + 0.4f * tankDraw(fish.random) - 0.2f, -0.4f, 0.4f);
  fish.dartDirection = normalisedOr(d, {1, 0, 0});
  fish.dartTimer = 0;
  fish.sinceDart = 0;
}

void GoldfishSchool::steer(Goldfish& fish, float dt, float loudness, std::span<const TankObstacle> obstacles) {
  // Heads for the target, then adds a push from every wall closer than 0.08, weighted 3k². For
  // example, a gap of 0.04 gives k = 0.5 and a push of 0.75. Any gap at or past the wall gives the
  // full 3.
  TankVec d = normalisedOr(fish.target - fish.position, fish.forward);
  for (int wall = 0; wall < 6; ++wall) {
    const float g = wallGap(fish.position, wall);
    if (g >= 0.08f) continue;
    const float k = 1.0f - std::max(g, 0.0f) / 0.08f;
    d = d + kInward[wall] * (3.0f * k * k);
  }
  // Obstacles repel with weight 3 and other fish with weight 2, each falling linearly to zero at
  // its reach. The fish skips itself by address.
  for (const TankObstacle& o : obstacles) {
    const TankVec away = fish.position - TankVec{o.x, o.y, o.z};
    const float reach = 0.6f * fish.length + o.radius + 0.04f, e = length(away);
    if (e < reach) d = d + normalisedOr(away, {0, 1, 0}) * (3.0f * (1.0f - e / reach));
  }
  for (const Goldfish& other : fish_) {
    if (&other == &fish) continue;
    const TankVec away = fish.position - other.position;
    const float reach = 0.6f * (fish.length + other.length) + 0.03f, e = length(away);
    if (e < reach) d = d + normalisedOr(away, {0, 1, 0}) * (2.0f * (1.0f - e / reach));
  }
  float limit = 1.5f;
  // During the first 0.03 s of a dart the turn limit is 0, so the heading holds. After that it
  // swings toward dartDirection at 11 rad/s, ignoring the target and all pushes, until 0.35 s.
  const bool darting = fish.dartTimer >= 0 && fish.dartTimer <= 0.35f;
  if (darting) {
    d = fish.dartDirection;
    limit = fish.dartTimer > 0.03f ? 11.0f : 0.0f;
  }
  d.y = std::clamp(d.y, -0.4f, 0.4f);
  d = normalisedOr(d, fish.forward);
  const float angle = std::acos(std::clamp(dot(fish.forward, d), -1.0f, 1.0f));
  if (angle > 0.00001f) {
    // When d is opposite forward, the cross product vanishes, so the turn falls back to the fish's
    // up axis.
    const TankVec axis = normalisedOr(cross(fish.forward, d), fish.up, 0.000001f);
    fish.forward = turnedAbout(fish.forward, axis, std::min(limit * dt, angle));
  }
  // Clamping d.y does not bound the turned forward, so pitch is checked again here.
  if (std::fabs(fish.forward.y) > 0.4f) holdPitch(fish.forward);
  if (fish.dartTimer >= 0.06f) {
    // This only ever raises the speed: a 0.3 burst decaying with a 0.45 s time constant, about
    // 0.11 at dartTimer 0.51.
    fish.commandedSpeed = std::max(0.3f * std::exp(-(fish.dartTimer - 0.06f) / 0.45f), fish.commandedSpeed);
  } else {
    const float toTarget = length(fish.target - fish.position);
    // Loudness raises cruising speed by up to 30%. The fish slows linearly inside 0.12 of the
    // target, with a floor of 0.018. Speed rises at 0.15/s and falls at 0.1/s without
    // overshooting.
    const float wanted = std::max(
        0.018f, (1.0f + 0.3f * loudness) * fish.cruisingSpeed * std::min(1.0f, toTarget / 0.12f));
    if (fish.commandedSpeed < wanted) fish.commandedSpeed = std::min(wanted, fish.commandedSpeed + 0.15f * dt);
    else if (fish.commandedSpeed > wanted) fish.commandedSpeed = std::max(wanted, fish.commandedSpeed - 0.1f * dt);
  }
  TankVec p = fish.position + fish.forward * (dt * fish.commandedSpeed);
  p.x = std::clamp(p.x, -0.94f, 0.94f);
  p.z = std::clamp(p.z, -0.55f, -0.19f);
  // The clamp floor of 0.039 above the sand and the ceiling of 0.39 lie beyond the 0.065 and 0.37
  // wall lines. This lets a fish enter the push margin but not leave the tank.
  p.y = std::clamp(p.y, tankSandHeight(p.x, p.z, sandSeed_) + 0.039f, 0.39f);
  fish.position = p;
  const TankVec f = fish.forward;
  // World up with its part along forward removed, then rolled about forward by up to 0.35 rad in
  // proportion to turnRate.
  const TankVec level = normalisedOr({-f.y * f.x, 1.0f - f.y * f.y, -f.y * f.z}, {0, 1, 0});
  const TankVec side = normalisedOr(cross(f, level), {0, 0, 1});
  const float bank = std::clamp(fish.turnRate * 0.12f, -0.35f, 0.35f);
  fish.up = normalisedOr(level * std::cos(bank) + side * std::sin(bank), {0, 1, 0});
  fish.targetTimer -= dt;
  const bool arrived = length(fish.target - fish.position) < 0.07f || fish.targetTimer <= 0;
  // New targets are drawn only in silence, once poseBlend has reached 0, after arriving within
  // 0.07 or running out the timer.
  if (!playing_ && fish.poseBlend <= 0 && arrived) newTarget(fish);
}

}  // namespace lum
