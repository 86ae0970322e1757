/*
 * Steps the hearth's small things on the processor and packs them into the block the shaders read.
 * The constructor places each chestnut from the pan's places and gives it a hashed spin and shade.
 * It also shuffles the order in which chestnuts are taken and sets the first cone colours. step
 * clamps the time step, fades the breaths, then moves chestnuts, lid, cone colours, steam and
 * puffs in that order, so puffs added by the steam move in the same step. Puffs and breaths live
 * in fixed rings whose cursors wrap and overwrite the oldest slot. sceneBlock copies the current
 * state out, oldest puff first.
 */
#include "places/vol8/WoodFireHearth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Random.h"
#include "places/vol8/WoodFireSpots.h"

namespace lum {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
// The kettle spout's point, where both kicked and idle steam puffs start.
constexpr std::array<float, 3> kSpout{-0.15f, 0.192f, 0.486f};

// Indexed by pitch class; woodFireNoteColour squares each entry and rescales it, so the rows set
// only hue and saturation, not brightness.
constexpr float kNoteColours[12][3] = {{0.95f, 0.06f, 0.10f}, {0.92f, 0.08f, 0.32f}, {0.80f, 0.20f, 0.85f},
                                       {0.62f, 0.32f, 1.00f}, {0.40f, 0.40f, 1.00f}, {0.15f, 0.45f, 1.00f},
                                       {0.10f, 0.65f, 0.95f}, {0.08f, 0.85f, 0.70f}, {0.15f, 0.95f, 0.35f},
                                       {0.55f, 0.95f, 0.25f}, {1.00f, 0.45f, 0.08f}, {1.00f, 0.25f, 0.06f}};

// The cones' places on the logs and their sizes, as the shaders draw them.
constexpr float kConePlaces[3][4] = {
    {-0.06f, 0.292f, -0.085f, 0.086f}, {0.02f, 0.143f, 0.036f, 0.078f}, {-0.205f, 0.214f, -0.14f, 0.08f}};

// Hashes the seed with lowbias32, keeps its top 24 bits and turns them into a unit value with
// unit24.
double unitOf(std::uint32_t s) { return unit24(lowbias32(s) >> 8); }

float draw(std::uint32_t counter, std::uint32_t salt) { return float(woodFireDraw(counter, salt)); }

// A body bouncing on its rest: it falls, lands losing all but `restitution` of its speed, and stays down once the
// rebound would be slower than `rest`.
void bounce(float& height, float& rise, float d, float restitution, float rest) {
  // A body resting on the ground with no upward speed is left alone; a NaN height or speed also
  // fails both tests and stops here.
  if (!(height > 0 || rise > 0)) return;
  // Speed is updated before height, so the height moves with the new speed.
  rise -= 9.8f * d;
  height += rise * d;
  // Landing example: rise -2 with restitution 0.3 rebounds at 0.6; a landing at -0.3 rebounds at
  // 0.09, which is below a rest of 0.12, so the body stops.
  if (height > 0) return;
  height = 0;
  rise *= -restitution;
  if (rise < rest) rise = 0;
}

// A tilt pulled back by a damped spring and kept within `limit`.
void sway(std::array<float, 2>& tilt, std::array<float, 2>& rate, float stiffness, float damping, float limit,
          float d) {
  for (int axis = 0; axis < 2; ++axis) {
    // Only the tilt is clamped, not the rate, so a large kick holds the tilt at the limit until
    // the spring and damping turn the rate round.
    rate[axis] += (-stiffness * tilt[axis] - damping * rate[axis]) * d;
    tilt[axis] = std::clamp(tilt[axis] + rate[axis] * d, -limit, limit);
  }
}

}  // namespace

std::array<float, 3> woodFireNoteColour(std::int32_t pitchClass) {
  // The double modulo maps negative classes into 0..11, e.g. -1 gives (-1 % 12) + 12 = 11.
  const float* c = kNoteColours[((pitchClass % 12) + 12) % 12];
  const float r = c[0] * c[0], g = c[1] * c[1], b = c[2] * c[2];
  // Scales the squared colour so its luminance under the Rec. 709 weights is exactly 0.3, giving
  // every note the same brightness.
  const float scale = 0.3f / (0.2126f * r + 0.7152f * g + 0.0722f * b);
  return {r * scale, g * scale, b * scale};
}

