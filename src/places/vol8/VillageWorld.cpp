/*
 * Advances the village's moving parts from the audio bands and beat data, and packs them into 62
 * floats for the painting. villageLive reads the thread-local villageHeard, steps the world once
 * and then writes the values. A null pointer skips both. VillageWorld::step first follows loudness
 * to decide whether music is playing, then moves the train. After that it steps the puffs, sways,
 * skater and swings in that order, with keepClear last so it corrects swings already moved.
 * Lengths are held in centimetres and scaled by kCentimetre on output.
 */
#include "places/vol8/VillageWorld.h"

#include <algorithm>
#include <cmath>

#include "places/vol8/FestiveFrame.h"

namespace lum {

thread_local const VillageHeard* villageHeard = nullptr;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEngineRadius = 44.57195453624842, kCarRadius = 44.420265598937235;
constexpr float kCentimetre = 0.01f;
constexpr double kAxisX = -0.08381033148, kAxisZ = 0.20669025579;

struct HungPoint {
  double x, height, z;
};
constexpr HungPoint kHung[40] = {
    {-0.161, 0.255, 0.557}, {-0.487, 0.267, 0.313}, {0.414, 0.269, 0.234},  {-0.21, 0.186, 0.595},
    {-0.361, 0.229, 0.071}, {-0.025, 0.197, 0.144}, {0.3, 0.252, 0.56},     {0.413, 0.189, 0.433},
    {-0.076, 0.175, 0.276}, {0.239, 0.197, -0.25},  {-0.551, 0.204, 0.288}, {-0.437, 0.243, 0.255},
    {0.394, 0.244, 0.508},  {0.096, 0.19, 0.301},   {0.365, 0.235, 0.159},  {0.5, 0.209, 0.246},
    {0.192, 0.245, 0.442},  {0.547, 0.177, 0.357},  {-0.329, 0.177, 0.517}, {0.101, 0.233, -0.419},
    {0.183, 0.193, 0.093},  {-0.289, 0.251, 0.174}, {-0.531, 0.209, 0.363}, {0.448, 0.255, 0.372},
    {0.121, 0.27, -0.147},  {0.332, 0.236, 0.255},  {-0.339, 0.267, 0.245}, {-0.043, 0.207, 0.402},
    {0.16, 0.19, 0.182},    {-0.246, 0.191, -0.612}, {0.075, 0.234, 0.355}, {-0.317, 0.217, 0.349},
    {0.006, 0.188, 0.611},  {-0.324, 0.238, 0.558}, {0.064, 0.218, -0.262}, {0.067, 0.26, 0.656},
    {-0.0505, 0.215, 0.041}, {0.06, 0.24, 0.026},   {-0.063, 0.25, -0.016}, {0.044, 0.195, -0.048}};

// NaN, infinities, zero and subnormals all count as 0, and negatives are clipped to 0.
double counted(float v) { return std::isnormal(v) ? std::max<double>(v, 0) : 0.0; }

// A range running past the end is shortened, and the divisor shrinks with it. For example, with 10
// bands, from 8 and count 4 gives the mean of 2 bands.
double meanOf(std::span<const float> bands, std::size_t from, std::size_t count) {
  if (from >= bands.size() || count == 0) return 0;
  const std::size_t end = std::min(bands.size(), from + count);
  double sum = 0;
  for (std::size_t k = from; k < end; ++k) sum += counted(bands[k]);
  return sum / static_cast<double>(end - from);
}

double approach(double value, double target, double h, double rising, double falling) {
  return value + (target - value) * (1 - std::exp(-h / (value < target ? rising : falling)));
}

// The top 24 bits become a double in [0, 1).
double unitOf(std::uint32_t bits) { return static_cast<double>(bits >> 8) * 0x1p-24; }

double smoothUnit(double u) { return u * u * (3 - 2 * u); }

}  // namespace

double VillageFollower::take(double mean, double h) {
  // The peak decays with time constant decay but never drops below floor or the current mean. The
  // result is therefore the mean relative to the recent peak, within [0, 1]. An h of 0 leaves the
  // peak undecayed.
  if (h > 0) peak *= std::exp(-h / decay);
  peak = std::max({floor, peak, mean});
  return std::clamp(mean / peak, 0.0, 1.0);
}

