/*
 * Steps the long water's life. A jet level follows the low bands, three wanderers on the bank turn
 * on each beat and then stride, two values ramp up and down in turn over eight beats, a run is
 * counted in beats, and loud rises set off splashes. The live functions keep their state in float
 * arrays between calls, 2 values for the jet and 35 for the rest, and pass each value through
 * keptValue before stepping. Beats are found when the fractional beat phase wraps, and beat and
 * splash counts seed longWaterHash, so turns and places vary from one beat to the next. The box
 * functions give the screen areas that the jet, the water, the far side and the wanderers can
 * cover.
 */
#include "painting/scenes/LongWaterScene.h"

#include <algorithm>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "painting/scenes/SceneFunctions.h"

namespace lum {
namespace {

using namespace scenes;

constexpr std::uint32_t kWater = 0, kJet = 1, kFarSide = 2, kBank = 4;
constexpr float kTwoPi = 6.2831853f;
// Multiplied with a count to spread it over 32 bits before hashing.
constexpr std::uint32_t kGolden = 2654435761u;

// One wanderer: its home and anchor as offsets from the bank's corner at minus half its width and
// plus half its depth, how far it may stray from home in z, the offset added to its heading when
// it strides, and the salt of its random turns.
struct Wanderer {
  float homeX, homeZ, anchorX, anchorZ, reach, headingOffset;
  std::uint32_t salt;
};
// Homes and anchors are from the bank's half width and half depth; salts are added modulo 2^32.
constexpr Wanderer kWanderers[3] = {
    {-1.65f, -3.931f, -1.93f, -3.93f, 1.47f, 2.6f, 53348937u},
    {-1.65f, -7.556f, -1.58f, -7.53f, 1.495f, -0.6f, static_cast<std::uint32_t>(-1994795840)},
    {-1.65f, -12.221f, -1.88f, -11.23f, 2.51f, 2.2f, 252026679u},
};
// kWanderReachX bounds straying from home in x; kStep is the stride length; kStrokeDelay is how
// long after a turn the stride is taken.
constexpr float kWanderReachX = 0.8f, kStep = 0.15f, kStrokeDelay = 0.28f;

// Keeps sizes above 0 so they can be divided by.
float least(float v) { return std::max(0.0001f, v); }

bool shownThing(const Framing& framing, std::uint32_t i) {
  return framing.things[i].present == 1 && thingPlace(framing, i).shown == 1;
}

// A point of the bank's frame (offsets from its place, turned with it) in world x and z.
std::array<float, 2> onBank(const Framing& framing, float x, float z) {
  const ThingPlace bank = thingPlace(framing, kBank);
  const double turn = static_cast<double>(bank.turn) * static_cast<double>(0.017453292f);
  const auto c = static_cast<float>(std::cos(turn)), s = static_cast<float>(std::sin(turn));
  return {bank.x + x * c - z * s, bank.z + x * s + z * c};
}

void longWaterFarBoxes(const Framing& framing, float aspect, float pad, ScreenBox& near, ScreenBox& far) {
  const FramingThing& t = framing.things[kFarSide];
  // Scales the far side's box by its size over reference sizes, and splits its x range at 20
  // scaled units into a near part and a far part.
  const float sw = least(t.width) / 25.2f, sh = least(t.height) / 18.5f, sd = least(t.depth) / 14.0f;
  near = thingScreenBox(framing, kFarSide, {-104.25f * sw, 0, 9.56f * sd}, {20 * sw, 3.45f * sh, 27.06f * sd}, aspect,
                        pad);
  far = thingScreenBox(framing, kFarSide, {20 * sw, 0, 9.56f * sd}, {72.3f * sw, 3.45f * sh, 27.06f * sd}, aspect, pad);
}

float ease01(float value, float target, float k) {
  const float v = std::clamp(value + (target - value) * k, 0.0f, 1.0f);
  return v < 0.0001f ? 0.0f : v;
}

// Counts the run in beats. w is the beat phase gained since the last call, wrapped: from 0.9 to
// 0.1 it is -0.8 + 1 = 0.2, and it is 0 without a beat. A running v[3] ends at 94 beats and sets a
// pause v[33] of 24 beats. A stopped run counts the pause down and starts again at 0.001 on the
// beat that uses the pause up.
void stepRun(float* v, bool beatOn, float t) {
  float w = 0.0f;
  if (beatOn) {
    w = t - v[26];
    if (w < -0.5f) w += 1.0f;
    w = std::clamp(w, 0.0f, 0.5f);
  }
  if (v[3] > 0.0f) {
    v[3] += w;
    if (v[3] >= 94.0f) v[3] = 0.0f, v[33] = 24.0f;
  } else if (w > 0.0f) {
    v[3] = v[33] - w <= 0.0f ? 0.001f : 0.0f;
    v[33] = std::max(0.0f, v[33] - w);
  }
}

// v[27] counts beats modulo 8, so q is the place in an eight-beat cycle and s is a triangle rising
// from 0 to 1 over four beats and falling back. With v[27] = 2 and t = 0.5, q = 2.5 and s = 0.625.
// v[0] follows s and v[1] its opposite, both easing to 0 without a beat; v[4] and v[5] count how
// long each has stayed at 0.95 or more.
void stepRamps(float* v, bool beatOn, float t, float h) {
  const float k = 1.0f - std::exp(-h / 0.12f);
  const float q = std::fmod(t + v[27], 8.0f);
  const float s = (q < 4.0f ? q : 8.0f - q) * 0.25f;
  v[0] = ease01(v[0], beatOn ? smooth01(s) : 0.0f, k);
  v[1] = ease01(v[1], beatOn ? smooth01(1.0f - s) : 0.0f, k);
  v[4] = v[0] >= 0.95f ? v[4] + h : 0.0f;
  v[5] = v[1] >= 0.95f ? v[5] + h : 0.0f;
}

// Numbers the splash in v[31], kept below 65536, places it away from the last quadrant, and hashes
// its kind (0..2, held to 2 should the hash come near 1) and an angle. v[32] keeps the quadrant,
// with bit 0 for x > 0 and bit 1 for z > 0. v[30] restarts the time since a splash, and v[2]
// starts the splash's age just above 0, which marks it as running.
void startSplash(float* v, const Framing& framing) {
  const auto n = static_cast<std::uint32_t>(v[31] + 0.5f) + 1u;
  const std::array<float, 2> at = longWaterSplashPlace(n, static_cast<int>(v[32] + 0.5f), framing);
  v[31] = static_cast<float>(n % 65536u);
  const std::uint32_t phi = n * kGolden;
  v[6] = std::min(2.0f, std::floor(3.0f * longWaterHash(phi + 374761393u)));
  v[7] = at[0], v[8] = at[1];
  v[9] = kTwoPi * longWaterHash(phi + 114716294u);
  v[32] = (at[0] > 0 ? 1.0f : 0.0f) + (at[1] > 0 ? 2.0f : 0.0f);
  v[30] = 0.0f;
  v[2] = 0.0001f;
}

}  // namespace

// An integer mix: (s >> 8) ^ (s >> 23) stays below 2^24, so the result is in [0, 1).
float longWaterHash(std::uint32_t s) {
  s ^= s >> 15;
  s *= 739982445u;
  s ^= s >> 12;
  s *= 695872825u;
  return static_cast<float>((s >> 8) ^ (s >> 23)) / 16777216.0f;
}

ScreenBox longWaterJetBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kJet];
  const float a = least(t.width) / 7.316f, c = least(t.depth) / 7.316f;
  const float b = least(t.height) / 6.096f * 4.692f + 0.05f;
  return thingScreenBox(framing, kJet, {-1.7f * a, -1.524f - b, -1.7f * c}, {1.7f * a, b, 1.7f * c}, aspect, pad);
}