WoodFireHearth::WoodFireHearth() {
  // hexPanPlaces must supply at least one place per chestnut, 30 here; each nut sits offset by
  // (0.135, 0.175) from its pan place.
  const auto pan = hexPanPlaces();
  for (std::uint32_t i = 0; i < chestnuts.size(); ++i) {
    const std::uint32_t s = 0xf6e40fc3u + 747796405u * i;
    WoodFireChestnut& nut = chestnuts[i];
    nut.place = {pan[i][0] + 0.135f, pan[i][1] + 0.175f};
    nut.spin = float(unitOf(s + 0x53a9b4fbu)) * kTwoPi;
    nut.shade = float(unitOf(s));
  }
  // Fisher–Yates shuffle from the back, driven by a fixed seed, so the hop and split order is the
  // same every run.
  for (std::int32_t i = 0; i < 30; ++i) order[i] = i;
  std::uint32_t t = 0xafd1ea49u;
  for (std::uint32_t n = 30; n >= 2; --n, t -= 747796405u) {
    // The modulo keeps j below n even if the scaled draw comes out as n.
    const std::uint32_t j = std::uint32_t(unitOf(t) * double(n)) % n;
    std::swap(order[n - 1], order[j]);
  }
  const std::int32_t firstNotes[3] = {7, 0, 3};
  // Target and shown start equal, so the cones show their first colours at once instead of fading
  // into them.
  for (int i = 0; i < 3; ++i) cones[i].target = cones[i].shown = woodFireNoteColour(firstNotes[i]);
}

void WoodFireHearth::addPuff(const WoodFirePuff& puff) {
  puffs[puffCursor] = puff;
  // The slot is overwritten whether or not its puff is still live.
  puffCursor = (puffCursor + 1) % 32;
}

void WoodFireHearth::addBreath(const std::array<float, 3>& point, float strength) {
  breaths[breathCursor] = {point, strength};
  breathCursor = (breathCursor + 1) % 8;
}

void WoodFireHearth::kettlePuff(float k) {
  // v grows with the stronger of the coal glow and k, e.g. k = 1 gives v = 0.35. u is the draw
  // centred on zero, and it swings the puff sideways.
  const float v = 0.1f + 0.25f * std::max(coalGlow, k), u = draw(puffCount, 99398384u) - 0.5f;
  // The fields are position, radius, velocity, opacity, age 0, life 1.8 s and growth.
  addPuff({kSpout, 0.009f, {v * (0.67f + 0.2f * u), 0.05f + 0.73f * v, v * (0.13f - 0.2f * u)}, 0.6f + 0.3f * k, 0,
           1.8f, 0.03f});
  puffCount += 1;
}

void WoodFireHearth::split() {
  // Tries are capped at 30, so once every chestnut is split the call does nothing. The cursor
  // still advances past nuts that are already split.
  for (int tries = 0; tries < 30; ++tries) {
    WoodFireChestnut& nut = chestnuts[order[splitCursor]];
    splitCursor = (splitCursor + 1) % 30;
    if (nut.isSplit) continue;
    nut.isSplit = true;
    // max keeps a nut that is already rising faster from being slowed.
    nut.rise = std::max(nut.rise, 0.85f);
    const float a = draw(nutSeed, 679045255u) * kTwoPi;
    nutSeed += 1;
    nut.tiltRate[0] += 12 * std::cos(a);
    nut.tiltRate[1] += 12 * std::sin(a);
    addPuff({{nut.place[0], nut.height + 0.094f, nut.place[1]}, 0.006f, {0, 0.06f, 0}, 0.45f, 0, 1.6f, 0.02f});
    puffCount += 1;
    splits += 1;
    return;
  }
}

void WoodFireHearth::step(double dt, float lowLevel) {
  // Rejects NaN, infinite, zero and negative steps.
  if (!std::isfinite(dt) || !(dt > 0)) return;
  // A long stall becomes a single 0.1 s step, so the springs and bounces stay stable.
  const float d = float(std::min(0.1, dt));
  clock += d;
  for (WoodFireBreath& breath : breaths) breath.strength *= std::exp(-d / 1.2f);
  stepChestnuts(d);
  stepLid(d);
  for (WoodFireCone& cone : cones) {
    // Eases each cone towards its target with a 0.35 s time constant; a step of 0.35 s closes
    // about 63% of the gap.
    for (int c = 0; c < 3; ++c) cone.shown[c] += (cone.target[c] - cone.shown[c]) * (1 - std::exp(-d / 0.35f));
  }
  stepSteam(d, lowLevel);
  stepPuffs(d);
}

void WoodFireHearth::stepChestnuts(float d) {
  for (WoodFireChestnut& nut : chestnuts) {
    bounce(nut.height, nut.rise, d, 0.3f, 0.12f);
    sway(nut.tilt, nut.tiltRate, 986.9605f, 11.309734f, 0.4f, d);
    if (nut.isSplit) nut.openness = std::min(1.0f, nut.openness + d / 0.1f);
  }
}

void WoodFireHearth::stepLid(float d) {
  bounce(lidHeight, lidRise, d, 0.35f, 0.05f);
  sway(lidTilt, lidSpin, 3197.752f, 16.964602f, 0.08f, d);
}