void VillagePuffs::step(double position, bool kick, double kickStrength, bool music, double h) {
  sinceLast += h;
  for (VillagePuff& p : slots) {
    if (!p.alive) continue;
    p.age += h;
    p.x += p.driftX * h;
    p.height += 2.6 * h * std::exp(-p.age / 2);
    p.z += p.driftZ * h;
    p.alive = p.age < 2.6;
  }
  // A puff starts only on a kick while music plays, and at least 0.44 s after the last one.
  if (!(kick && music && sinceLast >= 0.44)) return;
  const double theta = position / 45;
  // The slots form a ring, so the newest puff overwrites the one made slots.size() puffs earlier.
  VillagePuff& p = slots[made % slots.size()];
  // The puff starts on the engine's radius at the same angle writeValues uses, offset 1.2 units
  // backward along the direction of travel.
  p.x = kEngineRadius * std::cos(theta) + 1.2 * std::sin(theta);
  p.z = kEngineRadius * std::sin(theta) - 1.2 * std::cos(theta);
  p.height = 5.07;
  p.age = 0;
  const double k = std::isfinite(kickStrength) && kickStrength > 0 ? kickStrength : 0.0;
  p.strength = std::clamp(0.45 + 0.55 * k, 0.45, 1.0);
  // The drift direction hashes the puff count rather than drawing from state. The sequence of
  // directions is therefore the same every run.
  const std::uint32_t mixed = made * 227761u + 227761u;
  const double psi = static_cast<double>((mixed >> 8) & 1023u) / 1023.0 * 2 * kPi;
  p.driftX = 0.45 * std::cos(psi), p.driftZ = 0.45 * std::sin(psi);
  p.alive = true;
  sinceLast = 0;
  ++made;
}

void VillageSways::step(std::span<const float> bands, double beats, bool music, double h) {
  // Each sway follows its own block of n bands starting at 2n(j+1). For example, with 64 bands, n
  // = 8 and the sways read bands 16–23, 32–39 and 48–55. With fewer than 8 bands, n is 1.
  const std::size_t n = bands.size() >= 8 ? bands.size() / 8 : 1;
  // Wrapping at 64 beats keeps the sine's argument small. The sine's period is two beats, so an
  // even wrap point leaves no jump.
  const double b = std::isfinite(beats) ? std::fmod(beats, 64.0) : 0.0;
  for (std::size_t j = 0; j < 3; ++j) {
    const double level = followers[j].take(meanOf(bands, 2 * n * (j + 1), n), h);
    smoothed[j] = approach(smoothed[j], music ? level : 0.0, h, 0.12, 0.7);
    sway[j] = smoothed[j] * 0.13 * std::sin(kPi * b + 0.9 * static_cast<double>(j));
  }
}

void VillageSkater::step(bool voiced, double note, double swell, bool music, double h) {
  // Under music the target speed runs from 1.6 at zero swell to 5.5 at full swell.
  const double target = music ? 1.6 + 3.9 * std::clamp(swell, 0.0, 1.0) : 0.0;
  const double s1 = approach(speed, target, h, 0.6, 1.4);
  // When slowing, speed drops at least 1.2 a second faster than the approach alone, but never
  // below the target.
  speed = s1 < speed ? std::max(s1 - 1.2 * h, target) : s1;
  double turn = 0.55;
  if (voiced && std::isfinite(note) && note > 0) {
    // The first voiced note sets the centre, which then drifts toward later notes with a 5 s time
    // constant. A note 5 above the centre gives the full turn of 1.5. Without a voiced note the
    // skater circles at a steady 0.55.
    if (!hasCentre) noteCentre = note, hasCentre = true;
    noteCentre += (note - noteCentre) * (1 - std::exp(-h / 5));
    turn = 1.5 * std::clamp((note - noteCentre) / 5, -1.0, 1.0);
  }
  // r is the distance on an ellipse of half-axes 5 and 3.2. Beyond 0.5 the skater is steered
  // toward the centre, with full weight at r = 0.8.
  const double r = std::hypot(x / 5, z / 3.2f);
  if (r > 0.5) {
    const double e = std::remainder(std::atan2(-z, -x) - heading, 2 * kPi);
    const double w = std::clamp((r - 0.5) / 0.3, 0.0, 1.0);
    turn += 3.2 * w * w * std::clamp(e, -1.0, 1.0);
  }
  turnRate += (turn - turnRate) * (1 - std::exp(-4 * h));
  // Turning is scaled down below a speed of 1.5, so a stopped skater does not spin.
  heading = std::remainder(heading + turnRate * std::min(speed / 1.5, 1.0) * h, 2 * kPi);
  x += std::cos(heading) * speed * h;
  z += std::sin(heading) * speed * h;
  // This is a hard limit that pulls the skater back onto the 0.8 ellipse.
  if (const double out = std::hypot(x / 5, z / 3.2f); out > 0.8) x *= 0.8 / out, z *= 0.8 / out;
  lean = approach(lean, std::clamp(-0.07 * speed * turnRate, -0.35, 0.35), h, 0.3, 0.3);
}