// v[0] is the jet level and v[1] a peak of the low bands that decays with a 4 s time constant. The
// low bands are the first third, or only the first band when a third is under 2 (4 bands give e =
// 1, 9 give e = 3). The level's target maps the low mean over the peak from 0.3..0.85 to 0..1, so
// a ratio of 0.6 gives 0.545.
void longWaterJetLive(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing&) {
  if (v == nullptr || count < 2) return;
  v[0] = keptValue(v[0]), v[1] = keptValue(v[1]);
  if (!(std::isfinite(dt) && dt > 0.0f)) return;
  const float h = std::min(dt, 1.0f / 30.0f);
  const std::size_t n = bands.size(), e = n / 3 >= 2 ? n / 3 : 1;
  const float low = n == 0 ? 0.0f : bandMean(bands, 0, e);
  v[1] = std::max(v[1] * std::exp(-h / 4.0f), low);
  float target = 0.0f;
  if (low > 0.003f) {
    const float r = std::min(1.0f, low / (v[1] < 0.003f ? 0.003f : v[1]));
    target = std::clamp((r - 0.3f) / 0.55f, 0.0f, 1.0f);
  }
  // Uses rise time 0.1 and fall time 0.8; the level snaps to the target once within 0.0001.
  v[0] = std::clamp(v[0] + (target - v[0]) * easeShare(h, v[0] < target ? 0.1f : 0.8f), 0.0f, 1.0f);
  if (std::abs(v[0] - target) <= 0.0001f) v[0] = target;
}

