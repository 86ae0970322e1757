// The land's frame: dogs, flocks and sheep moved within their walled meadows by the music.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "os/Random.h"
#include "places/vol4/ValleyFields.h"
#include "places/vol4/ValleyLand.h"

namespace lum {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTurn = 2 * kPi;
// Summed band levels at or below this count as silence: the band followers are not advanced and
// the music pushes nothing that frame.
constexpr float kHeard = 0.0001f;
constexpr float kNear = 260;  // a low plane this close on the ground makes the animals look up
constexpr float kLowPlane = 65;  // stored height below which a plane counts as low

struct Vec {
  float x = 0, z = 0;
};

float length(Vec v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Shortens `v` to length `most`, keeping its direction, and leaves shorter vectors untouched, the
// zero vector included: (6, 8) cut to 5 becomes (3, 4).
Vec cut(Vec v, float most) {
  const float l = length(v);
  return l > most ? Vec{v.x * most / l, v.z * most / l} : v;
}

// What one frame hears: whether there is sound at all, each band's swell (-1 to 1) and the flocks' decay.
struct Heard {
  bool any = false;
  std::array<float, 3> rel{};
  // `t` is the clamped step in seconds; `decay` is exp(-t/4), the share of flock and pulse speed
  // kept, about 0.975 at t = 0.1.
  float t = 0, decay = 1;
  bool onset = false, kick = false, sectionChanged = false;
};

// The distance to the walls of meadow (cellI, cellJ), negative outside it.
float insideDistance(std::int32_t cellI, std::int32_t cellJ, float x, float z) {
  // fieldCell reports the wall distance of whichever meadow holds the point, so the sign flips
  // when that is another meadow.
  const FieldCell field = valley::fieldCell(x, z);
  return field.cellI == cellI && field.cellJ == cellJ ? field.wall : -field.wall;
}

bool lowPlaneNear(const ValleyLand& land, float x, float z) {
  for (std::int32_t k = 0; k < land.lookPointCount; ++k) {
    const ValleyLookPoint& point = land.lookPoints[static_cast<std::size_t>(k)];
    const float dx = point.x - x, dz = point.z - z;
    if (point.height < kLowPlane && dx * dx + dz * dz < kNear * kNear) return true;
  }
  return false;
}

// Brings an angle into (-pi, pi]: remainder gives [-pi, pi] and -pi is moved up a turn, so 3pi/2
// becomes -pi/2.
float wrapAngle(float a) {
  a = std::remainder(a, kTurn);
  return a <= -kPi ? a + kTurn : a;
}

// Turns `heading` towards the velocity by at most `most`.
float turnTowards(float heading, float velocityX, float velocityZ, float most) {
  // The difference is wrapped so the turn takes the short way round; the heading itself is not
  // wrapped.
  const float difference = wrapAngle(std::atan2(velocityZ, velocityX) - heading);
  return heading + std::clamp(difference, -most, most);
}

// Scales the velocity down to `most` and answers the speed left.
float limitSpeed(float& velocityX, float& velocityZ, float most) {
  const float speed = std::hypot(velocityX, velocityZ);
  if (speed <= most) return speed;
  velocityX *= most / speed;
  velocityZ *= most / speed;
  return most;
}

// Advances a walk cycle by one turn per `stride` of ground covered: speed 1.1, stride 1.1 and t
// 0.1 add a tenth of a turn; fmod keeps it below 2pi.
float advancePhase(float phase, float t, float speed, float stride) {
  return std::fmod(phase + kTurn * t * speed / stride, kTurn);
}

// About a third of the sheep react to each new sound: a hash of the sheep and the sound's number.
bool reactsToSound(std::uint32_t id, std::int32_t onsetCount) {
  // The same sheep gives the same answer for the same sound number; the hash's top 24 bits become
  // a fraction in [0, 1) compared with 0.35.
  const auto sound = static_cast<std::uint32_t>(onsetCount % 1000003);
  const std::uint32_t key = sound * 0xD8163841u ^ id * 0x8DA6B343u ^ 0xB7BE1179u;
  return static_cast<float>(lowbias32(key) >> 8) * 0x1.0p-24f < 0.35f;
}

Vec homeCentre(const ValleyLand& land) {
  Vec centre;
  const std::int32_t n = std::min(land.homeCount, land.sheepCount);
  for (std::int32_t k = 0; k < n; ++k) {
    centre.x += land.sheep[static_cast<std::size_t>(k)].x;
    centre.z += land.sheep[static_cast<std::size_t>(k)].z;
  }
  if (n > 0) centre = {centre.x / static_cast<float>(n), centre.z / static_cast<float>(n)};
  return centre;
}

// 1.4 times the root-mean-square distance of the home sheep from `centre`, or 0 with none: sheep
// all 5 away give 7.
float homeSpread(const ValleyLand& land, Vec centre) {
  const std::int32_t n = std::min(land.homeCount, land.sheepCount);
  if (n < 1) return 0;
  float squares = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    const ValleySheep& sheep = land.sheep[static_cast<std::size_t>(k)];
    squares += (sheep.x - centre.x) * (sheep.x - centre.x) + (sheep.z - centre.z) * (sheep.z - centre.z);
  }
  return 1.4f * std::sqrt(squares / static_cast<float>(n));
}

void stepDog(ValleyLand& land, ValleyDog& dog, std::int32_t index, const Heard& heard, Vec centre) {
  // Calm means there is sound but no band is above its followed level; the dogs then stroll at
  // 0.08 radians a second, otherwise at 0.25 to 1 with the high band's swell.
  const bool calm = heard.any && std::all_of(heard.rel.begin(), heard.rel.end(), [](float r) { return r <= 0; });
  const float pace = calm ? 0.08f : 0.25f + 0.75f * std::max(heard.rel[2], 0.0f);
  dog.dash = std::max(dog.dash - heard.t, 0.0);
  dog.dashCooldown = std::max(dog.dashCooldown - heard.t, 0.0);
  if (heard.any) {
    if (heard.sectionChanged) dog.side = -dog.side;
    // kickCount was raised for this kick before the dogs step, so successive kicks alternate
    // between dog 0 and dog 1, each dog waiting out its 2.5-second cooldown.
    if (heard.kick && index == land.kickCount % 2 && dog.dashCooldown <= 0) {
      dog.dash = 0.9;
      dog.dashCooldown = 2.5;
    }
    dog.angle += heard.t * pace * dog.side;
  }
  // Sitting eases with a 0.4-second time constant towards 1 while calm with no low plane near,
  // else towards 0.
  const float sitTarget = calm && !lowPlaneNear(land, dog.x, dog.z) ? 1.0f : 0.0f;
  dog.sit += (sitTarget - dog.sit) * (1 - std::exp(-heard.t / 0.4f));

  const float radius = land.ringRadius + (dog.dash > 0 ? 3.0f : 5.0f);
  const Vec goal{centre.x + radius * std::cos(dog.angle), centre.z + radius * std::sin(dog.angle)};
  // Damping always acts and the spring to the ring point only with sound, so in silence the dog
  // coasts to rest; a mostly sitting dog is capped at 1.2 a second.
  Vec push{-5 * dog.velocityX, -5 * dog.velocityZ};
  if (heard.any) push = {push.x + 6.25f * (goal.x - dog.x), push.z + 6.25f * (goal.z - dog.z)};
  push = cut(push, 9);
  ValleyLand::moveWithinField(dog.cellI, dog.cellJ, 1, dog.x, dog.z, dog.velocityX, dog.velocityZ, push.x, push.z,
                              heard.t);
  const float speed = limitSpeed(dog.velocityX, dog.velocityZ, dog.sit > 0.5f ? 1.2f : 6.5f);
  dog.walkPhase = advancePhase(dog.walkPhase, heard.t, speed, 1.1f);
  if (speed > 0.3f) dog.heading = turnTowards(dog.heading, dog.velocityX, dog.velocityZ, 6 * heard.t);
}

void pulseFlock(ValleyFlock& flock, const Heard& heard) {
  // The breath is a damped spring: its band's signed swell drives it and -0.08 times the pulse
  // pulls it back to 0; in silence only decay acts.
  const float accel =
      heard.any ? 0.12f * flock.pulseSign * heard.rel[static_cast<std::size_t>(flock.pulseBand)] - 0.08f * flock.pulse
                : 0.0f;
  flock.pulseSpeed = (flock.pulseSpeed + accel * heard.t) * heard.decay;
  flock.pulse = std::clamp(flock.pulse + flock.pulseSpeed * heard.t, -1.0f, 1.0f);
  // At either end the breath turns back, softened.
  if (std::abs(flock.pulse) >= 1 && flock.pulseSpeed * flock.pulse > 0) flock.pulseSpeed *= -0.5f;
}

Vec flockPush(const ValleyFlock& flock, const Heard& heard) {
  if (!heard.any) return {};
  const float forward = flock.forwardSign * heard.rel[static_cast<std::size_t>(flock.forwardBand)];
  const float side = flock.sideSign * heard.rel[static_cast<std::size_t>(flock.sideBand)];
  // Forward and side are taken in the flock's heading frame, turned into ground axes and scaled by
  // size, with a weak spring back to home.
  const float c = std::cos(flock.heading), s = std::sin(flock.heading);
  return {0.54f * flock.size * (forward * c - side * s) - 0.08f * (flock.x - flock.homeX),
          0.54f * flock.size * (forward * s + side * c) - 0.08f * (flock.z - flock.homeZ)};
}

// The dogs close round the home flock push it away from them and quicken its breath.
void dogsPushHome(const ValleyLand& land, ValleyFlock& flock, Vec& push, Vec centre, float t) {
  const float reach = land.ringRadius + 8;
  for (std::int32_t d = 0; d < land.dogCount; ++d) {
    const ValleyDog& dog = land.dogs[static_cast<std::size_t>(d)];
    const float dist = std::hypot(centre.x - dog.x, centre.z - dog.z);
    if (dist <= 0.001f || dist >= reach) continue;
    // Strength falls from 1 at the centre to 0 at reach: ring 10 and a dog 9 away give reach 18,
    // near 0.5 and a push of 0.7.
    const float near = 1 - dist / reach;
    push.x += 1.4f * near * (centre.x - dog.x) / dist;
    push.z += 1.4f * near * (centre.z - dog.z) / dist;
    flock.pulseSpeed += 0.8f * near * t;
  }
}

void stepFlocks(ValleyLand& land, const Heard& heard, Vec centre) {
  // The first sheep form the home flock, so sheep 0's flock is it; -1 matches no flock when there
  // are none.
  const std::int32_t homeFlock = land.homeCount >= 1 && land.sheepCount >= 1 ? land.sheep[0].flock : -1;
  for (std::int32_t f = 0; f < land.flockCount; ++f) {
    ValleyFlock& flock = land.flocks[static_cast<std::size_t>(f)];
    pulseFlock(flock, heard);
    Vec push = flockPush(flock, heard);
    if (f == homeFlock && heard.any) dogsPushHome(land, flock, push, centre, heard.t);
    flock.velocityX *= heard.decay;
    flock.velocityZ *= heard.decay;
    ValleyLand::moveWithinField(flock.cellI, flock.cellJ, 6, flock.x, flock.z, flock.velocityX, flock.velocityZ,
                                push.x, push.z, heard.t);
  }
}

// Pushes a home sheep away from the dogs near it; answers whether one is close enough to make it flee.
bool fleeDogs(const ValleyLand& land, const ValleySheep& sheep, Vec& push) {
  // A dog within 11 pushes with 5 times the square of its nearness; nearness above 0.35 (closer
  // than 7.15) makes the sheep flee: 5.5 away gives nearness 0.5 and push 1.25.
  bool flees = false;
  for (std::int32_t d = 0; d < land.dogCount; ++d) {
    const ValleyDog& dog = land.dogs[static_cast<std::size_t>(d)];
    const float dist = std::hypot(sheep.x - dog.x, sheep.z - dog.z);
    if (dist <= 0.001f || dist >= 11) continue;
    const float near = 1 - dist / 11;
    push.x += 5 * near * near * (sheep.x - dog.x) / dist;
    push.z += 5 * near * near * (sheep.z - dog.z) / dist;
    flees = flees || near > 0.35f;
  }
  return flees;
}

void lookUp(const ValleyLand& land, ValleySheep& sheep, float speed, const Heard& heard) {
  // onsetCount was raised before the sheep step, so each sound draws its own third of the sheep to
  // bleat for half a second.
  if (heard.onset && reactsToSound(sheep.id, land.onsetCount)) sheep.bleat = 0.5;
  float target = speed > 0.3f ? 0.6f : 0.0f;
  if (sheep.bleat > 0 || lowPlaneNear(land, sheep.x, sheep.z)) target = 1;
  sheep.bleat = std::max(sheep.bleat - heard.t, 0.0);
  // The head lifts quickly (0.12-second constant) and drops slowly (1.6 seconds).
  const float settle = target > sheep.headUp ? 0.12f : 1.6f;
  sheep.headUp += (target - sheep.headUp) * (1 - std::exp(-heard.t / settle));
}

void stepSheep(ValleyLand& land, ValleySheep& sheep, const Heard& heard) {
  if (sheep.flock < 0 || sheep.flock >= land.flockCount) return;
  const ValleyFlock& flock = land.flocks[static_cast<std::size_t>(sheep.flock)];
  // A flock closes up as its breath rises and spreads out as it falls.
  const float k = flock.pulse >= 0 ? 1 - 0.75f * flock.pulse : 1 - 1.4f * flock.pulse;
  // Pulse 1 pulls each sheep to a quarter of its offset and pulse -1 spreads it to 2.4 times,
  // around the flock's current centre.
  const Vec goal{flock.x + k * sheep.offsetX, flock.z + k * sheep.offsetZ};
  Vec push = cut({1.44f * (goal.x - sheep.x) - 2.4f * sheep.velocityX,
                  1.44f * (goal.z - sheep.z) - 2.4f * sheep.velocityZ},
                 1.5f);
  // Only home sheep flee, only while there is sound, and their flight push is added after the 1.5
  // cap.
  const bool flees = heard.any && sheep.home && land.dogCount > 0 && fleeDogs(land, sheep, push);
  ValleyLand::moveWithinField(sheep.cellI, sheep.cellJ, 2, sheep.x, sheep.z, sheep.velocityX, sheep.velocityZ,
                              push.x, push.z, heard.t);
  const float speed = limitSpeed(sheep.velocityX, sheep.velocityZ, flees ? 3.2f : 1.7f);
  sheep.walkPhase = advancePhase(sheep.walkPhase, heard.t, speed, 0.9f);
  if (speed > 0.15f) sheep.heading = turnTowards(sheep.heading, sheep.velocityX, sheep.velocityZ, 2.5f * heard.t);
  lookUp(land, sheep, speed, heard);
}

}  // namespace

