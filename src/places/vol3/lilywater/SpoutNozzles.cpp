/*
 * Turns a shot number and a nozzle index into a target on the water, then into a launch record
 * (start point, unit direction, speed) whose ballistic arc comes down near that target. The next
 * shot is drawn from one of three fixed lists chosen by mean energy, seeded by the burst count and
 * pond seed. activeSpoutNozzles decides which nozzles fire this frame, and aimSpoutNozzles joins
 * the two, writing one record per firing nozzle into the shared state block.
 */
#include "places/vol3/lilywater/SpoutNozzles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

// Ordered as the SpoutShot values, so a shot number indexes its own name.
constexpr std::array<const char*, 12> kShotNames = {"daisy", "double daisy", "pointed", "ring",
                                                    "identity", "sweep", "cascade", "volley",
                                                    "crossfire", "fan", "pinwheel", "whisper"};
constexpr std::array<SpoutShot, 5> kLoud = {SpoutShot::ring, SpoutShot::crossfire, SpoutShot::pointed,
                                            SpoutShot::volley, SpoutShot::pinwheel};
constexpr std::array<SpoutShot, 5> kGroove = {SpoutShot::daisy, SpoutShot::cascade, SpoutShot::sweep,
                                              SpoutShot::doubleDaisy, SpoutShot::fan};
constexpr std::array<SpoutShot, 3> kQuiet = {SpoutShot::whisper, SpoutShot::identity, SpoutShot::daisy};
constexpr float kLaunchHeight = 0.08f;
constexpr float kSpread = 0.06f;
constexpr float kGravity = 9.81f;
constexpr float kSideStep = 0.3f;

// Wraps the index, so nozzle 7 plus one aims at nozzle 0.
SpoutAim atNozzle(std::uint32_t nozzle, float height) {
  return {kSpoutNozzles[nozzle % 8].x, kSpoutNozzles[nozzle % 8].z, height};
}

// A point 0.7 beyond nozzle a on the line from the pond's centre through it. The 0.001 floor stops
// division by zero, and callers pass a already below 8.
SpoutAim outward(std::uint32_t a, float height) {
  const SpoutPoint p = kSpoutNozzles[a];
  const float length = std::max(0.001f, std::hypot(p.x, p.z));
  return {p.x + 0.7f * p.x / length, p.z + 0.7f * p.z / length, height};
}

// Spreads every input bit over the whole result, so seeds 40503 apart give unrelated values.
std::uint32_t murmurMix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA77u;
  h ^= h >> 13;
  h *= 0xC2B2AE3Du;
  h ^= h >> 16;
  return h;
}

}  // namespace

const char* spoutShotName(std::uint32_t shot) { return shot < kShotNames.size() ? kShotNames[shot] : "none"; }

SpoutAim spoutTarget(std::uint32_t shot, std::uint32_t a, std::uint32_t beatsSinceChange) {
  a %= 8;
  const float b = float(a) / 7.0f;
  // The nozzles stand 45 degrees apart on a ring, so a ^ 4 is the opposite nozzle and a ^ 1 swaps
  // neighbouring pairs (0 with 1, 2 with 3).
  switch (SpoutShot(shot)) {
    case SpoutShot::daisy:
    case SpoutShot::cascade:
    case SpoutShot::whisper: return atNozzle(a + 1, 0.52f);
    case SpoutShot::doubleDaisy: return atNozzle(a ^ 1u, 0.52f);
    case SpoutShot::pointed: return {0, 0, 0.52f};
    case SpoutShot::ring: return atNozzle(a ^ 4u, 0.52f);
    case SpoutShot::identity: return outward(a, 1.6f);
    case SpoutShot::sweep: {
      const SpoutPoint p = kSpoutNozzles[a];
      // Radius 3.1 is about the nozzle ring. Adding (beats + 1) eighths of a turn aims at roughly
      // where nozzle a+1 stands on beat 0, a+2 on beat 1, and so on.
      const double g = std::atan2(double(p.z), double(p.x)) + double(beatsSinceChange + 1) * std::numbers::pi / 4;
      return {float(3.1 * std::cos(g)), float(3.1 * std::sin(g)), 0.52f};
    }
    case SpoutShot::volley: return outward(a, 1.1f + 1.3f * b);
    case SpoutShot::crossfire: return atNozzle(a ^ 4u, a % 2 == 0 ? 0.52f : 0.86f);
    // b runs from 0 to 1 over the nozzles, lining the targets up from (-4.6, -2.0) to (4.6, 4.2).
    case SpoutShot::fan: return {9.2f * b - 4.6f, 6.2f * b - 2.0f, 0.52f};
    case SpoutShot::pinwheel: return atNozzle(a + 2, 0.52f);
  }
  return atNozzle(a, 0.52f);
}