// Unions the water's box, the boxes of things 6 and 7 scaled from reference sizes, and the near
// part of the far side.
ScreenBox longWaterLifeBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& water = framing.things[kWater];
  const float p = 0.5f * least(water.width), q = 0.5f * least(water.depth);
  ScreenBox box = thingScreenBox(framing, kWater, {-p, -0.957f, -q}, {p, 0.957f, q}, aspect, pad);
  for (std::uint32_t i : {6u, 7u}) {
    const FramingThing& t = framing.things[i];
    const float sw = least(t.width) / 0.45f, sh = least(t.height) / 1.27f, sd = least(t.depth) / 1.6f;
    box = boxUnion(box, thingScreenBox(framing, i, {-0.45f * sw, -1.45f * sh, -0.85f * sd}, {0.45f * sw, 1.4f * sh, sd},
                                       aspect, pad));
  }
  ScreenBox near, far;
  longWaterFarBoxes(framing, aspect, pad, near, far);
  return boxUnion(box, near);
}

ScreenBox longWaterLifeReach(const Framing& framing, float aspect, float pad) {
  ScreenBox near, far;
  longWaterFarBoxes(framing, aspect, pad, near, far);
  return boxUnion(boxUnion(longWaterLifeBox(framing, aspect, pad), far), longWaterWanderersBox(framing, aspect, pad));
}

ScreenBox longWaterWanderersBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& bank = framing.things[kBank];
  float tx = 0.0f, tz = 0.0f;
  const float azimuth = framing.light[0] * 0.017453292f, elevation = framing.light[1] * 0.017453292f;
  if (std::sin(elevation) > 0.05f) {
    const float reach = 0.21f / std::sin(elevation);
    const float dx = -reach * std::cos(elevation) * std::sin(azimuth),
                dz = reach * std::cos(elevation) * std::cos(azimuth);
    const float turn = thingPlace(framing, kBank).turn * 0.017453292f;
    tx = dx * std::cos(turn) + dz * std::sin(turn);
    tz = dz * std::cos(turn) - dx * std::sin(turn);
  }
  const float hx = -0.5f * bank.width - 1.65f;
  float z0 = 1e9f, z1 = -1e9f;
  for (const Wanderer& w : kWanderers) {
    const float home = 0.5f * bank.depth + w.homeZ;
    z0 = std::min(z0, home - w.reach - 0.305f);
    z1 = std::max(z1, home + w.reach + 0.305f);
  }
  return thingScreenBox(framing, kBank, {hx - kWanderReachX - 0.305f + std::min(0.0f, tx), 0, z0 + std::min(0.0f, tz)},
                        {hx + kWanderReachX + 0.305f + std::max(0.0f, tx), 0.21f, z1 + std::max(0.0f, tz)}, aspect,
                        pad);
}

// Each wanderer keeps five values at v[11 + 5i]. A pending stride runs a clock and is taken
// kStrokeDelay after its turn, along heading plus headingOffset. Without one, a new beat turns the
// wanderer: back toward home if it has strayed past kWanderReachX in x or past its reach in z,
// else by up to 0.6 rad either side, seeded by the beat count v[34]. A hidden bank stops all of
// this, including the count.
void longWaterWanderersStep(float* v, bool newBeat, float h, const Framing& framing) {
  if (!shownThing(framing, kBank)) return;
  const FramingThing& bank = framing.things[kBank];
  auto c = static_cast<std::uint32_t>(std::clamp(v[34] + 0.5f, 0.0f, 65535.0f));
  if (newBeat) {
    c = (c + 1) % 65536u;
    v[34] = static_cast<float>(c);
  }
  const std::uint32_t seed = c * kGolden;
  for (int i = 0; i < 3; ++i) {
    const Wanderer& w = kWanderers[i];
    float* x = v + 11 + 5 * i;  // x, z, heading, previous heading, stroke clock
    if (x[4] > 0.0f) {
      x[4] += h;
      if (x[4] >= kStrokeDelay) {
        x[0] += kStep * std::cos(x[2] + w.headingOffset);
        x[1] += kStep * std::sin(x[2] + w.headingOffset);
        x[3] = x[2];
        x[4] = 0.0f;
      }
    } else if (newBeat) {
      const std::array<float, 2> anchor =
          onBank(framing, -0.5f * bank.width + w.anchorX, 0.5f * bank.depth + w.anchorZ);
      const std::array<float, 2> home = onBank(framing, -0.5f * bank.width + w.homeX, 0.5f * bank.depth + w.homeZ);
      const float dx = anchor[0] + x[0] - home[0], dz = anchor[1] + x[1] - home[1];
      const float target = std::abs(dx) > kWanderReachX || std::abs(dz) > w.reach
                               ? std::atan2(-dz, -dx)
                               : x[2] + w.headingOffset + 1.2f * (longWaterHash(seed + w.salt) - 0.5f);
      // The previous heading is wrapped to [-pi, pi], and the new one is that plus the shortest
      // turn to the target, so no turn exceeds half a circle.
      x[3] = std::remainder(x[2], kTwoPi);
      x[2] = x[3] + std::remainder(target - x[2] - w.headingOffset, kTwoPi);
      x[4] = h;
    }
  }
}