void WoodFireHearth::stepSteam(float d, float lowLevel) {
  // A NaN level is taken as no glow.
  coalGlow = std::isfinite(lowLevel) ? std::clamp(lowLevel, 0.0f, 1.0f) : 0.0f;
  // Puffs accrue at 9·g^1.5 per second: g = 1 gives 9 per second, g = 0.25 gives about 1.1.
  steamDue += 9 * d * coalGlow * std::sqrt(coalGlow);
  // Spends whole puffs and keeps the fraction for later steps.
  while (steamDue >= 1) {
    steamDue -= 1;
    kettlePuff(coalGlow);
  }
  idleDue -= d;
  if (idleDue > 0) return;
  // Idle puffs come whatever the glow, each after 0.12 s plus 0.33 times a draw.
  idleDue = 0.12f + 0.33f * draw(idleCount, 435697452u);
  idleCount += 1;
  const float u = draw(puffCount, 99398384u) - 0.5f;
  addPuff({kSpout, 0.009f, {0.1f * (0.67f + 0.2f * u), 0.123f, 0.1f * (0.13f - 0.2f * u)}, 0.15f, 0, 1.8f, 0.03f});
  puffCount += 1;
}

void WoodFireHearth::stepPuffs(float d) {
  // Sideways speed decays by exp(-1.5·d) per step while the rise speeds up by 0.12 per second.
  const float slow = std::exp(-1.5f * d);
  for (WoodFirePuff& puff : puffs) {
    // Empty slots default to age 1 and life 0, so they count as dead and are skipped.
    if (!(puff.age < puff.life)) continue;
    puff.age += d;
    puff.velocity[1] += 0.12f * d;
    puff.velocity[0] *= slow;
    puff.velocity[2] *= slow;
    for (int axis = 0; axis < 3; ++axis) puff.position[axis] += puff.velocity[axis] * d;
    puff.radius += puff.growth * d;
  }
}

WoodFireScene WoodFireHearth::sceneBlock(float finer) const {
  WoodFireScene scene;
  for (int i = 0; i < 3; ++i) {
    // Each cone takes 8 floats: its place and size, its shown colour, then 1.
    float* cone = &scene.cones[8 * i];
    std::copy_n(kConePlaces[i], 4, cone);
    std::copy_n(cones[i].shown.data(), 3, cone + 4);
    cone[7] = 1;
  }
  for (std::size_t i = 0; i < chestnuts.size(); ++i) {
    const WoodFireChestnut& nut = chestnuts[i];
    float* out = &scene.chestnuts[8 * i];
    out[0] = nut.place[0];
    out[1] = 0.086f + nut.height;
    out[2] = nut.place[1];
    out[3] = nut.spin;
    out[4] = nut.tilt[0];
    out[5] = nut.tilt[1];
    out[6] = nut.openness;
    out[7] = nut.shade;
  }
  // The bounds start inverted, so the first live puff sets them; with no live puffs they stay
  // inverted.
  scene.puffLow = {1e9f, 1e9f, 1e9f, 0};
  scene.puffHigh = {-1e9f, -1e9f, -1e9f, 0};
  int live = 0;
  // Walks the ring from the cursor, oldest first, and packs live puffs to the front; 32 puffs of 8
  // floats fill the 256 slots.
  for (int k = 0; k < 32; ++k) {
    const WoodFirePuff& puff = puffs[(puffCursor + k) % 32];
    if (!(puff.age < puff.life)) continue;
    // Fades as (1 - t)^1.5 and fades in over the first 0.08 s, e.g. at age 0.04 the opacity is
    // halved.
    const float t = puff.age / puff.life, fade = (1 - t) * std::sqrt(1 - t);
    float* out = &scene.puffs[8 * live++];
    std::copy_n(puff.position.data(), 3, out);
    out[3] = puff.radius;
    out[4] = puff.opacity * fade * std::min(1.0f, puff.age / 0.08f);
    out[5] = puff.age;
    for (int axis = 0; axis < 3; ++axis) {
      scene.puffLow[axis] = std::min(scene.puffLow[axis], puff.position[axis] - 2 * puff.radius);
      scene.puffHigh[axis] = std::max(scene.puffHigh[axis], puff.position[axis] + 2 * puff.radius);
    }
  }
  for (int i = 0; i < 8; ++i) {
    std::copy_n(breaths[i].point.data(), 3, &scene.breaths[4 * i]);
    // Strengths at or below 0.001 are sent as exactly 0.
    scene.breaths[4 * i + 3] = breaths[i].strength > 0.001f ? breaths[i].strength : 0.0f;
  }
  scene.lid = {lidHeight, lidTilt[0], lidTilt[1]};
  scene.livePuffs = float(live);
  // Wrapping at 6300 s keeps the float clock precise; a non-finite clock is sent as 0.
  scene.clock = std::isfinite(clock) ? float(std::fmod(clock, 6300.0)) : 0.0f;
  scene.finer = finer;
  return scene;
}

}  // namespace lum