void VillageSwings::step(double bass, double swell, bool music, double h, std::uint32_t& random) {
  const double b = std::isfinite(bass) && bass > 0 ? bass : 0.0;
  const double rise = b - smoothedBass;
  // Only rising bass drives the swings, and a larger swell strengthens the push.
  const double drive = music ? std::max(rise, 0.0) * (0.6 + 0.8 * std::clamp(swell, 0.0, 1.0)) : 0.0;
  smoothedBass += rise * (1 - std::exp(-h / 0.35));
  // New push directions are chosen only on the rising edge of the drive past 0.02. Each angle
  // turns by between 90° and 270°, drawn from the linear congruential state.
  if (drive > 0.02 && !gate) {
    for (double& a : angle) {
      random = 1664525u * random + 1013904223u;
      a += 2 * kPi * (unitOf(random) * 0.5 + 0.25);
    }
  }
  gate = drive > 0.02;
  // The spring is integrated in substeps of at most 1/60 s. For example, h = 0.05 takes 3 steps.
  const int steps = std::max(1, static_cast<int>(std::ceil(h * 60)));
  const double k = h / steps, force = 520 * drive, pull = 1 - std::exp(-k / 0.15);
  for (std::size_t i = 0; i < 3; ++i) {
    // Natural frequencies are 0.32, 0.39 and 0.46 Hz, with z stiffer by a factor of 1.37.
    const double w = 2 * kPi * (0.32 + 0.07 * static_cast<double>(i)), wz = 1.37 * w;
    for (int s = 0; s < steps; ++s) {
      pushX[i] += (force * std::cos(angle[i]) - pushX[i]) * pull;
      pushZ[i] += (force * std::sin(angle[i]) - pushZ[i]) * pull;
      double ax = pushX[i] - w * w * x[i] - 0.32 * w * vx[i];
      double az = pushZ[i] - wz * wz * z[i] - 0.32 * wz * vz[i];
      // Beyond 2.56, a soft wall pushes back quadratically and adds damping on outward motion.
      if (const double r = std::hypot(x[i], z[i]); r > 2.56) {
        const double p = (r - 2.56) / 3.84, vn = (x[i] * vx[i] + z[i] * vz[i]) / r;
        const double back = 1200 * p * p + (vn > 0 ? 10 * p * vn : 0.0);
        ax -= x[i] / r * back, az -= z[i] / r * back;
      }
      vx[i] += ax * k, vz[i] += az * k;
      x[i] += vx[i] * k, z[i] += vz[i] * k;
    }
    // Beyond 6.4 the swing is clamped and its velocity halved.
    if (const double r = std::hypot(x[i], z[i]); r > 6.4) {
      x[i] *= 6.4 / r, z[i] *= 6.4 / r;
      vx[i] *= 0.5, vz[i] *= 0.5;
    }
  }
}