void ValleyLand::step(float low, float mid, float high, bool onset, bool kick, bool sectionChanged, double dt,
                      bool paused) {
  // !(dt > 0) also turns away a NaN step.
  if (paused || !(dt > 0)) return;
  Heard heard;
  heard.t = static_cast<float>(std::min(dt, 0.1));
  heard.any = low + mid + high > kHeard;
  if (heard.any) heard.rel = {lowLevel.follow(low, heard.t), midLevel.follow(mid, heard.t),
                              highLevel.follow(high, heard.t)};
  heard.decay = std::exp(-heard.t / 4);
  heard.onset = onset;
  heard.kick = kick;
  heard.sectionChanged = sectionChanged;

  // The centre is taken before anything moves; the ring eases towards 0.6 of the spread with a
  // 2.5-second time constant.
  const Vec centre = homeCentre(*this);
  ringRadius += (0.6f * homeSpread(*this, centre) - ringRadius) * (1 - std::exp(-heard.t / 2.5f));
  // Order matters: kickCount before the dogs picks the dasher, the dogs before the flocks so the
  // home flock feels their new places, onsetCount before the sheep.
  if (heard.any && kick) ++kickCount;
  for (std::int32_t d = 0; d < dogCount; ++d) stepDog(*this, dogs[static_cast<std::size_t>(d)], d, heard, centre);
  stepFlocks(*this, heard, centre);
  if (onset) ++onsetCount;
  for (std::int32_t s = 0; s < sheepCount; ++s) stepSheep(*this, sheep[static_cast<std::size_t>(s)], heard);
}