// Tries eight hashed points inside the water, at least 2.11 in from its edges, for one that is
// outside the keep-out circle around the jet (or whose jet is hidden) and not in lastQuadrant.
// Failing that, it picks one of the other three quadrants by hash and returns its middle: with
// lastQuadrant 1 and k = 2, q = 0, giving (-0.5 mx, -0.5 mz).
std::array<float, 2> longWaterSplashPlace(std::uint32_t n, int lastQuadrant, const Framing& framing) {
  const FramingThing& water = framing.things[kWater];
  const FramingThing& jet = framing.things[kJet];
  const float mx = std::max(0.0f, 0.5f * water.width - 2.11f), mz = std::max(0.0f, 0.5f * water.depth - 2.11f);
  const float ox = jet.x - water.x, oz = jet.z - water.z;
  const float keepOut = 0.5f * std::max(jet.width, jet.depth) + 1.5f;
  const bool jetShown = shownThing(framing, kJet);
  const std::uint32_t phi = n * kGolden;
  for (std::uint32_t j = 0; j < 8; ++j) {
    const float x = mx * (2 * longWaterHash(phi - 1673383384u + 198677742u * j) - 1);
    const float z = mz * (2 * longWaterHash(phi + 573439135u + 198677742u * j) - 1);
    const int quadrant = (x > 0 ? 1 : 0) + (z > 0 ? 2 : 0);
    if ((std::hypot(x - ox, z - oz) > keepOut || !jetShown) && quadrant != lastQuadrant) return {x, z};
  }
  const auto k = static_cast<int>(3 * longWaterHash(phi - 83961448u));
  const int q = (lastQuadrant + k % 3 + 1) % 4;
  return {q % 2 == 1 ? 0.5f * mx : -0.5f * mx, q >= 2 ? 0.5f * mz : -0.5f * mz};
}

void longWaterLifeLive(float* v, std::uint32_t count, std::span<const float>, std::int32_t,
                       std::span<const float> bands, double beat, bool beatLive, bool, float dt,
                       const Framing& framing) {
  // Needs 35 values.
  if (v == nullptr || count < 35) return;
  for (int k = 0; k < 35; ++k) v[k] = keptValue(v[k]);
  if (!(std::isfinite(dt) && dt > 0.0f)) return;
  const float level = bands.empty() ? 0.0f : bandMean(bands, 0, bands.size());
  // A beat counts only while it is live and the mean level is above 0.003.
  const bool beatOn = beatLive && level > 0.003f;
  const float t = std::isfinite(beat) ? static_cast<float>(beat - std::floor(beat)) : 0.0f;
  const float h = std::min(dt, 1.0f / 30.0f);
  stepRun(v, beatOn, t);
  // v[10] eases toward whether a beat is on and snaps to 0 or 1 near its ends.
  v[10] += ((beatOn ? 1.0f : 0.0f) - v[10]) * easeShare(h, 0.4f);
  v[10] = std::clamp(v[10], 0.0f, 1.0f);
  if (v[10] < 0.001f) v[10] = 0.0f;
  if (v[10] > 0.999f) v[10] = 1.0f;
  // A new beat is found when the phase has fallen by more than half since the last call: 0.95 to
  // 0.05 gives 0.45 > 0.05. stepRun has already read the old phase in v[26] before it is replaced
  // below.
  const bool newBeat = beatOn && v[26] - 0.5f > t;
  if (newBeat) v[27] = static_cast<float>((static_cast<int>(v[27] + 0.5f) + 1) % 8);
  v[26] = t;
  longWaterWanderersStep(v, newBeat, h, framing);
  stepRamps(v, beatOn, t, h);
  // v[29] is the level's peak, decaying with a 12 s time constant; v[30] is the time since the
  // last splash.
  v[29] = std::max(v[29] * std::exp(-h / 12.0f), level);
  v[30] += h;
  // A splash is due on a sharp rise: above 1.6 times the slow mean v[28], at least 0.85 of the
  // peak, and 4 s or more after the last splash. v[28] is updated only after this test, so the
  // level is never compared with a mean that already holds it.
  const bool due = level > 0.003f && level > 1.6f * v[28] && level >= 0.85f * v[29] && v[30] >= 4.0f;
  v[28] += (level - v[28]) * easeShare(h, 4.0f);
  // Only one splash runs at a time, and only on shown water; the frame that starts a splash does
  // not age it. A running splash ends after 3.4 s.
  if (due && v[2] <= 0.0f && shownThing(framing, kWater)) {
    startSplash(v, framing);
    return;
  }
  if (v[2] > 0.0f) {
    v[2] += h;
    if (v[2] >= 3.4f) v[2] = 0.0f;
  }
}

}  // namespace lum