// The lowest hung points swing round the tree's trunk, not through it: a point whose swing would carry it into
// the trunk's cone is held on the cone's edge, and its group's swing with it.
void VillageSwings::keepClear() {
  for (std::size_t k = 0; k < std::size(kHung); ++k) {
    const HungPoint& row = kHung[k];
    // Hung points share their swing in three groups, by index modulo 3.
    const std::size_t g = k % 3;
    const double d = std::hypot(row.x, row.z);
    const double r = std::clamp((d - 0.4) / 0.32, 0.0, 1.0);
    const double h = std::min(0.285 - 0.024 - 0.06 * r * r * (3 - 2 * r), row.height);
    // Only points whose height falls below 0.216 can reach the trunk's cone.
    if (!(h < 0.216)) continue;
    const double radius = 0.01 + 0.023758787847868 * std::min((0.216 - h) / 0.078, 1.0);
    const double w = smoothUnit(std::clamp((d - 0.04) / 0.1, 0.0, 1.0));
    if (!(w >= 0.05)) continue;
    const double px = row.x + 0.01 * w * x[g], pz = row.z + 0.01 * w * z[g];
    const double qx = px - kAxisX, qz = pz - kAxisZ, q = std::hypot(qx, qz);
    if (!(q < radius)) continue;
    double dx = qx, dz = qz, length = q;
    if (q <= 1e-9) dx = row.x - kAxisX, dz = row.z - kAxisZ, length = std::max(std::hypot(dx, dz), 1e-9);
    dx /= length, dz /= length;
    // These lines solve the swing backward so that the point lands exactly on the cone's edge.
    x[g] = (kAxisX + radius * dx - row.x) / (0.01 * w);
    z[g] = (kAxisZ + radius * dz - row.z) / (0.01 * w);
    // Only the inward part of the velocity is removed. Motion along the edge and outward is kept.
    if (const double inwards = vx[g] * dx + vz[g] * dz; inwards < 0) vx[g] -= inwards * dx, vz[g] -= inwards * dz;
  }
}

void VillageWorld::seed(std::uint32_t s, std::uint32_t& variant) {
  std::uint32_t a = s * 0x9E3779B1u;
  variant = static_cast<std::uint32_t>(festiveVariant(s));
  a += 0x56494C4Cu;
  position = unitOf(a) * kTrack;
  const std::uint32_t b = (a ^ (a >> 15)) * 0x85EBCA77u, c = (b ^ (b >> 13)) * 0xC2B2AE3Du;
  // Setting the low bit keeps the swings' random state nonzero.
  random = c | 1u;
  skater.x = (unitOf(b) - 0.5) * 5.0;
  skater.z = (unitOf(c) - 0.5) * 3.2f;
  skater.heading = unitOf(a ^ c) * 2 * kPi - kPi;
  swings.angle = {0.26 * kPi, kPi, 1.74 * kPi};
}

void VillageWorld::step(std::span<const float> bands, double dt, double rate, double beats, bool kick,
                        double kickStrength, bool voiced, double note) {
  // A non-finite or non-positive dt gives h = 0, and long frames are capped at 0.25 s.
  const double h = std::isfinite(dt) && dt > 0 ? std::min(dt, 0.25) : 0.0;
  double m = meanOf(bands, 0, bands.size());
  if (!(std::isfinite(m) && m >= 0)) m = 0;
  level = loudness.take(m, h);
  if (level > 0.04 && m > 0.0004) {
    sounding += h, quiet = 0;
  } else {
    sounding = 0, quiet += h;
  }
  // Music starts after 0.3 s of sound and stops after 2.5 s of quiet. This hysteresis keeps short
  // gaps from toggling it.
  if (!music && sounding >= 0.3) music = true;
  if (music && quiet >= 2.5) music = false;
  swell = approach(swell, music ? level : 0.0, h, 0.8, 3.0);
  // The bass follower reads the lowest quarter of the bands.
  const std::size_t n = bands.size() > 3 ? bands.size() / 4 : 1;
  bassLevel = bass.take(meanOf(bands, 0, n), h);
  double target = 0;
  // The target speed is proportional to the rate, which is capped at 4. An unusable rate falls
  // back to the target of a rate of 2.
  if (music) target = rate > 0.2 && std::isfinite(rate) ? std::min(rate, 4.0) * 14.137166941154069 : 28.274333882308138;
  const double s1 = approach(speed, target, h, 0.9, 1.6);
  // Braking loses an extra 5 a second but never passes the target.
  double s = s1 < speed ? std::max(s1 - 5 * h, target) : s1;
  // A stopping train snaps to exactly zero rather than creeping.
  if (s < 0.05 && target == 0) s = 0;
  speed = s;
  const double d = speed * h;
  position = std::fmod(position + d, kTrack);
  wheel = std::fmod(wheel + 2 * d, 2 * kPi);
  puffs.step(position, kick, kickStrength, music, h);
  sways.step(bands, beats, music, h);
  skater.step(voiced, note, swell, music, h);
  swings.step(bassLevel, swell, music, h, random);
  swings.keepClear();
}