void ValleyLand::moveWithinField(std::int32_t cellI, std::int32_t cellJ, float margin, float& x, float& z,
                                 float& velocityX, float& velocityZ, float pushX, float pushZ, float dt) {
  // No push and almost no velocity stops the thing outright without looking at the walls.
  if (pushX == 0 && pushZ == 0 && std::abs(velocityX) + std::abs(velocityZ) < 0.001f) {
    velocityX = velocityZ = 0;
    return;
  }
  const float d = insideDistance(cellI, cellJ, x, z);
  // Four or more beyond the margin the walls are out of reach, so the move is a plain step:
  // velocity first, then position.
  if (d >= margin + 4) {
    velocityX += dt * pushX;
    velocityZ += dt * pushZ;
    x += dt * velocityX;
    z += dt * velocityZ;
    return;
  }
  // The wall's normal, pointing into the meadow.
  Vec normal{insideDistance(cellI, cellJ, x + 0.5f, z) - insideDistance(cellI, cellJ, x - 0.5f, z),
             insideDistance(cellI, cellJ, x, z + 0.5f) - insideDistance(cellI, cellJ, x, z - 0.5f)};
  // Central differences of the signed distance; a zero gradient leaves the move unwalled, though
  // the final check still applies.
  const float normalLength = length(normal);
  const bool walled = normalLength > 0.00001f;
  if (walled) {
    normal = {normal.x / normalLength, normal.z / normalLength};
    const float outward = pushX * normal.x + pushZ * normal.z;
    // The back push is 0 at margin + 4, 2 at the margin and 4 at margin - 4 or further out: margin
    // 2 and distance 4 give 1; subtracting the negative part of `outward` cancels any push out of
    // the meadow.
    const float back = 2 * std::clamp(1 - (d - margin) / 4, 0.0f, 2.0f) - std::min(outward, 0.0f);
    pushX += back * normal.x;
    pushZ += back * normal.z;
  }
  velocityX += dt * pushX;
  velocityZ += dt * pushZ;
  float newX = x + dt * velocityX, newZ = z + dt * velocityZ;
  // A step ending inside the margin while heading outward is mirrored off the wall, keeping 85% of
  // its speed.
  if (walled && insideDistance(cellI, cellJ, newX, newZ) < margin) {
    const float into = velocityX * normal.x + velocityZ * normal.z;
    if (into < 0) {
      velocityX = 0.85f * (velocityX - 2 * into * normal.x);
      velocityZ = 0.85f * (velocityZ - 2 * into * normal.z);
      newX = x + dt * velocityX;
      newZ = z + dt * velocityZ;
    }
  }
  const float there = insideDistance(cellI, cellJ, newX, newZ);
  // The new place is kept only if it lies at least the margin inside or deeper than before;
  // otherwise the thing stays put with its changed velocity.
  if (there >= margin || there > d) {
    x = newX;
    z = newZ;
  }
}

}  // namespace lum