SpoutThrows spoutThrows(std::uint32_t shot) {
  if (shot >= kShotNames.size()) return {};
  // least starts huge so the first throw replaces it.
  SpoutThrows throws{1e30f, 0};
  for (std::uint32_t a = 0; a < 8; ++a) {
    const SpoutAim aim = spoutTarget(shot, a, 0);
    const float length = std::hypot(aim.x - kSpoutNozzles[a].x, aim.z - kSpoutNozzles[a].z);
    throws.least = std::min(throws.least, length);
    throws.greatest = std::max(throws.greatest, length);
  }
  return throws;
}

SpoutShotList spoutShotList(float meanEnergy) {
  if (meanEnergy >= 0.11f) return {"loud", kLoud};
  if (meanEnergy >= 0.065f) return {"groove", kGroove};
  return {"quiet", kQuiet};
}

std::uint32_t pickSpoutShot(const SpoutShotList& list, std::uint32_t current, std::uint64_t bursts,
                            std::uint32_t pondSeed) {
  const std::size_t n = list.shots.size();
  if (n == 0) return current;
  const std::uint32_t h0 = (std::uint32_t(bursts) + pondSeed) * 0x9E3779B1u;
  for (std::uint32_t k = 0; k < 8; ++k) {
    const std::uint32_t h = murmurMix(h0 + k * 40503u);
    // Maps h onto 0..n. The min keeps h = 4294967295, which gives exactly n, in range. For
    // example, n = 5 and h = 2^31 give 2.5, so index 2. The same bursts and seed always pick the
    // same shot.
    const std::size_t index = std::min(n - 1, std::size_t(double(h) / 4294967295.0 * double(n)));
    const std::uint32_t candidate = std::uint32_t(list.shots[index]);
    if (candidate != current) return candidate;
  }
  return current;
}

SpoutActive activeSpoutNozzles(const SpoutAimInput& input) {
  SpoutActive active;
  if (input.burstRemaining <= 0) return active;
  if (input.shot == std::uint32_t(SpoutShot::whisper)) {
    // bursts >> 3 keeps the same nozzle for eight bursts in a row before moving on.
    active.nozzles[0] = ((input.pondSeed >> 1) + std::uint32_t(input.bursts >> 3)) % 8;
    active.count = 1;
    return active;
  }
  if (input.shot == std::uint32_t(SpoutShot::cascade)) {
    // Nozzle k fires during the k-th burstLength of elapsed time: with length 0.25 and elapsed
    // 0.6, nozzle 2 fires. Past eight lengths, or with burstLength 0, no nozzle fires.
    const double elapsed = input.burstTotal - input.burstRemaining;
    for (std::uint32_t k = 0; k < 8; ++k) {
      if (double(k) * input.burstLength <= elapsed && elapsed < double(k + 1) * input.burstLength) {
        active.nozzles[0] = k;
        active.count = 1;
        break;
      }
    }
    return active;
  }
  for (std::uint32_t k = 0; k < 8; ++k) active.nozzles[k] = k;
  active.count = 8;
  return active;
}

SpoutNozzle launchRecord(std::uint32_t nozzle, const SpoutAim& aim, float drive) {
  const SpoutPoint at = kSpoutNozzles[nozzle % 8];
  const float dx = aim.x - at.x, dz = aim.z - at.z;
  const float d = std::max(0.01f, std::hypot(dx, dz));
  // An arc of range d thrown at angle θ peaks at d·tanθ/4, so tanθ = 4·height·drive makes the peak
  // height × drive × d. At 0.52 and drive 1 this is about 64 degrees.
  const float elevation = std::atan(4 * aim.height * drive);
  // The range formula d = v²·sin2θ/g solved for v. The floor keeps a near-vertical throw from
  // dividing by zero.
  const float speed = std::sqrt(kGravity * d / std::max(0.001f, std::sin(2 * elevation)));
  // Turning the heading by asin(0.3/d) leaves the target 0.3 off the line of flight. Below d = 0.3
  // the min caps the turn at a right angle.
  const float turn = std::asin(std::min(1.0f, kSideStep / d));
  const float ux = dx / d, uz = dz / d;
  const float tx = ux * std::cos(turn) - uz * std::sin(turn);
  const float tz = ux * std::sin(turn) + uz * std::cos(turn);
  return {at.x,
          kLaunchHeight,
          at.z,
          std::cos(elevation) * tx,
          std::sin(elevation),
          std::cos(elevation) * tz,
          speed,
          kSpread};
}

SpoutActive aimSpoutNozzles(const SpoutAimInput& input, SpoutState& state) {
  const SpoutActive active = activeSpoutNozzles(input);
  if (input.burstRemaining <= 0) {
    state.nozzleCount = 0;
    return active;
  }
  state.nozzleCount = active.count;
  for (std::uint32_t i = 0; i < active.count; ++i) {
    const std::uint32_t a = active.nozzles[i];
    // The target is looked up by nozzle number a, but the record goes into slot i.
    state.nozzles[i] = launchRecord(a, spoutTarget(input.shot, a, input.beatsSinceChange), input.drive);
  }
  return active;
}

}  // namespace lum