// Layout of the values: engine and three cars at 0–15, each as x, z and the tangent. Then wheel at
// 16, speed at 17, puffs from 18 with five values each, skater at 48–51, sways at 52–54, swings at
// 55–60 and the variant at 61.
void VillageWorld::writeValues(std::uint32_t variant, float* values, std::uint32_t count) const {
  if (values == nullptr || count == 0) return;
  std::array<float, 62> v{};
  const auto along = [this, &v](std::size_t at, double radius, double back) {
    const double theta = (position - back) / 45;
    v[at] = kCentimetre * static_cast<float>(radius * std::cos(theta));
    v[at + 1] = kCentimetre * static_cast<float>(radius * std::sin(theta));
    v[at + 2] = static_cast<float>(-std::sin(theta));
    v[at + 3] = static_cast<float>(std::cos(theta));
  };
  along(0, kEngineRadius, 0);
  along(4, kCarRadius, 19.4), along(8, kCarRadius, 40.2), along(12, kCarRadius, 61.0);
  v[16] = static_cast<float>(wheel);
  v[17] = static_cast<float>(speed) * kCentimetre;
  for (std::size_t i = 0; i < puffs.slots.size(); ++i) {
    const VillagePuff& p = puffs.slots[i];
    float* out = &v[18 + 5 * i];
    if (!p.alive || !std::isfinite(p.x) || !std::isfinite(p.height) || !std::isfinite(p.z)) {
      // A dead or non-finite puff is written with height -1.
      out[0] = 0, out[1] = -1, out[2] = 0, out[3] = 0, out[4] = 0;
      continue;
    }
    out[0] = static_cast<float>(p.x) * kCentimetre;
    out[1] = static_cast<float>(p.height) * kCentimetre;
    out[2] = static_cast<float>(p.z) * kCentimetre;
    out[3] = static_cast<float>(0.3 + 1.7 * (1 - std::exp(-p.age / 1.1))) * kCentimetre;
    // Strength fades exponentially with age and reaches zero over the last 0.6 s of the puff's 2.6
    // s life.
    out[4] = static_cast<float>(p.strength * std::exp(-p.age) * std::clamp((2.6 - p.age) / 0.6, 0.0, 1.0));
  }
  v[48] = static_cast<float>(skater.x) * kCentimetre;
  v[49] = static_cast<float>(skater.z) * kCentimetre;
  v[50] = static_cast<float>(skater.heading);
  v[51] = static_cast<float>(skater.lean);
  for (std::size_t j = 0; j < 3; ++j) {
    v[52 + j] = static_cast<float>(sways.sway[j]);
    v[55 + 2 * j] = static_cast<float>(swings.x[j]) * kCentimetre;
    v[56 + 2 * j] = static_cast<float>(swings.z[j]) * kCentimetre;
  }
  v[61] = static_cast<float>(std::clamp<std::uint32_t>(variant, 1, 4095));
  // At most 62 values are copied, and any non-finite value becomes 0.
  for (std::uint32_t k = 0; k < std::min<std::uint32_t>(count, 62); ++k) values[k] = std::isfinite(v[k]) ? v[k] : 0;
}

void villageLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing&) {
  const VillageHeard* heard = villageHeard;
  if (values == nullptr || heard == nullptr || heard->world == nullptr) return;
  // ran is set before the world steps, so the effect can tell whether this frame was consumed.
  heard->ran = true;
  heard->world->step(bands, std::isfinite(dt) ? dt : 0.0f, heard->rate, heard->beats, heard->kick,
                     heard->kickStrength, heard->voiced, heard->note);
  heard->world->writeValues(heard->variant, values, count);
}

}  // namespace lum
